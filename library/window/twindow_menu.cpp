// Selection menus driven by a highlight bar, and the one-line message window.
#include <cctype>
#include <cstring>

#include "window/ibmpc.h"
#include "window/twindow.h"

static bool is_fkey(int c) { return c >= F1 && c <= F10; }

// The choices are the inside rows 1 to _wsp + 1 that the caller wrote.
int get_selection(WINDOW* wnd, int s, const char* keys) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return 0;
    w->_sp = s;
    for (;;) {
        acline(w, w->wcolor[ACCENT]);
        int c = get_char();
        acline(w, w->wcolor[NORMAL]);
        int last = w->_wsp + 1;
        if (c == UP) {
            w->_sp = w->_sp > 1 ? w->_sp - 1 : last;
        } else if (c == DOWN) {
            w->_sp = w->_sp < last ? w->_sp + 1 : 1;
        } else if (c == ESC) {
            return 0;
        } else if (c == ENTER) {
            return w->_sp;
        } else if (is_fkey(c)) {
            return c;
        } else if (keys && c > 0 && c < 256) {
            int up = std::toupper(c), lo = std::tolower(c);
            for (int i = 0; keys[i]; ++i) {
                int k = static_cast<unsigned char>(keys[i]);
                if (k == up || k == lo) return i + 1;
            }
        }
    }
}

void error_message(const char* s) {
    // Only one message window: a second message replaces the first instead
    // of leaving it on the screen with no way to remove it.
    clear_message();
    if (!s) s = "";
    int width = static_cast<int>(std::strlen(s)) + 2;
    if (width < 10) width = 10;
    WINDOW* w = establish_window(50, 18, 3, width);
    if (w) {
        set_colors(w, ALL, RED, BROWN, BRIGHT);
        set_title(w, " ERROR! ");
        display_window(w);
        wprintf(w, "%s", s);
    }
    con_putc(7);
    ewnd = w;
}

void clear_message() {
    if (ewnd) delete_window(ewnd);
    ewnd = nullptr;
}
