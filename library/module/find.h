// The keys of the file dialogs that find records again: F3 LIST (the pick
// list, reading only) and F4 LAST (the path and file name of the last read or
// save of this run).
#pragma once

struct WINDOW;

// The F3 LIST (reading only) and F4 LAST boxes of a file dialog, over the
// hidden F3 and F4 boxes: shown (true) or removed (false). Showing them also
// forgets the previous pick.
void find_keys(bool show, bool reading);
// The file dialogs' own keys, file_dialog's own_key: F3 opens the list, F4
// recalls the last file.
int find_dialog_key(int key, WINDOW* wnd, bool reading);
// The record chosen in the list of the dialog just closed, -1 when none.
extern long list_pick;

// After a successful read or save: its path and file name are what F4 recalls.
void remember_file();
// What F4 recalls: path as the path field holds it, and file name; empty
// before the first read or save (of this run or an earlier one). last_id:
// the identifier of the last save, which F4 NEXT counts on from.
extern char last_path[31];
extern char last_file[9];
extern char last_id[30];
