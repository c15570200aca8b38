// The numbered error window of the printing modules: nine messages, each with
// its help topic in "bwerr.hlp".
#pragma once

// Shows module error n (1..9) at row 17 with a shadow until Enter, then loads
// ownhelp (the module's own help file) again. Other numbers show nothing.
// Error 2 (printer not ready) also closes with F2, which gives up the report:
// a printer that never becomes ready must not hold the user and the record.
// Returns the key that closed the window (0 when none was shown).
// A detail (the system's reason) is shown on a second line.
int module_error(int n, const char* ownhelp, bool mono, const char* detail = nullptr);
