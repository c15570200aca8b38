// The status line of a module's main screen: where a save or a report went.
#pragma once

// Shows text on the main window's last row, which is free in every module's
// main screen; it stays until module_status_clear (the main loop's next key).
void module_status(const char* text);
void module_status_clear();
