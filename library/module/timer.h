// F8, the timer window.
#pragma once

// F8: the timer window for data.time; in the strip window, the strip's
// increments (steps of them, shortest step first) timed one after another.
void timer_window();
void strip_timer(const double* increments, int steps);
