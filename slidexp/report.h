// SLIDEXP's lines of the printed report: the filter pack box.
#pragma once

namespace slidexp {
// The box of the six filter values, after the exposure times.
void report_pack();
}  // namespace slidexp
