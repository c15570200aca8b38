// Finding records again: the pick list of a record file (F3 LIST in the read
// dialog), the path and file name of the last read or save of this run (F4
// LAST in both file dialogs), and the record export to CSV.
#pragma once
#include <cstdio>

struct WINDOW;
struct ModuleDesc;

// The list window: frame corner, size, and the lines shown at a time.
constexpr int LIST_X = 0, LIST_Y = 1, LIST_H = 20, LIST_W = 78;
constexpr int LIST_ROWS = LIST_H - 2;
constexpr int LIST_LINE = LIST_W - 2;  // characters of one line
// Records a list holds at most: the first ones of a larger file are listed.
constexpr long LIST_MAX = 200000;

// One list line of a record: identifier, date, time, lens opening, then the
// module's listed columns; at most LIST_LINE characters, NUL-ended.
void list_line(const ModuleDesc& desc, const unsigned char* rec, char out[LIST_LINE + 1]);

// The pick list of a record file. 0 with *index set when a record was chosen
// with Enter, -1 when the list was left with Esc or F2, or the error to show:
// 4 the file cannot be opened, 5 it holds no whole record.
int record_list(const ModuleDesc& desc, const char* total_file_name, long* index);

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
// before the first read or save.
extern char last_path[31];
extern char last_file[9];

// Code page 437 to UTF-8: the bytes of one character into out (4 at most),
// their number returned.
using Utf8Of = int (*)(unsigned char code, char* out);
// `PROGRAM --csv FILE`: the whole records of the file as CSV (RFC 4180,
// UTF-8, a header line, CRLF line ends) on out. A trailing piece is told on
// err; a file that cannot be read gives one line on err and status 1.
int records_csv(const ModuleDesc& desc, const char* path, Utf8Of utf8, FILE* out, FILE* err);
