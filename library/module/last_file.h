// What F4 LAST and F4 NEXT recall, kept across runs: one line per module in
// the suite directory's file "lastfile.txt" (module, path, file name and the
// identifier of the last save, separated by tabs).
#pragma once

// Reads this module's line into last_path, last_file and last_id; a missing,
// foreign or damaged file leaves them empty.
void load_last(const char* module);
// Writes this module's line, the other modules' lines kept: a temporary file
// beside it, then renamed over it, so the file is always whole.
void keep_last(const char* module);
