// Exposure in stops: the arithmetic of test strips, stop steps, dodging and
// burning. A stop doubles (or halves) the time.
#pragma once

// The increments a strip and the stop steps can use, finest first.
constexpr int STOP_INCREMENTS = 5;
constexpr int DEFAULT_INCREMENT = 2;  // 1/3 stop
struct StopIncrement {
    int num, den;      // the increment is num/den of a stop
    const char* name;  // "1/3"
};
extern const StopIncrement stop_increments[STOP_INCREMENTS];

// A time rounded to two decimals, as every time the suite shows: halves up.
double round_time(double t);
// t moved by `stops` (negative: shorter), rounded.
double stop_step(double t, double stops);
// The offset of k increments (k = -3..3) of increment `inc` as a stop
// fraction: "0", "+1/3", "-2/3", "-1 1/2", "+3". out holds 16 characters.
void stop_label(int k, int inc, char out[16]);

constexpr int STRIP_STEPS = 7;
// The seven steps of a strip centred on t: each step's total time (rounded)
// and the time to give it when one more strip is uncovered each time (its
// total less the previous step's; the first step's own total).
void strip_steps(double t, int inc, double totals[STRIP_STEPS], double increments[STRIP_STEPS]);

// Seconds added to t by burning `stops` more, t x (2^s - 1), and held back
// by dodging `stops`, t x (1 - 2^-s); both rounded.
double burn_time(double t, double stops);
double dodge_time(double t, double stops);
