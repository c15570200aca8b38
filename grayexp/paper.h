// Reading the paper section of the parameter file: what the paper selection
// takes from each record.
#pragma once

namespace grayexp {

// A grade record "+NAME, SPEED ": the name up to the first comma (at most 39
// characters taken), the speed from the second character after the comma.
// The speed is clipped to the 16 bits of the record; no digits give 0.
void parse_grade(const char* rec, char name[40], int* speed);

// The paper's name as the main form shows it: its first character, then the
// following ones up to the first "(" (or line feed), at most 70.
void paper_shown(const char* rec, char out[71]);

}  // namespace grayexp
