// The filter pack: its window on the main screen, its entry dialog of six
// two-digit values, and the move of the time when the pack changes (the first
// pack of a slide only records the pack of its test print).
#include "filter.h"

#include <cstdlib>

#include "darkroom/filter_factors.h"
#include "module/form.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/services.h"
#include "state.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace slidexp {

static int* filter_shadow = nullptr;

// The filter pack window; the values go at columns 12 and 32 of its rows.
static WINDOW* filter_window(bool mono, int** shadow) {
    static const char* const labels[3] = {
        " Magenta --            Red ----",
        " Cyan -----            Green --",
        " Yellow ---            Blue ---",
    };
    return value_window(37, 14, 5, 40, " Filter Pack Values ", labels, mono, shadow);
}

void open_filter_window() { wnd_filter = filter_window(module_mono(), &filter_shadow); }

void close_filter_window() { close_value_window(wnd_filter, &filter_shadow); }

void show_filter_window(bool show) { show_value_window(wnd_filter, show); }

int cs_filter() {
    if (data.time == 0) return 0;  // no time to move
    double time = data.time;
    filter_step(&time, yellow_factor, old_filter.yel, new_filter.yel);
    filter_step(&time, cyan_factor, old_filter.cya, new_filter.cya);
    filter_step(&time, magenta_factor, old_filter.mag, new_filter.mag);
    filter_step(&time, red_factor, old_filter.red, new_filter.red);
    filter_step(&time, green_factor, old_filter.gre, new_filter.gre);
    filter_step(&time, blue_factor, old_filter.blu, new_filter.blu);
    return module_take_time(time);
}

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

void show_pack() {
    for (const FilterField& f : filter_fields) {
        wcursor(wnd_filter, f.wx, f.fy);
        wprintf(wnd_filter, "%2.0f", static_cast<double>(old_filter.*f.value));
    }
}

static bool any_filter(const FILTER& f) {
    return f.yel != 0 || f.cya != 0 || f.mag != 0 || f.red != 0 || f.gre != 0 || f.blu != 0;
}

void entry_filter() {
    dialog_keys(2, false);
    mod.wnd_entry = make_dialog(20, 9, 5, 40, " Filter Pack Entry ", module_mono());
    if (!mod.wnd_entry) {
        dialog_keys(3, false);
        return;
    }
    for (const FilterField& f : filter_fields) fill_filter(f.buf, 3, old_filter.*f.value);
    for (const FilterField& f : filter_fields) wprompt(mod.wnd_entry, f.px, f.py, f.prompt);
    for (const FilterField& f : filter_fields) {
        FIELD* fld = establish_field(mod.wnd_entry, f.fx, f.fy, msk_filter, f.buf, 'Z');
        if (fld) field_window(fld, "filter  ", 1, 1);
    }
    int* sha = show_dialog(mod.wnd_entry);
    set_cursor_type(CURSOR_NORMAL);
    mod.c = data_entry(mod.wnd_entry, 0, 6);
    if (mod.c != F2) {
        for (const FilterField& f : filter_fields)
            new_filter.*f.value = static_cast<float>(field_digits(f.buf));
        // The first pack of a slide is the pack of its test print: the time
        // belongs to it already. A refused move keeps pack and time.
        bool refused = false;
        if (any_filter(old_filter) && data.time != 0) {
            refused = cs_filter() != 0;
            if (!refused) module_times();
        }
        if (!refused) {
            old_filter = new_filter;
            show_pack();
        }
    }
    close_dialog(mod.wnd_entry, sha);
    dialog_keys(3, false);
}

}  // namespace slidexp
