// The color slide module's printed report (F3) and blank screen (F4).
#include "ibmpc.h"
#include "report.h"
#include "slidexp.h"
#include "twindow.h"

namespace slidexp {

void print_values() {
    wait_for_printer(tvl_error);
    report_head("COLOR SLIDE PRINTING MODULE", data.date, data.neg_iden, data.time,
                stop[data.fs >= 0 && data.fs <= 7 ? data.fs : 0], data.ns, data.ps, data.mag);
    report_file_line(path_name, file_name, ".COS");
    report_times(stop, table_time);
    report_printf("\r\n\n\n");
    report_printf("    \xDA\xC4\xC4\xC4\xC4\xC4 Filter Pack Values \xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n");
    report_printf("    \xB3 Magenta -- %2.0f     Red ---- %2.0f \xB3\r\n",
                  static_cast<double>(old_filter.mag), static_cast<double>(old_filter.red));
    report_printf("    \xB3 Cyan ----- %2.0f     Green -- %2.0f \xB3\r\n",
                  static_cast<double>(old_filter.cya), static_cast<double>(old_filter.gre));
    report_printf("    \xB3 Yellow --- %2.0f     Blue --- %2.0f \xB3\r\n",
                  static_cast<double>(old_filter.yel), static_cast<double>(old_filter.blu));
    report_printf("    \xC0");
    for (int k = 0; k < 31; ++k) report_printf("\xC4");
    report_printf("\xD9");
    report_end();
}

// Every window of the main screen goes, one key, and all come back in the
// same order.
void blank_screen() {
    WINDOW* windows[] = {wnd_MAIN, wnd_F1, wnd_F2, wnd_F3, wnd_F4, wnd_F5, wnd_F6, wnd_ET, wnd_filter};
    for (WINDOW* w : windows)
        if (w) hide_window(w);
    get_char();
    for (WINDOW* w : windows)
        if (w) display_window(w);
}

}  // namespace slidexp
