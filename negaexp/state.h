// NEGAEXP's own state: its record and the filter pack of a subtractive colour
// head. The state every printing module has lives in the core (`mod`).
#pragma once

#include "module/module.h"

struct WINDOW;

namespace negaexp {

// One colour negative and its test print: the common fields only; the pack is apart.
struct cndata : testprint {};

// A yellow, magenta and cyan filter pack, whole numbers 0..199 (0 = none).
struct FILTER {
    float yel, mag, cya;
};

constexpr int CNG_RECORD = 88;  // 76 bytes of cndata, 12 of FILTER
constexpr int FILTER_MAX = 199;

extern cndata data;  // the current negative: written by every dialog and F5
extern FILTER
    old_filter;  // the pack data.time holds for: shown, saved, printed; written by the filter dialog, F9 and F5
extern FILTER new_filter;            // the pack just entered or computed while the time moves to it
extern char yel[4], mag[4], cya[4];  // the filter dialog's entry buffers
extern const char msk_filter[4];     // "___": three digits
extern WINDOW* wnd_filter;           // the filter pack window of the main screen

// Start-up: the record and both packs emptied.
void clear_state();

}  // namespace negaexp
