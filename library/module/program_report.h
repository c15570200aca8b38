// The print program's lines of the printed report.
#pragma once

// After the report's own content, only when the negative has a program: the
// base (or the soft and hard exposures), the dry-down, and each step.
void report_program();
