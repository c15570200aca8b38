// The grown timer on a terminal larger than 80x25: its digits scaled to the
// largest size that fits, drawn as blocks of reverse-video blanks (any
// character set shows them).
#pragma once
#include <string>
#include <vector>

#include "port/screen.h"

// The scale of the digits picture (picture_cols wide) on cols x rows: the
// largest that fits beside the frame and the text lines; below 2, 0 (the
// normal screen does better).
int big_scale(int cols, int rows, int picture_cols);
// The whole terminal's rows, one char a cell: '#' a block, others as shown.
std::vector<std::string> big_layout(const BigTimer& t, int cols, int rows);
// The bytes that bring the terminal from shown (empty: unknown, cleared
// first) to want, in the palette's colours.
std::string render_big(const std::vector<std::string>& shown, const std::vector<std::string>& want,
                       bool darkroom);
