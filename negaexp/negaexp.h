// NEGAEXP, the colour negative exposure calculator: the printing module core
// with a yellow, magenta and cyan filter pack as its seventh entry and F9 to
// correct a colour cast.
#pragma once

struct ModuleDesc;

namespace negaexp {
// What the core needs of this module.
extern const ModuleDesc desc;
// The program: start-up, the command loop until F2, then the launcher.
int main();
}  // namespace negaexp
