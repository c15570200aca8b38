// SLIDEXP's filter pack: its window, its entry dialog and the time it moves.
#pragma once

namespace slidexp {

// The filter pack window at start-up (with its shadow), its shadow removed at
// the exit, hidden and shown again by F4.
void open_filter_window();
void close_filter_window();
void show_filter_window(bool show);
// old_filter's six values into the filter pack window.
void show_pack();
// Enter on Filter Pack: the dialog of six values.
void entry_filter();
// Moves data.time from old_filter to new_filter by the filter factors.
// 1 when error 9 was shown and nothing changed.
int cs_filter();

}  // namespace slidexp
