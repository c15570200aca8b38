// F7, the test-strip window, and the stop keys of the main screen.
#pragma once

// F7: the test-strip window; "+" and "-": the time one increment longer (+1)
// or shorter (-1).
void strip_window();
void stop_key(int direction);
