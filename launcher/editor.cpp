// The editor's state, its key loop and the display of the buffer in its window.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace tvl2 {

WINDOW* wnd = nullptr;
int wwd = 0, wht = 0, wsz = 0, lines = 0;
char* topptr = nullptr;
char* endptr = nullptr;
char* bfptr = nullptr;
char* lstptr = nullptr;
int blkbeg = 0, blkend = 0;
int inserting = 0;
int do_display_text = 1;

char* line_at(int y) { return bfptr + static_cast<std::ptrdiff_t>(y) * wwd; }

int line_number(int y) { return static_cast<int>((bfptr - topptr) / wwd) + y; }

void disp_line(int y) {
    const char* line = line_at(y);
    int n = line_number(y) + 1;
    int attr = n >= blkbeg && n <= blkend ? wnd->wcolor[ACCENT] : wnd->wcolor[NORMAL];
    for (int x = 0; x < wwd; ++x) displ(wnd, x + 1, y + 1, static_cast<unsigned char>(line[x]), attr);
}

void display_text() {
    if (!do_display_text) return;
    for (int y = 0; y < wht; ++y) disp_line(y);
}

// The end of the text: just after the last non-blank character. Code-0 bytes
// behind it are blanks that were never typed.
void findlast() {
    char* p = endptr;
    while (p > topptr && (p[-1] == ' ' || p[-1] == '\0')) --p;
    for (char* q = p; q < endptr; ++q) *q = ' ';
    lstptr = p;
}

int lastword(int x, int y) {
    const char* line = line_at(y);
    for (int k = x; k < wwd - 1; ++k)
        if (line[k] == ' ') return 0;
    return 1;
}

void insert_line() {
    int driver, mode;
    detect_adapter(&driver, &mode);
    bool cga = driver == 1 || driver == 2;
    if (inserting)
        set_cursor_type(cga ? CURSOR_NEAR_BLOCK : CURSOR_TALL_BLOCK);
    else
        set_cursor_type(cga ? CURSOR_THIN : CURSOR_NORMAL);
}

bool room_for_lines(int line, int n) {
    if (n <= 0) return true;
    if (line < 0 || line + n > lines) return false;
    for (int k = lines - n; k < lines; ++k)
        if (!line_blank(topptr + static_cast<std::ptrdiff_t>(k) * wwd)) return false;
    return true;
}

namespace {

// Commands that change many lines: the end of the text and the whole window
// are brought up to date afterwards.
void after_command() {
    findlast();
    display_text();
}

// PgUp and PgDn move the window by up to 17 lines, as 17 one-line scrolls
// would, and draw it once.
void page_up(int* /*x*/, int* y) {
    *y = 0;
    std::ptrdiff_t back = std::min<std::ptrdiff_t>(wht, (bfptr - topptr) / wwd);
    if (back <= 0) return;
    bfptr -= back * wwd;
    display_text();
}

void page_down(int* /*x*/, int* y) {
    *y = 0;
    std::ptrdiff_t ahead = std::min<std::ptrdiff_t>(wht, (endptr - bfptr - wsz) / wwd);
    if (ahead <= 0) return;
    bfptr += ahead * wwd;
    display_text();
}

void editor_key(int c, int* x, int* y, int* tabs) {
    switch (c) {
    case ENTER: carrtn(x, y, inserting); break;
    case TAB: tab_key(x, y, tabs); break;
    case SHIFT_TAB: back_tab(x, y); break;
    case BS:
        if (line_at(*y) + *x == topptr) break;
        left_arrow(x, y);
        delete_char(*x, *y);
        break;
    case DEL: delete_char(*x, *y); break;
    case INS:
        inserting = !inserting;
        insert_line();
        break;
    case LEFT: left_arrow(x, y); break;
    case RIGHT: forward(x, y); break;
    case UP: upward(x, y); break;
    case DOWN: downward(x, y); break;
    case HOME: *x = 0; break;
    case END: last_char(x, y); break;
    case PGUP: page_up(x, y); break;
    case PGDN: page_down(x, y); break;
    case CTRL_T: *y = 0; break;
    case CTRL_B: *y = wht - 1; break;
    case CTRL_HOME:
        *x = *y = 0;
        bfptr = topptr;
        display_text();
        break;
    case CTRL_END: find_end(x, y); break;
    case CTRL_LEFT: back_word(x, y); break;
    case CTRL_RIGHT: fore_word(x, y); break;
    case CTRL_D:
        delete_word(*x, *y);
        after_command();
        break;
    case ALT_D:
        delete_line(*y);
        after_command();
        break;
    case F5:
        mark_begin(*y);
        after_command();
        break;
    case F6:
        mark_end(*y);
        after_command();
        break;
    case F10:
        unmark_block();
        after_command();
        break;
    case F8:
        copy_block(*y);
        after_command();
        break;
    case F3:
        move_block(*y);
        after_command();
        break;
    case F9:
        delete_block();
        after_command();
        break;
    case F7:
        find_text();
        *x = *y = 0;
        after_command();
        break;
    case F4:
        find_replace();
        *x = *y = 0;
        after_command();
        break;
    default:
        if (c >= 32 && c <= 126) type_char(c, x, y);
        break;
    }
}

}  // namespace

void text_editor(WINDOW* wnd1, char* buf, unsigned bsize) {
    wnd = wnd1;
    if (!wnd) return;
    wwd = wnd->_ww - 2;
    wht = wnd->_wh - 2;
    if (wwd <= 0 || wht <= 0) return;
    wsz = wwd * wht;
    lines = static_cast<int>(bsize / static_cast<unsigned>(wwd));
    if (lines < wht) return;
    topptr = buf;
    bfptr = buf;
    endptr = buf + static_cast<std::ptrdiff_t>(lines) * wwd;
    blkbeg = blkend = 0;
    inserting = 0;
    do_display_text = 1;
    int x = 0, y = 0, tabs = 0;
    findlast();
    display_text();
    for (;;) {
        cursor(wnd->_wx + x + 1, wnd->_wy + y + 1);
        int c;
        if (tabs > 0) {
            c = ' ';
            --tabs;
        } else {
            c = get_char();
            clear_message();
        }
        if (c == ESC || c == F2) break;
        editor_key(c, &x, &y, &tabs);
    }
    inserting = 0;
    insert_line();
}

}  // namespace tvl2
