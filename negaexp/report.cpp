// The filter pack box of NEGAEXP's report, after the exposure times: the box
// of the slide module's report, with the three values of a colour head.
#include "report.h"

#include "module/report_rows.h"
#include "state.h"

namespace negaexp {

void report_pack() {
    report_printf("\r\n\n\n");
    report_printf("    \xDA\xC4\xC4\xC4\xC4\xC4 Filter Pack Values \xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n");
    report_printf("    \xB3 Yellow ---- %3.0f               \xB3\r\n", static_cast<double>(old_filter.yel));
    report_printf("    \xB3 Magenta --- %3.0f               \xB3\r\n", static_cast<double>(old_filter.mag));
    report_printf("    \xB3 Cyan ------ %3.0f               \xB3\r\n", static_cast<double>(old_filter.cya));
    report_printf("    \xC0");
    for (int k = 0; k < 31; ++k) report_printf("\xC4");
    report_printf("\xD9");
}

}  // namespace negaexp
