// The record file dialogs of the printing modules: the file name entry, the
// duplicate-record menu and the save that asks it.
#pragma once

struct WINDOW;

// What a dialog key of the caller's own did (see file_dialog).
enum { DIALOG_KEY_NONE = -1, DIALOG_KEY_AGAIN = 0, DIALOG_KEY_DONE = 1 };

// The file dialog (reading with the identifier field, saving without). Clears
// the buffers, runs the entry until it ends with F2 or the required fields are
// filled (error 6 / 7 through show_error otherwise), closes the path with a
// backslash, and returns the key that ended the entry (F2 = abandoned).
// wnd_entry, when not null, holds the dialog window while it is open.
// own_key, when not null, sees every other key that ends an entry first:
// DIALOG_KEY_AGAIN runs the entry again (from entry_start, see entry.h),
// DIALOG_KEY_DONE closes the dialog without the checks, DIALOG_KEY_NONE
// leaves the key to the dialog.
int file_dialog(bool reading, char* path_name, char* file_name, char* ret_neg_iden, const char* msk_path_name,
                const char* msk_file_name, const char* msk_id, bool mono, void (*show_error)(int),
                WINDOW** wnd_entry, int (*own_key)(int key, WINDOW* wnd, bool reading) = nullptr);
// path + file + ext into out (REC_TOTAL_SIZE bytes).
void total_name(char* out, const char* path_name, const char* file_name, const char* ext);

// Saves rec (identifier id) into the file (save_record_file_with): replaces
// the first record with the same identifier in place when the user chooses so
// in the duplicate menu, else appends; a new file gets the record as its only one. Returns 0, or 4
// when the file can be neither opened nor created, is no plain file, stays
// locked by another instance, or a write failed.
int save_record_file(const char* total_file_name, const char* id, const unsigned char* rec, int recsize,
                     bool mono);

// Writes a text field of a record at the window's text cursor, up to n
// characters or its NUL. A line feed (which would move on to the next form
// row, or scroll the window) shows as a blank: records may come from
// anywhere.
void show_text(WINDOW* wnd, const char* s, int n);

// The duplicate-record menu: 1 when the user chose to replace the record.
int duplicate_menu(bool mono);
