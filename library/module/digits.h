// Digits five rows high in block characters, for a timer read from across
// the darkroom.
#pragma once

struct WINDOW;

constexpr int BIG_ROWS = 5;
constexpr int FULL_BLOCK = 219;  // the code page's full block, a digit's ink
// Columns a text of digits and points takes ("10.0": 4 + 1 + 4 + 1 + 1 + 1 + 4).
int big_width(const char* text);
// Draws the text at inside column x, row y of wnd; characters other than
// digits and '.' are left out.
void draw_big(WINDOW* wnd, int x, int y, const char* text);
