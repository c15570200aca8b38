#pragma once
// One frame as ncurses is given it: the 80x25 cells and the cursor.
struct CursesFrame {
    const unsigned short* cells;
    int cur_x, cur_y;
    bool cursor_visible;
};

// Bytes ncurses sends to change the screen from before to after.
long ncurses_bytes(const CursesFrame& before, const CursesFrame& after);
void ncurses_done();
