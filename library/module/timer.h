// F8, the timer window.
#pragma once
#include "module/program_sequence.h"

// F8: the timer window for data.time; in the strip window, the strip's
// increments (steps of them, shortest step first) timed one after another.
void timer_window();
void strip_timer(const double* increments, int steps);

// The timer's countdown as a print program's exposer (F8 in the program window).
Exposer timer_exposer();
