// The enlarger as the printing modules see it: the lamp and safelight
// channels, their settings (lamp lag, count-in, footswitch key), focusing.
#pragma once

// The settings and what the lamp can do; written by enlarger_start and by the
// timer window's count-in key, read by the timers and the focus dialog.
struct Enlarger {
    bool lamp = false;       // a working lamp output
    char why[160] = {};      // why the setting cannot be used, or what it costs; "" none
    bool safelight = false;  // a working safelight output
    bool colour = false;     // a colour module: the safelight goes off while the lamp is on
    long long lag_ms = 0;    // TORVELA_LAMP_LAG: added to every exposure
    int count_in = 0;        // seconds of count-in before an exposure, 0..5
    int pedal = 0;           // TORVELA_PEDAL's key code, 0 none
};
extern Enlarger enlarger;

constexpr int MAX_COUNT_IN = 5;
constexpr long long FOCUS_MS = 3 * 60 * 1000;  // focusing switches itself off after this

// At module start: the channels opened, the lamp off, the safelight on.
void enlarger_start(bool colour);
// The lamp on for ms (planned off), the safelight off first in colour work.
void lamp_exposure(long long ms);
// The lamp off now, the safelight back on.
void lamp_stop();
// F10: the lamp on for focusing until F10 (or Esc, F2, Enter, Space) or the
// time runs out; a line on the screen says so. Without a lamp: the bell.
void focus_lamp();
// A key code named by a setting: one character ("b") or F1..F10; 0 if none.
int key_of_name(const char* name);
// Milliseconds 0..10000 from a setting; 0 when unset or not a number.
long long lag_of_setting(const char* text);
