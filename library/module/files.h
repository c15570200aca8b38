// F5 and F6: a record read from and saved to its file.
#pragma once

void read_file();
void save_file();
// Blanks over a value of the main form and leaves the cursor there for the new one.
void clear_value(int row, int blanks);
