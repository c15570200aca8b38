// The entry dialogs both printing modules share: identifier, exposure time,
// lens opening, negative size, projection size and magnification, each a
// small pop-up over the main screen whose result goes straight into the
// module's record and onto its main form.
#pragma once

struct WINDOW;
struct FIELD;

// What a module lends the shared dialogs: its record's members, its entry
// buffers and globals, and its own routines. Built afresh by each call, so it
// always reads the module's current state.
struct DialogModule {
    WINDOW* wnd_main;  // main form: values at column 27 of their rows
    char* neg_iden;    // 30 characters
    double* time;      // seconds at lens opening *fs; 0 = none
    short* fs;         // lens opening index 0..7
    double *ns, *ps, *mag;
    double *mag_new, *new_ns, *new_ps;
    int* fs_entered;
    int* c;  // the module's last key
    WINDOW** wnd_entry;
    FIELD** fld;
    char* ret_neg_iden;                                  // 30 characters
    char *exp_time, *neg_size, *proj_size, *mag_factor;  // 10 characters each
    const char* msk_id;
    const char* msk_time;
    const char* const* stop;     // 8 lens opening names
    bool mono;                   // monochrome adapter: dialogs keep default colours
    void (*hide_keys)(bool f2);  // hides the F3..F6 boxes, and F2 when asked
    void (*show_keys)(bool f2);
    void (*times)();                    // recomputes the table of times
    int (*move_mag)(WINDOW* wnd_main);  // time to *mag_new; nonzero: refused, error 9 shown
    void (*error)(int n);               // the module's numbered error window
};

// Main-form rows the dialogs rewrite.
enum { ROW_ID = 4, ROW_TIME = 6, ROW_FSTOP = 8, ROW_NS = 10, ROW_PS = 12, ROW_MAG = 14 };
constexpr int VALUE_COL = 27;

void dlg_entry_id(const DialogModule& m);
void dlg_entry_time(const DialogModule& m);
void dlg_get_fstop(const DialogModule& m);
void dlg_entry_neg_size(const DialogModule& m);
void dlg_entry_proj_size(const DialogModule& m);
void dlg_entry_mag(const DialogModule& m);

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
// A filter field's two digits: "%2.0f" of the value, blanks made "0"; a value
// that does not fit two digits opens as 00.
void fill_filter(char* buf, int size, double value);
// The digits of a field as a whole number (anything else in it is skipped).
long field_digits(const char* buf);

// Rewrites one value of a main form: blanks over the old one, then the new.
void rewrite_number(WINDOW* wnd, int row, double value);  // 6 blanks, "%3.2f"
void rewrite_text(WINDOW* wnd, int row, int blanks, const char* text);
