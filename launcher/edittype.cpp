// Typing in the editor: characters in insert and overwrite mode with word
// wrap, Enter, tabs and the deletion of single characters.
#include <cstring>

#include "tvl2.h"
#include "window/twindow.h"

namespace tvl2 {

namespace {

// A line opens after the cursor's line only where it is not one of the
// buffer's last two lines and no text would be pushed off the buffer's end.
bool can_open_after(int line) { return line < lines - 2 && room_for_lines(line + 1, 1); }

// Splits line at column x: the line keeps the characters before x, the rest
// starts column 0 of a new line below it; every later line moves down one.
void split_line(char* line, int x) {
    char* next = line + wwd;
    std::memmove(next, line, static_cast<std::size_t>(endptr - next));
    std::memmove(next, next + x, static_cast<std::size_t>(wwd - x));
    std::memset(next + wwd - x, ' ', static_cast<std::size_t>(x));
    std::memset(line + x, ' ', static_cast<std::size_t>(wwd - x));
}

// The line's last word goes to a new line below; spill is the character that
// insert mode pushed out of the last column (a blank when none).
void word_wrap(int* x, int* y, char spill) {
    char* line = line_at(*y);
    if (!can_open_after(line_number(*y))) return;
    int start;
    if (line[wwd - 1] == ' ') {
        start = wwd;  // only the pushed-out character moves
    } else {
        start = wwd - 1;
        while (start > 0 && line[start - 1] != ' ') --start;
        // A line without a blank cannot take one more character on a new line whole.
        if (start == 0 && spill != ' ') start = wwd;
    }
    bool with_word = start < wwd && lastword(*x, *y);
    split_line(line, start);
    if (spill != ' ') line[wwd + wwd - start] = spill;
    findlast();
    display_text();
    if (with_word) {
        *x -= start;
        downward(x, y);
    }
}

}  // namespace

void type_char(int c, int* x, int* y) {
    char* line = line_at(*y);
    char* pos = line + *x;
    int ln = line_number(*y);
    bool last_line = ln == lines - 1;
    bool refuse = pos == endptr - 1 || (inserting && last_line && line[wwd - 2] != ' ');
    // Insert mode must not push a character out of a line that cannot wrap.
    if (inserting && line[wwd - 1] != ' ' && !can_open_after(ln)) refuse = true;
    if (refuse) {
        error_message(end_of_buffer);
        return;
    }
    char spill = ' ';
    if (inserting) {
        spill = line[wwd - 1];
        std::memmove(pos + 1, pos, static_cast<std::size_t>(wwd - 1 - *x));
    }
    *pos = static_cast<char>(c);
    if (inserting)
        findlast();
    else if (pos >= lstptr)
        lstptr = pos + 1;
    disp_line(*y);
    if (line[wwd - 1] != ' ' || spill != ' ') word_wrap(x, y, spill);
    forward(x, y);
}

void carrtn(int* x, int* y, int insert) {
    int ln = line_number(*y);
    if (insert && ln < lines - 2) {
        // The buffer's last line would be pushed off: refuse rather than lose it.
        if (!room_for_lines(ln + 1, 1)) {
            error_message(end_of_buffer);
            return;
        }
        split_line(line_at(*y), *x);
        findlast();
        *x = 0;
        downward(x, y);
        display_text();
        return;
    }
    *x = 0;
    downward(x, y);
}

void tab_key(int* x, int* y, int* pending) {
    int stop = *x + (10 - *x % 10);
    if (stop >= wwd) {
        carrtn(x, y, inserting);
    } else if (inserting) {
        *pending = stop - *x;
    } else {
        *x = stop;
    }
}

void back_tab(int* x, int* y) {
    if (*x < 10) {
        upward(x, y);
        *x = 60;
    } else {
        *x = *x - ((*x - 1) % 10) - 1;
    }
}

void delete_char(int x, int y) {
    char* line = line_at(y);
    std::memmove(line + x, line + x + 1, static_cast<std::size_t>(wwd - 1 - x));
    line[wwd - 1] = ' ';
    findlast();
    disp_line(y);
}

}  // namespace tvl2
