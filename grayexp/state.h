// GRAYEXP's own state: its record and the paper lists of the parameter file.
// The state every printing module has lives in the core (`mod`).
#pragma once
#include <cstdio>

#include "module/module.h"

namespace grayexp {

// One negative and its test print: the common fields, then the paper.
struct bwdata : testprint {
    char paper_name[72];     // the chosen paper as the parameter file lists it (71 from a record)
    char contrast_name[41];  // the chosen contrast grade of that paper (40 from a record)
    short speed;             // its paper speed (16-bit on disk); 0 = no paper chosen
};
constexpr int BWN_RECORD = 189;  // bytes of one record in a .BWN file

extern bwdata data;                 // the current negative: written by every dialog, F5 and the paper choice
extern int speed_new;               // speed of the grade being chosen; written by get_paper
extern int paper_number;            // index of the chosen paper in paper_name; written by get_paper
extern int contrast_number;         // index of the chosen grade in contrast_name; written by get_paper
extern int batch, last_batch;       // page shown and last page of the paper menu, ten papers a page
extern char paper_name[50][71];     // the papers of the parameter file; read by get_paper
extern int num_of_papers;           // entries filled in paper_name
extern char contrast_name[10][40];  // the grades of the chosen paper; read by get_paper
extern int paper_speed[10];         // the speed of each grade in contrast_name
extern std::FILE* parfile;          // the parameter file while get_paper reads it, else null
extern char buffer[80];             // the parameter-file record last read

// Start-up: the record and the paper lists emptied.
void clear_state();

}  // namespace grayexp
