// The filter pack box of SLIDEXP's report, after the exposure times.
#include "report.h"

#include "module/report_rows.h"
#include "state.h"

namespace slidexp {

void report_pack() {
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
}

}  // namespace slidexp
