// The entry dialogs of the color slide module: the shared dialogs run on this
// module's record, its function-key windows and its calculations.
#include "dialogs.h"
#include "slidexp.h"
#include "twindow.h"

namespace slidexp {

// F3..F6 make way for a dialog; the lens opening menu takes F2 as well.
static void hide_keys(bool f2) {
    // A null window would name the top window: only boxes that exist.
    if (f2 && wnd_F2) hide_window(wnd_F2);
    WINDOW* boxes[] = {wnd_F3, wnd_F4, wnd_F5, wnd_F6};
    for (WINDOW* w : boxes)
        if (w) hide_window(w);
}

static void show_keys(bool f2) {
    if (f2 && wnd_F2) display_window(wnd_F2);
    WINDOW* boxes[] = {wnd_F3, wnd_F4, wnd_F5, wnd_F6};
    for (WINDOW* w : boxes)
        if (w) display_window(w);
}

static int move_mag(WINDOW*) { return cs_mag(); }

static DialogModule module() {
    DialogModule m{};
    m.wnd_main = wnd_MAIN;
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
    m.times = cs_time;
    m.move_mag = move_mag;
    m.error = tvl_error;
    return m;
}

void entry_id() { dlg_entry_id(module()); }
void entry_time() { dlg_entry_time(module()); }
void get_fstop() { dlg_get_fstop(module()); }
void entry_negsize() { dlg_entry_neg_size(module()); }
void entry_projsize() { dlg_entry_proj_size(module()); }
void entry_mag() { dlg_entry_mag(module()); }

}  // namespace slidexp
