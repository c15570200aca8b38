// The printed report (F3) and the blank screen (F4) of every printing module.
#include "module/report.h"

#include <cstdio>

#include "module/logbook.h"
#include "module/module.h"
#include "module/note.h"
#include "module/program_report.h"
#include "module/report_rows.h"
#include "module/services.h"
#include "module/status.h"
#include "module/units.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/twindow.h"

// The line that says where the report went.
static void say_where(const PrintOutcome& o) {
    char line[200];
    if (o.kind == PRINT_SPOOLER && o.text[0])
        (void)std::snprintf(line, sizeof line, "Report sent to the printer (%s)", o.text);
    else if (o.kind == PRINT_SPOOLER)
        (void)std::snprintf(line, sizeof line, "Report sent to the printer");
    else if (o.kind == PRINT_COMMAND)
        (void)std::snprintf(line, sizeof line, "Report sent to |%s", o.text);
    else
        (void)std::snprintf(line, sizeof line, "Report written to %s", o.text);
    module_status(line);
}

// A job the printer refused shows error 2 with its reason; Enter prints
// again, F2 gives the report up.
void print_values() {
    const ModuleDesc& desc = *mod.desc;
    const testprint& d = *desc.record;
    for (;;) {
        if (!wait_for_printer(tvl_error_why)) return;  // given up with F2: nothing printed
        report_head(desc.report_title, d.date, d.neg_iden, d.time, stop[d.fs >= 0 && d.fs <= 7 ? d.fs : 0],
                    size_shown(d.ns), size_shown(d.ps), d.mag, sizes_in_cm() ? " cm" : "");
        if (desc.report_values) desc.report_values();
        report_file_line(mod.path_name, mod.file_name, desc.ext);
        report_times(stop, mod.table_time);
        if (desc.report_tail) desc.report_tail();
        report_note();
        report_program();
        report_end();
        PrintOutcome o = printer_done();
        if (!o.failed) {
            if (o.kind != PRINT_NOTHING) say_where(o);
            return;
        }
        tvl_error_why(2, o.text);
        if (last_error_key() == F2) return;
    }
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
