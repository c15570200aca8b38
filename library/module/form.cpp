// The main screen of a printing module.
#include "module/form.h"

#include "darkroom/exposure.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

// Draws the parts of the main screen and keeps no state of its own: the caller holds the windows,
// the shadow buffers and the marker's position. form_window comes first, and its window is then
// passed to form_labels, selection_box and move_marker. Labels and marker share one spacing of two
// rows, so position p stands level with labels[p]. The value windows lie beside the form, and the
// shadow buffer each one returns must come back to close_value_window.
static constexpr int BLOCK = 219;

WINDOW* form_window(const char* title, bool mono) {
    WINDOW* wnd = establish_window(0, 0, 22, 80);
    if (!wnd) return nullptr;
    if (!mono) set_colors(wnd, ALL, BLUE, WHITE, BRIGHT);
    set_border(wnd, 1);
    display_window(wnd);
    set_title(wnd, title);
    return wnd;
}

void form_labels(WINDOW* wnd, const char* const* labels, int n) {
    if (!wnd) return;
    for (int k = 0; k < n; ++k) {
        wcursor(wnd, 0, 2 + 2 * k);
        wprintf(wnd, "%s", labels[k]);
    }
}

WINDOW* value_window(int x, int y, int h, int w, const char* title, const char* const* labels, bool mono,
                     int** shadow) {
    *shadow = nullptr;
    WINDOW* wnd = establish_window(x, y, h, w);
    if (!wnd) return nullptr;
    if (!mono) set_colors(wnd, ALL, CYAN, WHITE, BRIGHT);
    set_title(wnd, title);
    // The frame takes two of the h rows, so labels must hold h - 2 entries: the times window is 10
    // high and has eight.
    for (int r = 0; r < h - 2; ++r) {
        wcursor(wnd, 0, r);
        wprintf(wnd, "%s", labels[r]);
    }
    display_window(wnd);
    *shadow = shadow_on(wnd);
    return wnd;
}

void close_value_window(WINDOW* wnd, int** shadow) {
    shadow_off(wnd, *shadow);
    *shadow = nullptr;
}

void show_value_window(WINDOW* wnd, bool show) {
    if (!wnd) return;  // a null window would name the top window
    if (show)
        display_window(wnd);
    else
        hide_window(wnd);
}

WINDOW* times_window(bool mono, int** shadow) {
    static const char* const labels[8] = {" f1.4 --", " f2.8 --", " f4 ----", " f5.6 -- ",
                                          " f8 ----", " f11 ---", " f16 ---", " f22 ---"};
    return value_window(60, 1, 10, 18, " Exposure Times ", labels, mono, shadow);
}

static void put_at(WINDOW* wnd, int x, int y, int ch) {
    wcursor(wnd, x, y);
    wputchar(wnd, ch);
}

void selection_box(WINDOW* wnd, int position) {
    if (!wnd) return;
    wcursor(wnd, 0, 3);
    wprintf(wnd, " \xDA\xC4\xBF");
    for (int row = 4; row <= 16; ++row) {
        wcursor(wnd, 0, row);
        // Writes a blank in column 2 of each row, so drawing the box again also wipes an old
        // marker before the new one is set.
        wprintf(wnd, " \xB3 \xB3");
    }
    wcursor(wnd, 0, 17);
    wprintf(wnd, " \xC0\xC4\xD9");
    put_at(wnd, 2, 2 * position + 2, BLOCK);
}

void move_marker(WINDOW* wnd, int* position, int key) {
    if (!wnd || (key != UP && key != DOWN)) return;
    // The old mark must go before *position changes, since its row is worked out from it: position
    // 3 is row 8.
    put_at(wnd, 2, 2 * *position + 2, ' ');
    if (key == UP)
        *position = *position <= 1 ? MARKER_POSITIONS : *position - 1;
    else
        *position = *position >= MARKER_POSITIONS ? 1 : *position + 1;
    put_at(wnd, 2, 2 * *position + 2, BLOCK);
}

void opening_times(WINDOW* wnd, float table_time[8], double time, int fs) {
    // Filled before the window is looked at, so the caller gets its table even when there is
    // nothing to draw on.
    opening_table(time, fs, table_time);
    if (!wnd) return;  // a null window would mean the top one
    for (int r = 0; r < 8; ++r) {
        wcursor(wnd, 9, r);
        wprintf(wnd, "      ");
        // The blanks moved the cursor on, so it is set back before the number is written.
        wcursor(wnd, 9, r);
        if (table_time[r] != 0) wprintf(wnd, "%6.2f", table_time[r]);
    }
}
