// SLIDEXP, the colour slide exposure calculator: the printing module core
// with the filter pack as its seventh entry.
#pragma once

struct ModuleDesc;

namespace slidexp {
// What the core needs of this module.
extern const ModuleDesc desc;
// The program: start-up, the command loop until F2, then the launcher.
int main();
}  // namespace slidexp
