// The exposure scales shared by the printing modules and the arithmetic on
// them: locating a value on a scale, reading a time back, the time for every
// lens opening, and moving a time by a number of scale steps.
#pragma once

struct WINDOW;

constexpr int BWET_N = 112, BWFS_N = 8, BWMAG_N = 56, BWSPEED_N = 37;
extern const float bwet[BWET_N];        // times in seconds, increasing
extern const float bwfs[BWFS_N];        // lens opening offsets on the time scale
extern const float bwmag[BWMAG_N];      // magnifications, increasing
extern const float bwspeed[BWSPEED_N];  // paper speeds, decreasing
constexpr double SCALE_RATIO = 2.54;    // time positions per magnification or speed position

// Increasing rule: smallest i >= 1 (i <= last) with s[i] >= v, j = i - 1.
// False when v lies off the scale (below s[0] or above s[last]).
bool locate_up(const float* s, int last, double v, float* pos);
// Strict rule of the per-opening table: smallest i with s[i] > v.
bool locate_strict(const float* s, int n, double v, float* pos);
// Decreasing rule of the paper speed scale.
bool locate_down(const float* s, int n, double v, float* pos);
// Reads a time back from a position (0 <= pos <= n - 1).
double read_back(const float* s, int n, float pos);

// The time of every lens opening from time at opening fs: written at column 9
// of rows 0..7 of wnd ("%6.2f", blank when off the scale) and into table_time.
// A time off the scale (or not finite, or fs outside 0..7) leaves all eight blank.
void opening_times(WINDOW* wnd, float table_time[8], double time, int fs);

// Moves time by SCALE_RATIO x (new position - old position) on the magnification
// scale (the magnification rule). Returns 0 and writes *time when moved, or when
// *time is 0 (nothing moved); 1 when the result is unusable (the caller shows error 9).
int move_time_by_mag(double* time, double mag_old, double mag_new);
// The same on the paper speed scale.
int move_time_by_speed(double* time, double speed_old, double speed_new);
