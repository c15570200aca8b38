// The module services of the printing modules: the numbered error window,
// the function-key boxes, and the time arithmetic on the main form.
#include "module/services.h"

#include "darkroom/exposure.h"
#include "darkroom/filter_factors.h"
#include "module/errors.h"
#include "module/form.h"
#include "module/module.h"
#include "module/popup.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/twindow.h"

void module_message(const char* text) {
    error_message(text);
    get_char();
    clear_message();
}

void tvl_error(int error_number) {
    if (mod.desc) module_error(error_number, mod.desc->help_file, module_mono());
}

void tvl_error_why(int error_number, const char* reason) {
    if (mod.desc) module_error(error_number, mod.desc->help_file, module_mono(), reason);
}

void function_key(int istate, int ikey, const char* cname) {
    if (ikey < 1 || ikey > 10) return;
    WINDOW*& box = mod.fkey[ikey - 1];
    switch (istate) {
    case 0:
        if (box) delete_window(box);
        box = nullptr;
        break;
    case 1:
        if (box) delete_window(box);  // never two boxes for one key
        box = nullptr;
        if (mod.desc && ikey <= 7 && mod.desc->fkey_cols[ikey - 1] >= 0)
            box = fkey_box(mod.desc->fkey_cols[ikey - 1], ikey, cname, module_mono());
        break;
    // A null window would name the top window: only boxes that exist.
    case 2:
        if (box) hide_window(box);
        break;
    case 3:
        if (box) display_window(box);
        break;
    default: break;
    }
}

void dialog_keys(int istate, bool with_f2) {
    for (int k = with_f2 ? 2 : 3; k <= 10; ++k) function_key(istate, k, nullptr);
}

void module_times() {
    const testprint& d = *mod.desc->record;
    opening_times(mod.wnd_ET, mod.table_time, d.time, d.fs);
}

int module_move_mag() {
    testprint& d = *mod.desc->record;
    if (d.time == 0) return 0;
    if (move_time_by_mag(&d.time, d.mag, mod.mag_new) != 0) {
        tvl_error(9);
        return 1;
    }
    rewrite_number(mod.wnd_main, ROW_TIME, d.time);
    return 0;
}

int module_take_time(double time) {
    // A time off the time scale could be neither shown per opening nor moved.
    if (!time_on_scale(time)) {
        tvl_error(9);
        return 1;
    }
    mod.desc->record->time = time;
    rewrite_number(mod.wnd_main, ROW_TIME, time);
    return 0;
}
