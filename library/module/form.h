// The main screen every printing module shares: the form window with its
// labels, the selection box with its marker, and the exposure times window.
#pragma once

struct WINDOW;

constexpr int MARKER_POSITIONS = 7;  // marker rows 4, 6, ... 16

// Main-form rows of the values, and the column they start at.
enum {
    ROW_DATE = 2,
    ROW_ID = 4,
    ROW_TIME = 6,
    ROW_FSTOP = 8,
    ROW_NS = 10,
    ROW_PS = 12,
    ROW_MAG = 14,
    ROW_LAST = 16
};
constexpr int VALUE_COL = 27;

// The main window: column 0, row 0, 22 x 80, bright white on blue (default
// colours when mono), double frame, shown, with title.
WINDOW* form_window(const char* title, bool mono);
// Writes labels[k] at column 0 of row 2 + 2k.
void form_labels(WINDOW* wnd, const char* const* labels, int n);
// A window of labelled values beside the form: bright white on cyan (default
// colours when mono), labels[r] on each inside row r, shown, its shadow's
// buffer in *shadow.
WINDOW* value_window(int x, int y, int h, int w, const char* title, const char* const* labels, bool mono,
                     int** shadow);
// Exit: the value window's shadow goes (the window itself with the others).
void close_value_window(WINDOW* wnd, int** shadow);
// F4 hides the value window and shows it again; without one, nothing.
void show_value_window(WINDOW* wnd, bool show);
// The exposure times window at column 60, row 1, 10 x 18, bright white on cyan
// (default colours when mono), with the eight lens opening labels; shown, and
// its shadow's buffer in *shadow.
WINDOW* times_window(bool mono, int** shadow);
// The selection box (rows 3 to 17, columns 1 to 3) and the marker at position.
void selection_box(WINDOW* wnd, int position);
// Up or Down moves the marker one position, wrapping between 1 and 7; other
// keys do nothing.
void move_marker(WINDOW* wnd, int* position, int key);

// opening_table, and each time written at column 9 of rows 0..7 of wnd with
// "%6.2f" after six blanks; an opening without a time keeps the six blanks.
void opening_times(WINDOW* wnd, float table_time[8], double time, int fs);
