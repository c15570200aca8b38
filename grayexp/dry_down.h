// The dry-down of a paper in the parameter file: a "*" record after the
// paper's grades, "*DRY-DOWN 8 %", which the paper and grade menus skip as
// they skip every "*" record.
#pragma once

struct ProgramGrade;

namespace grayexp {

// The percentage of a dry-down record (0..25), -1 for any other record.
int dry_down_record(const char* rec);
// The dry-down of the paper whose record starts with paper, from the "*"
// records after its grades; -1 when it has none or there is no file.
int paper_dry_down(const char* paper);
// The chosen paper's, for the print program; -1 when none is chosen.
int chosen_dry_down();
// The chosen paper's grades and speeds, as the grade menu lists them; their
// number (at most max), 0 when no paper is chosen or the file has none.
int chosen_grades(ProgramGrade* out, int max);

}  // namespace grayexp
