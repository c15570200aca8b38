// NEGAEXP's filter pack: its window, its entry dialog and the time it moves.
#pragma once

#include "state.h"

namespace negaexp {

// The filter pack window at start-up (with its shadow), its shadow removed at
// the exit, hidden and shown again by F4.
void open_filter_window();
void close_filter_window();
void show_filter_window(bool show);
// old_filter's three values into the filter pack window.
void show_pack();
// True when any value of the pack is not 0.
bool any_filter(const FILTER& f);
// Enter on Filter Pack: the dialog of three values 0..199.
void entry_filter();
// Moves data.time from old_filter to new_filter by the filter factors,
// yellow, magenta, cyan. 1 when error 9 was shown and nothing changed.
int cn_filter();
// new_filter becomes the pack of the record: the time moves to it (when
// there is a time and a pack before it) and the windows follow. False when
// error 9 refused it and nothing changed.
bool take_new_pack();

}  // namespace negaexp
