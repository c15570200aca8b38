// The paper and contrast grade selection of GRAYEXP, and the reading of the
// paper section of the parameter file.
#pragma once

namespace grayexp {

// Enter on Paper Type: the paper menu, then the grade menu; the time moves
// along the speed scale when a paper was chosen before.
void get_paper();
// Moves data.time from data.speed to speed_new; error 9 when it cannot.
void bw_paper_speed();

// A grade record "+NAME, SPEED ": the name up to the first comma (at most 39
// characters taken), the speed from the second character after the comma.
// The speed is clipped to the 16 bits of the record; no digits give 0.
void parse_grade(const char* rec, char name[40], int* speed);

// The paper's name as the main form shows it: its first character, then the
// following ones up to the first "(" (or line feed), at most 70.
void paper_shown(const char* rec, char out[71]);

}  // namespace grayexp
