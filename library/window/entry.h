// Data-entry templates: masked, typed fields edited in a window.
#pragma once

#include "window/field.h"

// Ins switches it: typed characters push the rest of the field right
// instead of replacing it. Kept across fields and dialogs; read_field.
extern int insert_mode;
// The field the next data_entry starts on when it is one of that window's
// (null: the first); data_entry clears it. entry_field: the field the last
// data_entry ended on, so that a dialog can offer it again after a key of
// its own.
extern FIELD* entry_start;
extern FIELD* entry_field;
// Days of each month for validate_date, which sets February for the year
// it checks.
extern int days[12];

FIELD* establish_field(WINDOW* wnd, int col, int row, const char* mask, char* buffer, int type);
void field_window(FIELD* fld, const char* name, int x, int y);
void wprompt(WINDOW* wnd, int x, int y, const char* text);
void field_tally(WINDOW* wnd);
void clear_template(WINDOW* wnd);
void init_template(WINDOW* wnd);
int data_entry(WINDOW* wnd, int del, int enter);
int spaces(const char* text);

// Internal operations, exposed for tests.
int read_field(WINDOW* wnd, FIELD* fld, int del);
int endstroke(int c);
void right_justify(char* s);
void right_justify_zero_fill(char* s);
int validate_date(char* s);
