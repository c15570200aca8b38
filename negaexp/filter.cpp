// The filter pack of a subtractive colour head: its window on the main
// screen, its entry dialog of three values 0..199, and the move of the time
// when the pack changes (the first pack of a negative only records the pack
// of its test print).
#include "filter.h"

#include "darkroom/filter_factors.h"
#include "module/form.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/services.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace negaexp {

static int* filter_shadow = nullptr;

// Field order yellow, magenta, cyan: the order of the head's dials.
struct FilterField {
    const char* prompt;
    int row;  // of the prompt, the field and the value in the window
    char* buf;
    float FILTER::*value;
};

static const FilterField filter_fields[3] = {
    {"  Yellow Filter:", 0, yel, &FILTER::yel},
    {" Magenta Filter:", 1, mag, &FILTER::mag},
    {"    Cyan Filter:", 2, cya, &FILTER::cya},
};
constexpr int FIELD_COL = 16, VALUE_COL_WND = 12;

void open_filter_window() {
    static const char* const labels[3] = {" Yellow ---", " Magenta --", " Cyan -----"};
    wnd_filter = value_window(37, 14, 5, 40, " Filter Pack Values ", labels, module_mono(), &filter_shadow);
}

void close_filter_window() { close_value_window(wnd_filter, &filter_shadow); }

void show_filter_window(bool show) { show_value_window(wnd_filter, show); }

void show_pack() {
    for (const FilterField& f : filter_fields) {
        wcursor(wnd_filter, VALUE_COL_WND, f.row);
        wprintf(wnd_filter, "%3.0f", static_cast<double>(old_filter.*f.value));
    }
}

bool any_filter(const FILTER& f) { return f.yel != 0 || f.mag != 0 || f.cya != 0; }

int cn_filter() {
    if (data.time == 0) return 0;  // no time to move
    double time = data.time;
    filter_step_long(&time, yellow_factor, old_filter.yel, new_filter.yel);
    filter_step_long(&time, magenta_factor, old_filter.mag, new_filter.mag);
    filter_step_long(&time, cyan_factor, old_filter.cya, new_filter.cya);
    return module_take_time(time);
}

bool take_new_pack() {
    // The first pack of a negative is the pack of its test print: the time
    // belongs to it already. A refused move keeps pack and time.
    if (any_filter(old_filter) && data.time != 0) {
        if (cn_filter() != 0) return false;
        module_times();
    }
    old_filter = new_filter;
    show_pack();
    return true;
}

// The three fields as numbers; false when one is above FILTER_MAX.
static bool read_fields(FILTER* pack) {
    bool ok = true;
    for (const FilterField& f : filter_fields) {
        long v = field_digits(f.buf);
        if (v > FILTER_MAX) ok = false;
        pack->*f.value = static_cast<float>(v);
    }
    return ok;
}

void entry_filter() {
    dialog_keys(2, false);
    mod.wnd_entry = make_dialog(20, 9, 5, 40, " Filter Pack Entry ", module_mono());
    if (!mod.wnd_entry) {
        dialog_keys(3, false);
        return;
    }
    for (const FilterField& f : filter_fields) fill_filter(f.buf, 4, old_filter.*f.value, 3);
    for (const FilterField& f : filter_fields) wprompt(mod.wnd_entry, 0, f.row, f.prompt);
    for (const FilterField& f : filter_fields) {
        FIELD* fld = establish_field(mod.wnd_entry, FIELD_COL, f.row, msk_filter, f.buf, 'Z');
        if (fld) field_window(fld, "filter  ", 1, 1);
    }
    int* sha = show_dialog(mod.wnd_entry);
    set_cursor_type(CURSOR_NORMAL);
    // A value above 199 is shown as refused and the dialog runs again with
    // what was typed; the next key takes the message away.
    for (;;) {
        mod.c = data_entry(mod.wnd_entry, 0, 3);
        if (mod.c == F2) break;
        if (read_fields(&new_filter)) {
            take_new_pack();
            break;
        }
        error_message("Filter values are 0 to 199");
    }
    clear_message();
    close_dialog(mod.wnd_entry, sha);
    mod.wnd_entry = nullptr;
    dialog_keys(3, false);
}

}  // namespace negaexp
