// The print program's paper: the module's own answer first, then the setting.
#include "module/program_paper.h"

#include <cstdlib>

#include "darkroom/print_program.h"
#include "module/module.h"

// Answers for the paper through the module's optional callbacks, giving 0 when one is missing,
// except that the dry-down first tries the environment when the module's figure is missing or out
// of range.
int program_dry_down() {
    int p = mod.desc && mod.desc->dry_down ? mod.desc->dry_down() : -1;
    // A 0 from the module is an answer too and keeps the setting out.
    if (p >= 0 && p <= MAX_DRY_DOWN) return p;
    p = parse_dry_down(std::getenv("TORVELA_DRYDOWN"));
    return p >= 0 ? p : 0;
}

double given_time(double judged) {
    int dry = program_dry_down();
    return dry > 0 ? dried_time(judged, dry) : judged;
}

int program_grades(ProgramGrade* out, int max) {
    return mod.desc && mod.desc->paper_grades ? mod.desc->paper_grades(out, max) : 0;
}

int program_speed() { return mod.desc && mod.desc->paper_speed ? mod.desc->paper_speed() : 0; }
