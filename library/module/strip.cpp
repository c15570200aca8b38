// Printing in stops: the test-strip window (F7) with dodge and burn times,
// and the stop steps of "+" and "-" on the main screen.
#include "module/strip.h"

#include <cstdio>

#include "darkroom/print_program.h"
#include "darkroom/stops.h"
#include "module/form.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/program_window.h"
#include "module/services.h"
#include "module/timer.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

static testprint& rec() { return *mod.desc->record; }

static bool usable_time(double t) { return t >= 2.0 && t <= 500.0; }

// The new time on the form and, once a lens opening is known, in the times
// window: as the time dialog leaves them.
static void take_time(double t) {
    rec().time = t;
    rewrite_number(mod.wnd_main, ROW_TIME, t);
    if (mod.fs_entered) module_times();
}

void stop_key(int direction) {
    if (rec().time == 0) return;
    const StopIncrement& s = stop_increments[mod.increment];
    double t = stop_step(rec().time, direction * static_cast<double>(s.num) / s.den);
    if (!usable_time(t)) {
        tvl_error(1);
        return;
    }
    take_time(t);
}

// ---- the strip window -----------------------------------------------------

constexpr int STRIP_X = 10, STRIP_Y = 3, STRIP_H = 15, STRIP_W = 46;
constexpr int FIRST_STEP_ROW = 3;  // inside row of the first step

static void paint_strip(WINDOW* wnd) {
    const StopIncrement& s = stop_increments[mod.increment];
    double totals[STRIP_STEPS], increments[STRIP_STEPS];
    strip_steps(rec().time, mod.increment, totals, increments);
    clear_window(wnd);
    wcursor(wnd, 0, 0);
    wprintf(wnd, " Steps of %s stop", s.name);
    if (mod.fs_entered) wprintf(wnd, ", times at %s", stop[rec().fs >= 0 && rec().fs < 8 ? rec().fs : 0]);
    wcursor(wnd, 0, 2);
    wprintf(wnd, "  Stop        Total     Expose");
    for (int k = 0; k < STRIP_STEPS; ++k) {
        char label[16];
        stop_label(k - 3, mod.increment, label);
        wcursor(wnd, 0, FIRST_STEP_ROW + k);
        wprintf(wnd, "  %-7s %9.2f  %9.2f", label, totals[k], increments[k]);
    }
    double t = rec().time;
    wcursor(wnd, 0, FIRST_STEP_ROW + STRIP_STEPS + 1);
    wprintf(wnd, " Burn   +1/3 %6.2f  +1/2 %6.2f  +1 %6.2f", burn_time(t, 1.0 / 3), burn_time(t, 0.5),
            burn_time(t, 1.0));
    wcursor(wnd, 0, FIRST_STEP_ROW + STRIP_STEPS + 2);
    wprintf(wnd, " Dodge  -1/3 %6.2f  -1/2 %6.2f", dodge_time(t, 1.0 / 3), dodge_time(t, 0.5));
}

static void mark_step(WINDOW* wnd, int step, int attr) {
    wnd->_sp = FIRST_STEP_ROW + step + 1;  // frame row of the step
    acline(wnd, attr);
}

// Runs the window until a step is taken (its total) or it is left (0).
static double run_strip(WINDOW* wnd) {
    int step = 3;
    for (;;) {
        mark_step(wnd, step, wnd->wcolor[ACCENT]);
        set_help("strip   ", 1, 1);
        int key = get_char();
        mark_step(wnd, step, wnd->wcolor[NORMAL]);
        if (key == ESC || key == F2) return 0;
        if (key == UP) step = step > 0 ? step - 1 : STRIP_STEPS - 1;
        if (key == DOWN) step = step < STRIP_STEPS - 1 ? step + 1 : 0;
        if ((key == LEFT && mod.increment > 0) || (key == RIGHT && mod.increment < STOP_INCREMENTS - 1)) {
            mod.increment += key == LEFT ? -1 : 1;
            paint_strip(wnd);
        }
        if (key == F8) {
            double totals[STRIP_STEPS], increments[STRIP_STEPS];
            strip_steps(rec().time, mod.increment, totals, increments);
            strip_timer(increments, STRIP_STEPS);
        }
        if (key == 'p' || key == 'P')
            program_from_strip((step - 3) * increment_twelfths(mod.increment), timer_exposer());
        if (key == ENTER) {
            double totals[STRIP_STEPS], increments[STRIP_STEPS];
            strip_steps(rec().time, mod.increment, totals, increments);
            if (usable_time(totals[step])) return totals[step];
            tvl_error(1);  // as the time dialog refuses it; another step may do
        }
    }
}

void strip_window() {
    if (rec().time == 0) {
        module_message("Enter the exposure time first");
        return;
    }
    dialog_keys(2, true);
    WINDOW* wnd = make_dialog(STRIP_X, STRIP_Y, STRIP_H, STRIP_W, " Test Strip ", module_mono());
    mod.wnd_entry = wnd;
    double t = 0;
    if (wnd) {
        paint_strip(wnd);
        int* sha = show_dialog(wnd);
        t = run_strip(wnd);
        close_dialog(wnd, sha);
    }
    mod.wnd_entry = nullptr;
    dialog_keys(3, true);
    if (t != 0) take_time(t);
}
