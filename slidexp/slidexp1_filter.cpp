// The filter pack dialog: six two-digit filter values; a changed pack moves
// the exposure time by the filter factors, the first pack only records it.
#include <cstdlib>

#include "dialogs.h"
#include "entry.h"
#include "ibmpc.h"
#include "slidexp.h"
#include "twindow.h"

namespace slidexp {

// Field order magenta, cyan, yellow down the left column, red, green, blue
// down the right one: the order of movement in the dialog.
struct FilterField {
    const char* prompt;
    int px, py;  // prompt position
    int fx, fy;  // field position
    int wx;      // value column in the filter pack window
    char* buf;
    float FILTER::*value;
};

static const FilterField filter_fields[6] = {
    {" Magenta Filter:", 0, 0, 16, 0, 12, mag, &FILTER::mag},
    {"    Cyan Filter:", 0, 1, 16, 1, 12, cya, &FILTER::cya},
    {"  Yellow Filter:", 0, 2, 16, 2, 12, yel, &FILTER::yel},
    {"   Red Filter:", 20, 0, 35, 0, 32, red, &FILTER::red},
    {" Green Filter:", 20, 1, 35, 1, 32, gre, &FILTER::gre},
    {"  Blue Filter:", 20, 2, 35, 2, 32, blu, &FILTER::blu},
};

static bool any_filter(const FILTER& f) {
    return f.yel != 0 || f.cya != 0 || f.mag != 0 || f.red != 0 || f.gre != 0 || f.blu != 0;
}

static void set_keys(bool shown) {
    WINDOW* boxes[] = {wnd_F3, wnd_F4, wnd_F5, wnd_F6};
    for (WINDOW* w : boxes) {
        if (!w) continue;  // a null window would name the top window
        if (shown)
            display_window(w);
        else
            hide_window(w);
    }
}

void entry_filter() {
    set_keys(false);
    wnd_entry = make_dialog(20, 9, 5, 40, " Filter Pack Entry ", graphdriver == 7);
    if (!wnd_entry) {
        set_keys(true);
        return;
    }
    for (const FilterField& f : filter_fields) fill_filter(f.buf, 3, old_filter.*f.value);
    for (const FilterField& f : filter_fields) wprompt(wnd_entry, f.px, f.py, f.prompt);
    for (const FilterField& f : filter_fields) {
        fld = establish_field(wnd_entry, f.fx, f.fy, msk_filter, f.buf, 'Z');
        if (fld) field_window(fld, "filter  ", 1, 1);
    }
    int* sha = show_dialog(wnd_entry);
    set_cursor_type(CURSOR_NORMAL);
    c = data_entry(wnd_entry, 0, 6);
    if (c != F2) {
        for (const FilterField& f : filter_fields)
            new_filter.*f.value = static_cast<float>(field_digits(f.buf));
        // The first pack of a slide is the pack of its test print: the time
        // belongs to it already. A refused move keeps pack and time.
        bool refused = false;
        if (any_filter(old_filter) && data.time != 0) {
            refused = cs_filter() != 0;
            if (!refused) cs_time();
        }
        if (!refused) {
            old_filter = new_filter;
            for (const FilterField& f : filter_fields) {
                wcursor(wnd_filter, f.wx, f.fy);
                wprintf(wnd_filter, "%2.0f", old_filter.*f.value);
            }
        }
    }
    close_dialog(wnd_entry, sha);
    set_keys(true);
}

}  // namespace slidexp
