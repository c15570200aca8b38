// The printed report (F3) and the blank screen (F4) of every printing module.
#include "module/report.h"

#include "module/module.h"
#include "module/report_rows.h"
#include "module/services.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

void print_values() {
    const ModuleDesc& desc = *mod.desc;
    const testprint& d = *desc.record;
    if (!wait_for_printer(tvl_error)) return;  // given up with F2: nothing printed
    report_head(desc.report_title, d.date, d.neg_iden, d.time, stop[d.fs >= 0 && d.fs <= 7 ? d.fs : 0], d.ns,
                d.ps, d.mag);
    if (desc.report_values) desc.report_values();
    report_file_line(mod.path_name, mod.file_name, desc.ext);
    report_times(stop, mod.table_time);
    if (desc.report_tail) desc.report_tail();
    report_end();
}

// Every window of the main screen goes, one key, and all come back in the
// same order.
void blank_screen() {
    if (mod.wnd_main) hide_window(mod.wnd_main);
    for (int k = 1; k <= 10; ++k) function_key(2, k, nullptr);
    if (mod.wnd_ET) hide_window(mod.wnd_ET);
    if (mod.desc->show_windows) mod.desc->show_windows(false);
    get_char();
    if (mod.wnd_main) display_window(mod.wnd_main);
    for (int k = 1; k <= 10; ++k) function_key(3, k, nullptr);
    if (mod.wnd_ET) display_window(mod.wnd_ET);
    if (mod.desc->show_windows) mod.desc->show_windows(true);
}
