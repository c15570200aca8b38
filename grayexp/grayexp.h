// GRAYEXP, the black-and-white enlarger exposure calculator: the printing
// module core with the paper selection as its seventh entry.
#pragma once

struct ModuleDesc;

namespace grayexp {
// What the core needs of this module.
extern const ModuleDesc desc;
// The program: start-up, the command loop until F2, then the launcher.
int main();
}  // namespace grayexp
