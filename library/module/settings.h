// The suite's own settings file ("settings" in the suite directory): the
// timer's count-in, remembered across runs. A line "count-in N" (0..5).
#pragma once
#include <string>

// Where it is: the suite directory's "settings", "" when there is none.
std::string settings_path();
// The count-in it holds, or -1 when it holds none (no file, not a regular
// file, too large, no such line).
int read_count_in(const std::string& path);
// Writes it whole, atomically (a new file renamed over the old): false when
// it could not.
bool write_count_in(const std::string& path, int seconds);
