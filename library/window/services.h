// Module services shared by the programs: shadows, the printer test, the date
// text, and the cores of the numbered error window and the function-key boxes
// that each program's own copy calls.
#pragma once

#include "port/backend.h"

struct WINDOW;

// 1 when the printer status byte is exactly 0x90.
int printer_status();
void printer_write(const char* bytes, int n);
// Ends the print job and tells where it went or why it failed.
PrintOutcome printer_done();
// printf-style, untranslated bytes to the printer.
void printer_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Today as "08 APR 1993" (11 characters and a NUL) into out[12].
void date_text(char* out);

// The numbered error window: message centred on a 68-column line of a
// 70-column window at (5, row); colours by the monochrome rule; waits for
// waitkey, or for give_up_key when that is not 0. With shadow it has a shadow.
// With errhelp non-null the help file is switched to errhelp with topic
// selected at (1, 1) and back to ownhelp afterwards. Returns the key that
// closed it, which last_error_key() then also answers. A detail (the reason
// the system gave) goes on a second line, centred and cut to the line.
int error_window(const char* msg, const char* topic, int row, bool shadow, int waitkey, const char* errhelp,
                 const char* ownhelp, bool mono, int give_up_key = 0, const char* detail = nullptr);
// The key that closed the most recent error window (0 before the first).
int last_error_key();

// One function-key box: 3 x 10 at column col, row 23 (pulled to 22), double
// frame, title " Fk ", label written with "%s"; colours by the monochrome rule.
WINDOW* fkey_box(int col, int key, const char* label, bool mono);
