// The print log of one negative in a window (F5 in the record list).
#pragma once

// The log rows of the negative ident of the data file total_file_name (its
// DOS name), newest first, over the list until Esc or F2.
void log_view(const char* total_file_name, const char* ident);
