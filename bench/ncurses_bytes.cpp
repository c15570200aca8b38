// Bench-only comparison: the bytes ncurses sends to turn one frame into the
// next, on the same terminal type and size, with the cursor left as our frame
// leaves it. ncurses is no dependency of the suite.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "codec_cp437.h"
#include "ncurses_bytes.h"

namespace {

SCREEN* scr = nullptr;
std::FILE* out = nullptr;
std::FILE* in = nullptr;

void start() {
    if (scr) return;
    std::setlocale(LC_ALL, "C.UTF-8");
    // The terminal description says 24 lines; the screen has 25.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out = std::tmpfile();
    in = std::fopen("/dev/null", "r");
    scr = newterm("xterm-256color", out, in);
    set_term(scr);
    start_color();
    use_default_colors();  // the terminal's own colours between frames, as our renderer leaves them
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
            init_pair(static_cast<short>(1 + bg * 16 + fg), static_cast<short>(fg), static_cast<short>(bg));
    idlok(stdscr, TRUE);  // may scroll, as our renderer does
}

int ansi(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void draw(const unsigned short* cells) {
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            unsigned cell = cells[y * 80 + x];
            int attr = cell >> 8;
            int fg = ansi(attr & 7) + ((attr & 8) ? 8 : 0);
            int bg = ansi((attr >> 4) & 7);
            wchar_t wc[2] = {static_cast<wchar_t>(cp437_unicode[cell & 0xFF]), 0};
            if (wc[0] == 0) wc[0] = L' ';
            cchar_t cc;
            setcchar(&cc, wc, (attr & 0x80) ? A_BLINK : A_NORMAL, static_cast<short>(1 + bg * 16 + fg),
                     nullptr);
            // The bottom-right cell is stored, though the cursor cannot move on past it (ERR).
            mvadd_wch(y, x, &cc);
        }
}

// Visible: shown at its place; hidden: left wherever the drawing ends.
void set_cursor(const CursesFrame& f) {
    leaveok(stdscr, f.cursor_visible ? FALSE : TRUE);
    curs_set(f.cursor_visible ? 1 : 0);
    if (f.cursor_visible) move(f.cur_y, f.cur_x);
}

}  // namespace

long ncurses_bytes(const CursesFrame& before, const CursesFrame& after) {
    start();
    draw(before.cells);
    set_cursor(before);
    refresh();
    std::fflush(out);
    long start_pos = std::ftell(out);
    draw(after.cells);
    set_cursor(after);
    refresh();
    std::fflush(out);
    return std::ftell(out) - start_pos;
}

void ncurses_done() {
    if (!scr) return;
    endwin();
    delscreen(scr);
    scr = nullptr;
}
