// GRAYEXP's lines of the printed report: the paper and the grade.
#pragma once

namespace grayexp {
// " Paper Selection: -------" and " Contrast Selection: ----" with their values.
void report_paper();
}  // namespace grayexp
