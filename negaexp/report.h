// NEGAEXP's lines of the printed report: the filter pack box.
#pragma once

namespace negaexp {
// The box of the three filter values, after the exposure times.
void report_pack();
}  // namespace negaexp
