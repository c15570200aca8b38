// Cursor movement in the editor. The window never shows lines beyond the
// buffer, and no move leaves the buffer at either end.
#include <cstddef>

#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace tvl2 {

namespace {

char* cursor_at(int x, int y) { return line_at(y) + x; }

}  // namespace

void downward(int* /*x*/, int* y) {
    if (*y < wht - 1) {
        ++*y;
    } else if (bfptr + wsz < endptr) {
        bfptr += wwd;
        scroll(wnd, UP);
        disp_line(*y);
    }
}

void upward(int* /*x*/, int* y) {
    if (*y > 0) {
        --*y;
    } else if (bfptr > topptr) {
        bfptr -= wwd;
        scroll(wnd, DOWN);
        disp_line(0);
    }
}

// Right, and past the line's end to the start of the next line; on the
// buffer's last position the cursor stays.
void forward(int* x, int* y) {
    if (*x < wwd - 1) {
        ++*x;
    } else if (line_number(*y) < lines - 1) {
        *x = 0;
        downward(x, y);
    }
}

// Left, and before column 0 to the end of the previous line; at the start of
// the buffer the cursor stays.
void backspace(int* x, int* y) {
    if (*x > 0) {
        --*x;
    } else if (line_number(*y) > 0) {
        *x = wwd - 1;
        upward(x, y);
    }
}

void left_arrow(int* x, int* y) {
    if (*x > 0) {
        --*x;
    } else if (line_number(*y) > 0) {
        upward(x, y);
        last_char(x, y);
    }
}

int spaceup(int* x, int* y) {
    if (cursor_at(*x, *y) >= lstptr || cursor_at(*x, *y) + 1 >= endptr) return 0;
    forward(x, y);
    return 1;
}

int spacedn(int* x, int* y) {
    if (cursor_at(*x, *y) <= topptr) return 0;
    backspace(x, y);
    return 1;
}

void last_char(int* x, const int* y) {
    const char* line = line_at(*y);
    *x = wwd - 1;
    while (*x > 0 && line[*x] == ' ') --*x;
    if (*x > 0 && *x < wwd - 1) ++*x;
}

void fore_word(int* x, int* y) {
    while (*cursor_at(*x, *y) != ' ') {
        if (!spaceup(x, y)) return;
        if (*x == 0) break;
    }
    while (*cursor_at(*x, *y) == ' ')
        if (!spaceup(x, y)) return;
}

void back_word(int* x, int* y) {
    if (!spacedn(x, y)) return;
    while (*cursor_at(*x, *y) == ' ')
        if (!spacedn(x, y)) return;
    while (*x > 0 && cursor_at(*x, *y)[-1] != ' ')
        if (!spacedn(x, y)) return;
}

// To the page (17-line run from the buffer's start) that holds the end of the
// text, at most the buffer's last 17 lines, then below the text's last line.
void find_end(int* x, int* y) {
    int end_line = static_cast<int>((lstptr - topptr) / wwd);
    if (end_line > lines - 1) end_line = lines - 1;
    int first = end_line / wht * wht;
    if (first + wht > lines) first = lines - wht;
    bfptr = topptr + static_cast<std::ptrdiff_t>(first) * wwd;
    *x = 0;
    *y = end_line - first;
    downward(x, y);
    display_text();
}

}  // namespace tvl2
