// Pop-up dialogs of the printing modules and the field buffers they edit.
#include "module/popup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "module/form.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

// Opens and closes the dialogs, and turns values into the digits their fields edit and back again.
// A dialog goes through make_dialog, show_dialog and close_dialog in that order, and the shadow
// pointer from the second must reach the third. fill_number and fill_filter share fill_digits, and
// field_digits reads the digits back.
WINDOW* make_dialog(int x, int y, int h, int w, const char* title, bool mono) {
    WINDOW* wnd = establish_window(x, y, h, w);
    if (!wnd) return nullptr;
    if (!mono) {
        set_colors(wnd, ALL, WHITE, BLACK, DIM);
        set_colors(wnd, ACCENT, RED, WHITE, BRIGHT);
    }
    set_title(wnd, title);
    return wnd;
}

int* show_dialog(WINDOW* wnd) {
    display_window(wnd);
    return shadow_on(wnd);
}

void close_dialog(WINDOW* wnd, int* sha) {
    set_cursor_type(CURSOR_HIDDEN);
    shadow_off(wnd, sha);
    delete_window(wnd);
}

// Formats value with fmt into buf when the result is exactly width
// characters, else width zeros; blanks become "0".
static void fill_digits(char* buf, int size, double value, const char* fmt, int width) {
    // A buffer without room for the digits and the terminator gets an empty string.
    if (size <= width) {
        if (size > 0) buf[0] = '\0';
        return;
    }
    char tmp[64];
    int n = -1;
    if (std::isfinite(value) && value >= 0 && value < 1e9) n = std::snprintf(tmp, sizeof tmp, fmt, value);
    // A value of 999.996 comes in as 99999.6, rounds to six characters and so becomes 00000; the
    // -1 left in n does the same for negative, infinite or huge values.
    if (n != width) {
        std::memset(tmp, '0', static_cast<std::size_t>(width));
        tmp[width] = '\0';
    }
    for (int k = 0; k < width; k++)
        if (tmp[k] == ' ') tmp[k] = '0';
    (void)std::snprintf(buf, static_cast<std::size_t>(size), "%s", tmp);
}

void fill_number(char* buf, int size, double value) { fill_digits(buf, size, value * 100.0, "%5.0f", 5); }

void fill_filter(char* buf, int size, double value, int digits) {
    fill_digits(buf, size, value, digits == 3 ? "%3.0f" : "%2.0f", digits == 3 ? 3 : 2);
}

long field_digits(const char* buf) {
    long v = 0;
    // 12.5 written as 01250 reads back as 1250, still in hundredths; stopping after nine
    // characters keeps v within a 32-bit long.
    for (int k = 0; buf[k] && k < 9; k++)
        if (buf[k] >= '0' && buf[k] <= '9') v = v * 10 + (buf[k] - '0');
    return v;
}

void rewrite_number(WINDOW* wnd, int row, double value) {
    wcursor(wnd, VALUE_COL, row);
    wprintf(wnd, "      ");
    wcursor(wnd, VALUE_COL, row);
    wprintf(wnd, "%3.2f", value);
}

void rewrite_text(WINDOW* wnd, int row, int blanks, const char* text) {
    wcursor(wnd, VALUE_COL, row);
    for (int k = 0; k < blanks; k++) wputchar(wnd, ' ');
    wcursor(wnd, VALUE_COL, row);
    wprintf(wnd, "%.80s", text);
}
