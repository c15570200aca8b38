// The six entry dialogs every printing module shares. Each opens its pop-up
// over the main form, takes one value, checks it, stores it in the module's
// record and rewrites the value's field on the form.
#include "module/dialogs.h"

#include <cstdio>
#include <cstring>

#include "module/find.h"
#include "module/form.h"
#include "module/module.h"
#include "module/next_id.h"
#include "module/popup.h"
#include "module/services.h"
#include "module/units.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/thelp.h"
#include "window/twindow.h"

static testprint& rec() { return *mod.desc->record; }

static bool mag_usable(double m) { return m >= 2.0 && m <= 70.0; }

// F4 NEXT: the identifier of the last save with its number one up, taken
// at once. False (nothing changes) without an earlier save with a number.
static bool next_frame() {
    char next[30];
    if (!next_identifier(last_id, 20, next, sizeof next)) return false;
    std::memset(mod.ret_neg_iden, 0, 30);
    std::memcpy(mod.ret_neg_iden, next, std::strlen(next));
    return true;
}

void entry_id() {
    dialog_keys(2, false);
    WINDOW* wnd = make_dialog(20, 10, 3, 40, " Negative I.D. Entry ", module_mono());
    mod.wnd_entry = wnd;
    if (!wnd) {
        dialog_keys(3, false);
        return;
    }
    int* sha = show_dialog(wnd);
    const int* cols = mod.desc ? mod.desc->fkey_cols : nullptr;
    WINDOW* next_box = cols && cols[3] >= 0 ? fkey_box(cols[3], 4, " NEXT", module_mono()) : nullptr;
    std::memset(mod.ret_neg_iden, 0, 30);  // the field always opens empty
    wprompt(wnd, 1, 0, " Negative I.D.:");
    FIELD* fld = establish_field(wnd, 17, 0, msk_id, mod.ret_neg_iden, 'a');
    if (fld) field_window(fld, "negid   ", 1, 1);
    set_help("negid   ", 1, 1);
    set_cursor_type(CURSOR_NORMAL);
    for (;;) {
        mod.c = data_entry(wnd, 1, 1);
        if (mod.c != F4) break;
        if (next_frame()) {
            field_tally(wnd);
            mod.c = ENTER;
            break;
        }
    }
    if (next_box) delete_window(next_box);
    close_dialog(wnd, sha);
    dialog_keys(3, false);
    if (mod.c != F2) {
        mod.ret_neg_iden[29] = '\0';
        (void)std::snprintf(rec().neg_iden, 30, "%s", mod.ret_neg_iden);
    }
    rewrite_text(mod.wnd_main, ROW_ID, 20, rec().neg_iden);
}

// Opens one numeric dialog on buf (filled from value) and shows it; null when
// the window cannot be made.
static WINDOW* open_number(int x, int w, const char* title, const char* prompt, int col, char* buf,
                           double value, const char* help, int** sha) {
    dialog_keys(2, false);
    WINDOW* wnd = make_dialog(x, 10, 3, w, title, module_mono());
    mod.wnd_entry = wnd;
    if (!wnd) {
        dialog_keys(3, false);
        return nullptr;
    }
    *sha = show_dialog(wnd);
    fill_number(buf, 10, value);
    wprompt(wnd, 1, 0, prompt);
    FIELD* fld = establish_field(wnd, col, 0, msk_time, buf, 'Z');
    if (fld) field_window(fld, help, 1, 1);
    set_help(help, 1, 1);
    set_cursor_type(CURSOR_NORMAL);
    return wnd;
}

void entry_time() {
    int* sha = nullptr;
    WINDOW* wnd = open_number(25, 30, " Exposure Time Entry ", " Exposure Time:", 17, mod.exp_time,
                              rec().time, "time    ", &sha);
    if (!wnd) return;
    long v;
    do {
        mod.c = data_entry(wnd, 0, 1);
        v = field_digits(mod.exp_time);
        if (mod.c != F2) {
            double t = v / 100.0;
            if (t < 2.0 || t > 500.0)
                tvl_error(1);
            else
                rec().time = t;
        }
    } while (v == 0 && mod.c != F2);
    close_dialog(wnd, sha);
    dialog_keys(3, false);
    if (rec().time != 0) rewrite_number(mod.wnd_main, ROW_TIME, rec().time);
    // Until a lens opening has been chosen the table has no reference opening.
    if (mod.fs_entered && rec().time != 0) module_times();
}

void get_fstop() {
    dialog_keys(2, true);
    WINDOW* wnd = make_dialog(30, 5, 10, 20, " Lens Opening ", module_mono());
    mod.wnd_entry = wnd;
    if (!wnd) {
        dialog_keys(3, true);
        return;
    }
    for (int r = 0; r < 8; r++) wprintf(wnd, r < 7 ? "    %s\n" : "    %s", stop[r]);
    int* sha = show_dialog(wnd);
    set_help("fstop   ", 1, 1);
    // A lens opening read from a file is only trusted inside the menu.
    int start = (rec().fs >= 0 && rec().fs < 8) ? rec().fs + 1 : 1;
    int s;
    do s = get_selection(wnd, start, nullptr);
    while (s < 1 || s > 8);
    rec().fs = static_cast<short>(s - 1);
    close_dialog(wnd, sha);
    dialog_keys(3, true);
    rewrite_text(mod.wnd_main, ROW_FSTOP, 6, stop[s - 1]);
    mod.fs_entered = 1;
    if (rec().time != 0) module_times();
}

// The size dialogs close only with Enter or F2; returns the field's number.
static long run_size(WINDOW* wnd, int* sha, const char* buf) {
    do mod.c = data_entry(wnd, 0, 1);
    while (mod.c != ENTER && mod.c != F2);
    close_dialog(wnd, sha);
    dialog_keys(3, false);
    return field_digits(buf);
}

void entry_neg_size() {
    int* sha = nullptr;
    WINDOW* wnd = open_number(23, 34, " Negative Size Entry ", " Negative Short Side:", 23, mod.neg_size,
                              size_shown(rec().ns), size_help("ngsi    ", "ngsicm  "), &sha);
    if (!wnd) return;
    long v = run_size(wnd, sha, mod.neg_size);
    double n = size_taken(v / 100.0);
    mod.new_ns = n;
    if (mod.c != F2 && v != 0) {
        if (rec().ps == 0) {
            rec().ns = n;
        } else {
            mod.mag_new = rec().ps / n;
            if (!mag_usable(mod.mag_new)) {
                tvl_error(8);
            } else if (rec().mag == 0) {
                // No magnification to move the time from: the pair just
                // completed sets it, as the other two dialogs do.
                rec().ns = n;
                rewrite_number(mod.wnd_main, ROW_MAG, mod.mag_new);
                rec().mag = mod.mag_new;
            } else if (module_move_mag() == 0) {
                rec().ns = n;
                rewrite_number(mod.wnd_main, ROW_MAG, mod.mag_new);
                rec().mag = mod.mag_new;
                if (rec().time != 0) module_times();
            }
        }
    }
    if (rec().ns != 0) rewrite_number(mod.wnd_main, ROW_NS, size_shown(rec().ns));
}

void entry_proj_size() {
    int* sha = nullptr;
    WINDOW* wnd = open_number(23, 34, " Projection Size Entry ", " Projection Short Side:", 25, mod.proj_size,
                              size_shown(rec().ps), size_help("prsi    ", "prsicm  "), &sha);
    if (!wnd) return;
    long v = run_size(wnd, sha, mod.proj_size);
    double p = size_taken(v / 100.0);
    mod.new_ps = p;
    if (mod.c != F2 && v != 0) {
        if (rec().ns == 0) {
            rec().ps = p;
        } else {
            mod.mag_new = p / rec().ns;
            if (!mag_usable(mod.mag_new)) {
                tvl_error(8);
            } else if (rec().ps == 0 || rec().mag == 0) {
                // The first magnification of this negative: the time stays.
                rec().ps = p;
                rewrite_number(mod.wnd_main, ROW_MAG, mod.mag_new);
                rec().mag = mod.mag_new;
            } else if (module_move_mag() == 0) {
                rec().ps = p;
                rewrite_number(mod.wnd_main, ROW_MAG, mod.mag_new);
                if (rec().time != 0) module_times();
                rec().mag = mod.mag_new;
            }
        }
    }
    if (rec().ps != 0) rewrite_number(mod.wnd_main, ROW_PS, size_shown(rec().ps));
}

void entry_mag() {
    int* sha = nullptr;
    WINDOW* wnd = open_number(23, 34, " Magnification Entry ", " Magnification Factor:", 25, mod.mag_factor,
                              rec().mag, "magfac  ", &sha);
    if (!wnd) return;
    long v = run_size(wnd, sha, mod.mag_factor);
    double mm = v / 100.0;
    if (mod.c != F2) {
        mod.mag_new = mm;
        if (!mag_usable(mm)) {
            tvl_error(8);
        } else if (rec().mag == 0) {
            if (rec().ns != 0) {
                rec().ps = mm * rec().ns;
                rewrite_number(mod.wnd_main, ROW_PS, size_shown(rec().ps));
            }
            rec().mag = mm;
        } else if (module_move_mag() == 0) {
            if (rec().ns != 0) {
                rec().ps = mm * rec().ns;
                rewrite_number(mod.wnd_main, ROW_PS, size_shown(rec().ps));
            }
            rec().mag = mm;
            if (rec().time != 0) module_times();
        }
    }
    if (rec().mag != 0) rewrite_number(mod.wnd_main, ROW_MAG, rec().mag);
}
