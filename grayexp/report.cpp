// The paper lines of GRAYEXP's report, between the values and the file name.
#include "report.h"

#include "module/report_rows.h"
#include "state.h"

namespace grayexp {

void report_paper() {
    report_printf(" Paper Selection: -------");
    if (long_paper(data.paper_name)) report_printf("\r\n");
    report_printf(" %.71s\r\n\n", data.paper_name);
    report_printf(" Contrast Selection: ---- %.40s\r\n\n", data.contrast_name);
}

}  // namespace grayexp
