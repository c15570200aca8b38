// Stop arithmetic: one stop is a factor of two in time.
#include "darkroom/stops.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const StopIncrement stop_increments[STOP_INCREMENTS] = {
    {1, 6, "1/6"}, {1, 4, "1/4"}, {1, 3, "1/3"}, {1, 2, "1/2"}, {1, 1, "1"},
};

// Half up on the decimal value: 1.005 is held in binary as 1.00499999...,
// so the hundredths are nudged by far less than any time the suite can
// show before they are rounded.
double round_time(double t) {
    double h = t * 100.0;
    double nudge = 1e-9 * (std::fabs(h) > 1.0 ? std::fabs(h) : 1.0);
    return (h < 0 ? -std::floor(-h + 0.5 + nudge) : std::floor(h + 0.5 + nudge)) / 100.0;
}

double stop_step(double t, double stops) { return round_time(t * std::exp2(stops)); }

static int gcd(int a, int b) {
    while (b != 0) {
        int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

void stop_label(int k, int inc, char out[16]) {
    if (inc < 0 || inc >= STOP_INCREMENTS || k < -3 || k > 3 || k == 0) {
        (void)std::snprintf(out, 16, "0");
        return;
    }
    const StopIncrement& s = stop_increments[inc];
    int n = std::abs(k) * s.num, whole = n / s.den, rest = n % s.den;
    int g = rest ? gcd(rest, s.den) : 1;
    char sign = k < 0 ? '-' : '+';
    // The compiler cannot see that the parts are single digits; a wide
    // scratch buffer keeps the bound explicit.
    char wide[48];
    if (rest == 0)
        (void)std::snprintf(wide, sizeof wide, "%c%d", sign, whole);
    else if (whole == 0)
        (void)std::snprintf(wide, sizeof wide, "%c%d/%d", sign, rest / g, s.den / g);
    else
        (void)std::snprintf(wide, sizeof wide, "%c%d %d/%d", sign, whole, rest / g, s.den / g);
    std::strncpy(out, wide, 15);
    out[15] = '\0';
}

void strip_steps(double t, int inc, double totals[STRIP_STEPS], double increments[STRIP_STEPS]) {
    const StopIncrement& s = stop_increments[inc >= 0 && inc < STOP_INCREMENTS ? inc : DEFAULT_INCREMENT];
    for (int k = 0; k < STRIP_STEPS; ++k) {
        totals[k] = stop_step(t, static_cast<double>((k - 3) * s.num) / s.den);
        increments[k] = round_time(k == 0 ? totals[0] : totals[k] - totals[k - 1]);
    }
}

double burn_time(double t, double stops) { return round_time(t * (std::exp2(stops) - 1.0)); }

double dodge_time(double t, double stops) { return round_time(t * (1.0 - std::exp2(-stops))); }
