// What a print program needs of the module's paper: the dry-down percentage
// and the form's paper speed.
#pragma once

// The chosen paper's dry-down (0..25) when the parameter file gives one, else
// TORVELA_DRYDOWN's, else 0.
int program_dry_down();
// The time to give for a judged time: less the dry-down.
double given_time(double judged);
// The form's paper speed, 0 when the module has none or none is chosen.
int program_speed();
// The chosen paper's grades, at most max; 0 when there are none.
struct ProgramGrade;
int program_grades(ProgramGrade* out, int max);
