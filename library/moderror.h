// The numbered error window of the printing modules: nine messages, each with
// its help topic in "bwerr.hlp".
#pragma once

// Shows module error n (1..9) at row 17 with a shadow until Enter, then loads
// ownhelp (the module's own help file) again. Other numbers show nothing.
void module_error(int n, const char* ownhelp, bool mono);
