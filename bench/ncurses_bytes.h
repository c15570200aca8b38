#pragma once
// Bytes ncurses sends to change the screen from before to after (80x25 cells).
long ncurses_bytes(const unsigned short* before, const unsigned short* after);
void ncurses_done();
