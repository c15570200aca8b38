// The print program window: the base exposure and the burn and dodge steps
// with their stops, seconds and names, edited by keys on its bottom line and
// timed in turn with F8.
#pragma once

struct Exposer;

// F8 in the timer window: the program window.
void program_window(const Exposer& ex);
// P in the strip window: the marked step (signed twelfths of a stop from the
// strip's centre) added as a burn (above) or a dodge (below), then the window.
void program_from_strip(int signed_twelfths, const Exposer& ex);
