// The exposure scales shared by the printing modules and the arithmetic on
// them: locating a value on a scale, reading a time back, the time for every
// lens opening, and moving a time by a number of scale steps.
//
// A scale position is a real number: its integer part indexes the scale, its
// fraction interpolates linearly towards the next entry. Positions and
// per-opening times are single precision, rounded whenever they are stored.
#pragma once

constexpr int BWET_N = 112, BWFS_N = 8, BWMAG_N = 56, BWSPEED_N = 37;
extern const float bwet[BWET_N];        // times in seconds, increasing
extern const float bwfs[BWFS_N];        // lens opening offsets on the time scale
extern const float bwmag[BWMAG_N];      // magnifications, increasing
extern const float bwspeed[BWSPEED_N];  // paper speeds, decreasing
constexpr double SCALE_RATIO = 2.54;    // time positions per magnification or speed position
constexpr int TIME_MOVE_LAST = 110;     // a moved time must stay within positions 0..110

// Increasing rule: smallest i >= 1 (i <= last) with s[i] >= v, j = i - 1.
// False when v lies off the scale (below s[0], above s[last], not finite).
bool locate_up(const float* s, int last, double v, float* pos);
// Strict rule of the per-opening table: smallest i < n with s[i] > v.
// False when v is below s[0], at or above s[n-1], or not finite.
bool locate_strict(const float* s, int n, double v, float* pos);
// Decreasing rule of the paper speed scale: smallest i >= 1 with s[i] <= v.
// False when v is above s[0], below s[n-1], or not finite.
bool locate_down(const float* s, int n, double v, float* pos);
// Reads a value back from a position 0 <= pos <= n - 1 (pos n - 1 gives s[n-1]).
// Positions outside are pulled to the nearest end; callers check them first.
double read_back(const float* s, int n, float pos);

// The time of each lens opening 0..7 from time at opening fs; 0 where the
// opening's time falls off the time scale. False (and all eight 0) when the
// time itself is off the scale or fs is outside 0..7.
bool opening_table(double time, int fs, float table[8]);

// Moves *time by SCALE_RATIO x (new position - old position) on the
// magnification scale. 0: *time moved (or *time is 0, nothing to move);
// 1: the result is unusable and *time is unchanged (the caller shows error 9):
// a magnification off its scale, a time above position 110, or a moved
// position outside 0..110.
int move_time_by_mag(double* time, double mag_old, double mag_new);
// The same on the (decreasing) paper speed scale.
int move_time_by_speed(double* time, double speed_old, double speed_new);
