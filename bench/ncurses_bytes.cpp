// Bench-only comparison: the bytes ncurses sends to turn one frame into the
// next, on the same terminal type. ncurses is no dependency of the suite.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>

#include "codec_cp437.h"
#include "ncurses_bytes.h"

namespace {

SCREEN* scr = nullptr;
std::FILE* out = nullptr;
std::FILE* in = nullptr;

void start() {
    if (scr) return;
    std::setlocale(LC_ALL, "C.UTF-8");
    out = std::tmpfile();
    in = std::fopen("/dev/null", "r");
    scr = newterm("xterm-256color", out, in);
    set_term(scr);
    start_color();
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
            init_pair(static_cast<short>(1 + bg * 16 + fg), static_cast<short>(fg), static_cast<short>(bg));
    curs_set(0);
}

int ansi(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void draw(const unsigned short* cells) {
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            if (y == 24 && x == 79) continue;  // curses cannot write the last cell without scrolling
            unsigned cell = cells[y * 80 + x];
            int attr = cell >> 8;
            int fg = ansi(attr & 7) + ((attr & 8) ? 8 : 0);
            int bg = ansi((attr >> 4) & 7);
            wchar_t wc[2] = {static_cast<wchar_t>(cp437_unicode[cell & 0xFF]), 0};
            cchar_t cc;
            setcchar(&cc, wc, (attr & 0x80) ? A_BLINK : A_NORMAL, static_cast<short>(1 + bg * 16 + fg),
                     nullptr);
            mvadd_wch(y, x, &cc);
        }
}

}  // namespace

long ncurses_bytes(const unsigned short* before, const unsigned short* after) {
    start();
    draw(before);
    refresh();
    std::fflush(out);
    long start_pos = std::ftell(out);
    draw(after);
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
