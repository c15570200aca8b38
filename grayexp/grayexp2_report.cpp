// The black-and-white module's printed report (F3) and blank screen (F4).
#include "grayexp.h"
#include "ibmpc.h"
#include "report.h"
#include "twindow.h"

namespace grayexp {

void print_values() {
    wait_for_printer(tvl_error);
    report_head("BLACK & WHITE PRINTING MODULE", data.date, data.neg_iden, data.time,
                stop[data.fs >= 0 && data.fs <= 7 ? data.fs : 0], data.ns, data.ps, data.mag);
    report_printf(" Paper Selection: -------");
    if (long_paper(data.paper_name)) report_printf("\r\n");
    report_printf(" %.71s\r\n\n", data.paper_name);
    report_printf(" Contrast Selection: ---- %.40s\r\n\n", data.contrast_name);
    report_file_line(path_name, file_name, ".BWN");
    report_times(stop, table_time);
    report_end();
}

void blank_screen(WINDOW* wnd_main) {
    hide_window(wnd_main);
    for (int k = 1; k <= 6; ++k) function_key(2, k, nullptr);
    hide_window(wnd_ET);
    get_char();
    display_window(wnd_main);
    for (int k = 1; k <= 6; ++k) function_key(3, k, nullptr);
    display_window(wnd_ET);
}

}  // namespace grayexp
