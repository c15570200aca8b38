// Pop-up dialogs of the printing modules: the window made, shown and closed
// in the suite's one order, the numeric and filter field buffers, and the
// rewriting of one value of a main form.
#pragma once

struct WINDOW;

// A dialog window: established, coloured black on white with a bright white
// on red accent (unless mono), titled; still hidden.
WINDOW* make_dialog(int x, int y, int h, int w, const char* title, bool mono);
// Shows it with its shadow; the shadow buffer goes to close_dialog.
int* show_dialog(WINDOW* wnd);
// Hides the cursor, removes the shadow, deletes the window.
void close_dialog(WINDOW* wnd, int* sha);

// A numeric field's five digits from a value: "%5.0f" of value x 100 with
// blanks made "0". A value that does not fit five digits (1000 or more,
// negative, not a number) opens as 00000.
void fill_number(char* buf, int size, double value);
// A filter field's `digits` digits ("%2.0f" or "%3.0f" of the value, blanks
// made "0"); a value that does not fit opens as zeros.
void fill_filter(char* buf, int size, double value, int digits = 2);
// The digits of a field as a whole number (anything else in it is skipped).
long field_digits(const char* buf);

// Rewrites one value of a main form at VALUE_COL: blanks over the old one,
// then the new.
void rewrite_number(WINDOW* wnd, int row, double value);  // 6 blanks, "%3.2f"
void rewrite_text(WINDOW* wnd, int row, int blanks, const char* text);
