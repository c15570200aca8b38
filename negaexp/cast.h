// F9, CAST: from "this print is too magenta" to the next filter pack.
#pragma once

#include "state.h"

namespace negaexp {

// The casts a print can have, in the order of the menu, and the amounts.
enum Cast { CAST_YELLOW = 1, CAST_MAGENTA, CAST_CYAN, CAST_RED, CAST_GREEN, CAST_BLUE };
extern const int cast_amounts[4];  // 5, 10, 20, 30

// The pack that corrects a print of `pack` with the cast `cast` by `amount`:
// the amount added to each dye of the cast (red: yellow and magenta; green:
// yellow and cyan; blue: magenta and cyan), then the neutral density taken
// out (the smallest value subtracted from all three). False when a value
// would pass 199.
bool cast_pack(const FILTER& pack, int cast, int amount, FILTER* out);

// F9 on the main screen: the two menus, then the new pack and time.
void correct_cast();

}  // namespace negaexp
