// The entry dialogs of the black-and-white module: the shared dialogs run on
// this module's record, its function-key boxes and its calculations.
#include <cstring>

#include "dialogs.h"
#include "grayexp.h"

namespace grayexp {

// F3..F6 make way for a dialog; the menus take F2 as well.
static void hide_keys(bool f2) {
    for (int k = f2 ? 2 : 3; k <= 6; k++) function_key(2, k, "");
}

static void show_keys(bool f2) {
    for (int k = f2 ? 2 : 3; k <= 6; k++) function_key(3, k, "");
}

static DialogModule module(WINDOW* wnd_main) {
    DialogModule m{};
    m.wnd_main = wnd_main;
    m.neg_iden = data.neg_iden;
    m.time = &data.time;
    m.fs = &data.fs;
    m.ns = &data.ns;
    m.ps = &data.ps;
    m.mag = &data.mag;
    m.mag_new = &mag_new;
    m.new_ns = &new_ns;
    m.new_ps = &new_ps;
    m.fs_entered = &fs_entered;
    m.c = &c;
    m.wnd_entry = &wnd_entry;
    m.fld = &fld;
    m.ret_neg_iden = ret_neg_iden;
    m.exp_time = exp_time;
    m.neg_size = neg_size;
    m.proj_size = proj_size;
    m.mag_factor = mag_factor;
    m.msk_id = msk_id;
    m.msk_time = msk_time;
    m.stop = stop;
    m.mono = graphdriver == 7;
    m.hide_keys = hide_keys;
    m.show_keys = show_keys;
    m.times = bw_time;
    m.move_mag = bw_mag;
    m.error = tvl_error;
    return m;
}

void entry_id(WINDOW* wnd_main) { dlg_entry_id(module(wnd_main)); }
void entry_time(WINDOW* wnd_main) { dlg_entry_time(module(wnd_main)); }
void get_fstop(WINDOW* wnd_main) { dlg_get_fstop(module(wnd_main)); }
void entry_neg_size(WINDOW* wnd_main) { dlg_entry_neg_size(module(wnd_main)); }
void entry_proj_size(WINDOW* wnd_main) { dlg_entry_proj_size(module(wnd_main)); }
void entry_mag(WINDOW* wnd_main) { dlg_entry_mag(module(wnd_main)); }

}  // namespace grayexp
