// The darkroom timer (F8): a countdown of the exposure time in digits five
// rows high, a bell each second and three at the end; and the same countdown
// stepping through a test strip (F8 in the strip window).
#include "module/timer.h"

#include <cmath>
#include <cstdio>

#include "module/digits.h"
#include "module/logbook.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/program_paper.h"
#include "module/program_window.h"
#include "module/services.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace {

constexpr int TIMER_X = 10, TIMER_Y = 5, TIMER_H = 13, TIMER_W = 46;
constexpr int INSIDE_W = TIMER_W - 2;
constexpr int DIGITS_ROW = 2, STATUS_ROW = 8, KEYS_ROW = 10;
constexpr int TICK_MS = 1000;
constexpr int WAKE_MS = 100;  // the display's tenths
constexpr int SPACE = ' ';

void bell() { con_putc(7); }

// Milliseconds of a time in seconds, to the hundredth the suite shows.
long long to_ms(double seconds) { return std::llround(seconds * 1000.0); }

void line(WINDOW* wnd, int row, const char* text) {
    wcursor(wnd, 0, row);
    wprintf(wnd, "%-*.*s", INSIDE_W, INSIDE_W, text);
}

// The time left, in tenths rounded up: 10.0 at the start, 0.0 only at the end.
void show_left(WINDOW* wnd, long long left_ms) {
    long long tenths = (left_ms + 99) / 100;
    char text[24];
    (void)std::snprintf(text, sizeof text, "%lld.%lld", tenths / 10, tenths % 10);
    // Right-aligned in the room of "000.0", so the point stays in place.
    int width = big_width("000.0");
    int x = (INSIDE_W - width) / 2;
    for (int row = 0; row < BIG_ROWS; ++row) {
        wcursor(wnd, x, DIGITS_ROW + row);
        wprintf(wnd, "%*s", width, "");
    }
    draw_big(wnd, x + width - big_width(text), DIGITS_ROW, text);
}

enum Outcome { ENDED, LEFT_EARLY };

// Counts ms down from a standing start; Space pauses and resumes, Esc or F2
// leave. Whole seconds since the start ring the bell, the end three times.
// Blocks in get_char while paused, so a stopped timer costs nothing.
Outcome countdown(WINDOW* wnd, long long ms) {
    long long left = ms, end_at = clock_ms() + ms, next_tick = 0;
    bool running = true;
    line(wnd, STATUS_ROW, " Running: Space pauses");
    for (;;) {
        int key;
        if (running) {
            left = end_at - clock_ms();
            if (left <= 0) {
                show_left(wnd, 0);
                bell();
                bell();
                bell();
                return ENDED;
            }
            long long elapsed = ms - left;
            if (elapsed >= next_tick) {
                bell();
                next_tick = (elapsed / TICK_MS + 1) * TICK_MS;  // a late wake rings once
            }
            show_left(wnd, left);
            long long wake = left % WAKE_MS ? left % WAKE_MS : WAKE_MS;
            if (next_tick - elapsed < wake) wake = next_tick - elapsed;
            key = get_char_within(static_cast<int>(wake));
        } else {
            key = get_char();
        }
        if (key == ESC || key == F2) return LEFT_EARLY;
        if (key != SPACE) continue;
        running = !running;
        if (running) end_at = clock_ms() + left;
        line(wnd, STATUS_ROW, running ? " Running: Space pauses" : " Paused: Space goes on");
    }
}

WINDOW* open_timer(const char* title, int** sha) {
    WINDOW* wnd = make_dialog(TIMER_X, TIMER_Y, TIMER_H, TIMER_W, title, module_mono());
    *sha = wnd ? show_dialog(wnd) : nullptr;
    return wnd;
}

}  // namespace

void timer_window() {
    testprint& d = *mod.desc->record;
    if (d.time == 0) {
        module_message("Enter the exposure time first");
        return;
    }
    dialog_keys(2, true);
    int* sha = nullptr;
    WINDOW* wnd = open_timer(" Timer ", &sha);
    WINDOW* outer = mod.wnd_entry;
    mod.wnd_entry = wnd;
    if (wnd) {
        char text[64];
        double t = given_time(d.time);  // the paper's dry-down taken off
        if (t != d.time)
            (void)std::snprintf(text, sizeof text, " Exposure %.2f s, dried %.2f s%s%s", d.time, t,
                                mod.fs_entered ? " at " : "", mod.fs_entered ? stop[d.fs & 7] : "");
        else if (mod.fs_entered)
            (void)std::snprintf(text, sizeof text, " Exposure %.2f seconds at %s", d.time,
                                stop[d.fs >= 0 && d.fs < 8 ? d.fs : 0]);
        else
            (void)std::snprintf(text, sizeof text, " Exposure %.2f seconds", d.time);
        line(wnd, 0, text);
        show_left(wnd, to_ms(t));
        line(wnd, STATUS_ROW, " Space or Enter starts the count");
        line(wnd, KEYS_ROW, " Space start, pause, go on   Esc or F2 close");
        for (;;) {
            set_help("timer   ", 1, 1);
            int key = get_char();
            if (key == ESC || key == F2) break;
            if (key == F8) {
                program_window(timer_exposer());  // the print program, timed from here
                continue;
            }
            if (key != SPACE && key != ENTER) continue;
            if (countdown(wnd, to_ms(t)) == LEFT_EARLY) break;
            log_exposure_ended();
            line(wnd, STATUS_ROW, " Ended. Space starts the time again");
        }
        close_dialog(wnd, sha);
    }
    mod.wnd_entry = outer;
    dialog_keys(3, true);
}

void strip_timer(const double* increments, int steps) {
    int* sha = nullptr;
    WINDOW* wnd = open_timer(" Strip Timer ", &sha);
    if (!wnd) return;
    WINDOW* outer = mod.wnd_entry;
    mod.wnd_entry = wnd;
    line(wnd, KEYS_ROW, " Space start, pause, go on   Esc, F2 end it");
    // The longest step's strip is uncovered first and takes every exposure
    // after it; the shortest step's strip is uncovered last.
    bool left = false;
    for (int n = 1; n <= steps && !left; ++n) {
        double t = increments[steps - n];
        char text[64];
        (void)std::snprintf(text, sizeof text, " Step %d of %d: %.2f seconds", n, steps, t);
        line(wnd, 0, text);
        show_left(wnd, to_ms(t));
        (void)std::snprintf(text, sizeof text, " Step %d of %d: uncover, then Space", n, steps);
        line(wnd, STATUS_ROW, text);
        int key;
        do {
            set_help("timer   ", 1, 1);
            key = get_char();
        } while (key != SPACE && key != ESC && key != F2);
        left = key != SPACE || countdown(wnd, to_ms(t)) == LEFT_EARLY;
    }
    if (!left) {
        log_strip_ended(increments, steps);
        line(wnd, STATUS_ROW, " The strip is exposed. Esc or F2 closes");
        int key;
        do key = get_char();
        while (key != ESC && key != F2 && key != ENTER && key != SPACE);
    }
    close_dialog(wnd, sha);
    mod.wnd_entry = outer;
}

Exposer timer_exposer() {
    return {
        [](const char* title, int** sha) {
            WINDOW* wnd = open_timer(title, sha);
            if (wnd) line(wnd, KEYS_ROW, " Space start, pause, go on   Esc, F2 end it");
            return wnd;
        },
        close_dialog,
        [](WINDOW* wnd, bool status, const char* text) { line(wnd, status ? STATUS_ROW : 0, text); },
        [](WINDOW* wnd, double seconds) { show_left(wnd, to_ms(seconds)); },
        [](WINDOW* wnd, double seconds) { return countdown(wnd, to_ms(seconds)) == ENDED; },
    };
}
