// The core's services to the command handlers and the modules: messages,
// errors, the function-key boxes, and the time of the main form.
#pragma once

// A one-line message window until the next key, which it takes.
void module_message(const char* text);
// The numbered error window with the module's own help file.
void tvl_error(int error_number);
// The same with the reason the system gave on a second line (none when null).
void tvl_error_why(int error_number, const char* reason);
// Function-key boxes: 0 delete, 1 create and show (label), 2 hide, 3 show.
void function_key(int istate, int ikey, const char* cname);
// Hides (istate 2) or shows (3) the boxes from F2 (with_f2) or F3 to F6.
void dialog_keys(int istate, bool with_f2);

// The time of every lens opening into the times window and table_time.
void module_times();
// Moves data.time from data.mag to mag_new on the main form. 0: moved (or no
// time to move); 1: refused, error 9 shown, nothing changed.
int module_move_mag();
// Takes time, moved by a new filter pack, as data.time on the main form. 0:
// taken; 1: off the time scale, error 9 shown, nothing changed.
int module_take_time(double time);
