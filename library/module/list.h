// The pick list of a record file (F3 LIST in the read dialog).
#pragma once

struct ModuleDesc;

// The list window: frame corner, size, and the lines shown at a time.
constexpr int LIST_X = 0, LIST_Y = 1, LIST_H = 20, LIST_W = 78;
constexpr int LIST_ROWS = LIST_H - 2;
constexpr int LIST_LINE = LIST_W - 2;  // characters of one line

// One list line of a record: identifier, date, time, lens opening, then the
// module's listed columns; at most LIST_LINE characters, NUL-ended.
void list_line(const ModuleDesc& desc, const unsigned char* rec, char out[LIST_LINE + 1]);

// The pick list of a record file, of any length: its pages are read as they
// are shown and the type-ahead searches the whole file. 0 with *index set when a record was chosen
// with Enter, -1 when the list was left with Esc or F2, or the error to show:
// 4 the file cannot be opened, 5 it holds no whole record.
int record_list(const ModuleDesc& desc, const char* total_file_name, long* index);
