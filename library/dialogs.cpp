// The entry dialogs both printing modules share. Each opens its pop-up over
// the main form, takes one value, checks it, stores it in the module's record
// and rewrites the value's field on the form.
#include "dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "entry.h"
#include "ibmpc.h"
#include "services.h"
#include "thelp.h"
#include "twindow.h"

// Runs the pop-ups that set one value each. A dialog hides the key boxes, makes and shows its
// window, reads keys, closes the window, brings the boxes back and rewrites the form. Numbers pass
// through the entry buffers as hundredths without a point: fill_number turns a value into five
// digits and field_digits turns them back for division by 100. Negative size, projection size and
// magnification are tied by mag = ps / ns, with 0 for a value not yet set, so each of their
// dialogs may also update a partner value and, through move_mag, the exposure time.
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
    if (size <= width) {
        if (size > 0) buf[0] = '\0';
        return;
    }
    char tmp[64];
    int n = -1;
    // A refused value leaves n at -1, which can never equal width, so the zeros below take its
    // place.
    if (std::isfinite(value) && value >= 0 && value < 1e9) n = std::snprintf(tmp, sizeof tmp, fmt, value);
    if (n != width) {
        std::memset(tmp, '0', static_cast<std::size_t>(width));
        tmp[width] = '\0';
    }
    for (int k = 0; k < width; k++)
        if (tmp[k] == ' ') tmp[k] = '0';
    (void)std::snprintf(buf, static_cast<std::size_t>(size), "%s", tmp);
}

// 12.5 becomes 1250, is padded to " 1250" and ends as "01250"; 1000 would need six characters and
// opens as zeros.
void fill_number(char* buf, int size, double value) { fill_digits(buf, size, value * 100.0, "%5.0f", 5); }

void fill_filter(char* buf, int size, double value) { fill_digits(buf, size, value, "%2.0f", 2); }

// Nine digits at most fit a 32-bit long. "01250" gives 1250, which the dialogs divide by 100.
long field_digits(const char* buf) {
    long v = 0;
    for (int k = 0; buf[k] && k < 9; k++)
        if (buf[k] >= '0' && buf[k] <= '9') v = v * 10 + (buf[k] - '0');
    return v;
}

void rewrite_number(WINDOW* wnd, int row, double value) {
    wcursor(wnd, VALUE_COL, row);
    // Six blanks cover a number up to 999.99, so a shorter one leaves no old digits; writing them
    // moves the cursor, hence the second wcursor.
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

// Both ends count as usable; a not-a-number ratio fails the comparisons and is refused.
static bool mag_usable(double m) { return m >= 2.0 && m <= 70.0; }

void dlg_entry_id(const DialogModule& m) {
    m.hide_keys(false);
    WINDOW* wnd = make_dialog(20, 10, 3, 40, " Negative I.D. Entry ", m.mono);
    *m.wnd_entry = wnd;
    if (!wnd) {
        m.show_keys(false);
        return;
    }
    int* sha = show_dialog(wnd);
    std::memset(m.ret_neg_iden, 0, 30);  // the field always opens empty
    wprompt(wnd, 1, 0, " Negative I.D.:");
    *m.fld = establish_field(wnd, 17, 0, m.msk_id, m.ret_neg_iden, 'a');
    if (*m.fld) field_window(*m.fld, "negid   ", 1, 1);
    set_help("negid   ", 1, 1);
    set_cursor_type(CURSOR_NORMAL);
    *m.c = data_entry(wnd, 1, 1);
    close_dialog(wnd, sha);
    m.show_keys(false);
    // F2 keeps the old identifier; any other key that ends the entry stores the new one, even an
    // empty one.
    if (*m.c != F2) {
        m.ret_neg_iden[29] = '\0';
        (void)std::snprintf(m.neg_iden, 30, "%s", m.ret_neg_iden);
    }
    rewrite_text(m.wnd_main, ROW_ID, 20, m.neg_iden);
}

// Opens one numeric dialog on buf (filled from value) and shows it; null when
// the window cannot be made.
static WINDOW* open_number(const DialogModule& m, int x, int w, const char* title, const char* prompt,
                           int col, char* buf, double value, const char* help, int** sha) {
    // The boxes come back here only on failure, so callers may just return on null; after success
    // they must close the window and show the boxes themselves.
    m.hide_keys(false);
    WINDOW* wnd = make_dialog(x, 10, 3, w, title, m.mono);
    *m.wnd_entry = wnd;
    if (!wnd) {
        m.show_keys(false);
        return nullptr;
    }
    *sha = show_dialog(wnd);
    // The field keeps a pointer to buf rather than a copy, so after data_entry the typed digits
    // are read from buf.
    fill_number(buf, 10, value);
    wprompt(wnd, 1, 0, prompt);
    *m.fld = establish_field(wnd, col, 0, m.msk_time, buf, 'Z');
    if (*m.fld) field_window(*m.fld, help, 1, 1);
    set_help(help, 1, 1);
    set_cursor_type(CURSOR_NORMAL);
    return wnd;
}

void dlg_entry_time(const DialogModule& m) {
    int* sha = nullptr;
    WINDOW* wnd = open_number(m, 25, 30, " Exposure Time Entry ", " Exposure Time:", 17, m.exp_time, *m.time,
                              "time    ", &sha);
    if (!wnd) return;
    long v;
    // Only a zero entry reopens the field. 1.50 gives v = 150, shows error 1 and ends the loop
    // with the old time kept.
    do {
        *m.c = data_entry(wnd, 0, 1);
        v = field_digits(m.exp_time);
        if (*m.c != F2) {
            double t = v / 100.0;
            if (t < 2.0 || t > 500.0)
                m.error(1);
            else
                *m.time = t;
        }
    } while (v == 0 && *m.c != F2);
    close_dialog(wnd, sha);
    m.show_keys(false);
    if (*m.time != 0) rewrite_number(m.wnd_main, ROW_TIME, *m.time);
    // Until a lens opening has been chosen the table has no reference opening.
    if (*m.fs_entered && *m.time != 0) m.times();
}

void dlg_get_fstop(const DialogModule& m) {
    m.hide_keys(true);
    WINDOW* wnd = make_dialog(30, 5, 10, 20, " Lens Opening ", m.mono);
    *m.wnd_entry = wnd;
    if (!wnd) {
        m.show_keys(true);
        return;
    }
    for (int r = 0; r < 8; r++) wprintf(wnd, r < 7 ? "    %s\n" : "    %s", m.stop[r]);
    int* sha = show_dialog(wnd);
    set_help("fstop   ", 1, 1);
    // A lens opening read from a file is only trusted inside the menu.
    int start = (*m.fs >= 0 && *m.fs < 8) ? *m.fs + 1 : 1;
    int s;
    // The menu counts from 1 and *m.fs from 0. Any other result asks again, so the dialog cannot
    // be left without a choice.
    do s = get_selection(wnd, start, nullptr);
    while (s < 1 || s > 8);
    *m.fs = static_cast<short>(s - 1);
    close_dialog(wnd, sha);
    m.show_keys(true);
    rewrite_text(m.wnd_main, ROW_FSTOP, 6, m.stop[s - 1]);
    *m.fs_entered = 1;
    if (*m.time != 0) m.times();
}

// The size dialogs close only with Enter or F2; returns the field's number.
static long run_size(const DialogModule& m, WINDOW* wnd, int* sha, const char* buf) {
    // Other keys that end data_entry, such as Esc, start the entry again on the same buffer.
    do *m.c = data_entry(wnd, 0, 1);
    while (*m.c != ENTER && *m.c != F2);
    close_dialog(wnd, sha);
    m.show_keys(false);
    return field_digits(buf);
}

void dlg_entry_neg_size(const DialogModule& m) {
    int* sha = nullptr;
    WINDOW* wnd = open_number(m, 23, 34, " Negative Size Entry ", " Negative Short Side:", 23, m.neg_size,
                              *m.ns, "ngsi    ", &sha);
    if (!wnd) return;
    long v = run_size(m, wnd, sha, m.neg_size);
    double n = v / 100.0;
    *m.new_ns = n;
    if (*m.c != F2 && v != 0) {
        if (*m.ps == 0) {
            *m.ns = n;
        } else {
            *m.mag_new = *m.ps / n;
            // A projection of 20.00 and an entry of 02.50 give 8. A ratio outside 2..70 leaves
            // size and magnification unchanged.
            if (!mag_usable(*m.mag_new)) {
                m.error(8);
            } else if (*m.mag == 0) {
                // No magnification to move the time from: the pair just
                // completed sets it, as the other two dialogs do.
                *m.ns = n;
                rewrite_number(m.wnd_main, ROW_MAG, *m.mag_new);
                *m.mag = *m.mag_new;
            } else if (m.move_mag(m.wnd_main) == 0) {
                *m.ns = n;
                // Reached only when move_mag has accepted the change; it ran with *m.mag still at
                // the old value, and a refusal stores neither size nor magnification.
                rewrite_number(m.wnd_main, ROW_MAG, *m.mag_new);
                *m.mag = *m.mag_new;
                if (*m.time != 0) m.times();
            }
        }
    }
    if (*m.ns != 0) rewrite_number(m.wnd_main, ROW_NS, *m.ns);
}

void dlg_entry_proj_size(const DialogModule& m) {
    int* sha = nullptr;
    WINDOW* wnd = open_number(m, 23, 34, " Projection Size Entry ", " Projection Short Side:", 25,
                              m.proj_size, *m.ps, "prsi    ", &sha);
    if (!wnd) return;
    long v = run_size(m, wnd, sha, m.proj_size);
    double p = v / 100.0;
    *m.new_ps = p;
    // F2 or a zero entry leaves the size, the magnification and the time alone.
    if (*m.c != F2 && v != 0) {
        if (*m.ns == 0) {
            *m.ps = p;
        } else {
            *m.mag_new = p / *m.ns;
            if (!mag_usable(*m.mag_new)) {
                m.error(8);
            } else if (*m.ps == 0 || *m.mag == 0) {
                // The first magnification of this negative: the time stays.
                *m.ps = p;
                rewrite_number(m.wnd_main, ROW_MAG, *m.mag_new);
                *m.mag = *m.mag_new;
            } else if (m.move_mag(m.wnd_main) == 0) {
                *m.ps = p;
                // The form and the size change only once move_mag has moved the time.
                rewrite_number(m.wnd_main, ROW_MAG, *m.mag_new);
                if (*m.time != 0) m.times();
                *m.mag = *m.mag_new;
            }
        }
    }
    if (*m.ps != 0) rewrite_number(m.wnd_main, ROW_PS, *m.ps);
}

void dlg_entry_mag(const DialogModule& m) {
    int* sha = nullptr;
    WINDOW* wnd = open_number(m, 23, 34, " Magnification Entry ", " Magnification Factor:", 25, m.mag_factor,
                              *m.mag, "magfac  ", &sha);
    if (!wnd) return;
    long v = run_size(m, wnd, sha, m.mag_factor);
    double mm = v / 100.0;
    // Zero is not skipped here as in the size dialogs: 00000 gives 0, below 2, and shows error 8.
    if (*m.c != F2) {
        *m.mag_new = mm;
        if (!mag_usable(mm)) {
            m.error(8);
        } else if (*m.mag == 0) {
            // With a negative size of 2.50, a factor of 8 sets the projection size to 20.00;
            // without one only the magnification is stored.
            if (*m.ns != 0) {
                *m.ps = mm * *m.ns;
                rewrite_number(m.wnd_main, ROW_PS, *m.ps);
            }
            *m.mag = mm;
        } else if (m.move_mag(m.wnd_main) == 0) {
            // The time has already been moved here; after a refusal both projection size and
            // magnification stay.
            if (*m.ns != 0) {
                *m.ps = mm * *m.ns;
                rewrite_number(m.wnd_main, ROW_PS, *m.ps);
            }
            *m.mag = mm;
            if (*m.time != 0) m.times();
        }
    }
    if (*m.mag != 0) rewrite_number(m.wnd_main, ROW_MAG, *m.mag);
}
