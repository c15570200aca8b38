// SLIDEXP's own state: its record and the filter pack. The state every
// printing module has lives in the core (`mod`).
#pragma once

#include "module/module.h"

struct WINDOW;

namespace slidexp {

// One slide and its test print: the common fields only; the pack is apart.
struct csdata : testprint {};

// A colour filter pack, whole numbers 0..99 (0 = no filter of that colour).
struct FILTER {
    float yel, cya, mag, red, gre, blu;
};

constexpr int COS_RECORD = 100;  // 76 bytes of csdata, 24 of FILTER

extern csdata data;  // the current slide: written by every dialog and F5
extern FILTER
    old_filter;  // the pack data.time holds for: shown, saved, printed; written by the filter dialog and F5
extern FILTER new_filter;  // the pack just entered while the time moves to it
extern char yel[3], cya[3], mag[3], red[3], gre[3], blu[3];  // the filter dialog's entry buffers
extern const char msk_filter[3];                             // "__": two digits
extern WINDOW* wnd_filter;                                   // the filter pack window of the main screen

// Start-up: the record and both packs emptied.
void clear_state();

}  // namespace slidexp
