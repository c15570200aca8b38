// The darkroom timer (F8): a countdown of the exposure time in digits five
// rows high, a bell each second and three at the end; and the same countdown
// stepping through a test strip (F8 in the strip window).
#include "module/timer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "module/digits.h"
#include "module/enlarger.h"
#include "module/logbook.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/program_paper.h"
#include "module/program_window.h"
#include "module/services.h"
#include "module/settings.h"
#include "window/ibmpc.h"
#include "window/lamp.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace {

constexpr int TIMER_X = 10, TIMER_Y = 5, TIMER_H = 13, TIMER_W = 46;
constexpr int INSIDE_W = TIMER_W - 2;
constexpr int LAMP_ROW = 1, DIGITS_ROW = 2, STATUS_ROW = 8, SETTINGS_ROW = 9, KEYS_ROW = 10;
constexpr long long TICK_MS = 1000;
constexpr long long LAST_SECONDS = 3;
constexpr int WAKE_MS = 100;  // the display's tenths
constexpr int SPACE = ' ';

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

// What the lamp does: on with the count, or bells only.
void show_lamp(WINDOW* wnd) {
    const char* text = enlarger.lamp     ? " Enlarger lamp: on while the count runs"
                       : enlarger.why[0] ? " Enlarger control unusable: bells only"
                                         : "";
    line(wnd, LAMP_ROW, text);
}

// The setting's one line (why it cannot be used, or what a command costs)
// under the timer window while it is open; null when there is none.
WINDOW* open_lamp_note() {
    if (!enlarger.why[0]) return nullptr;
    WINDOW* note = make_dialog(1, 19, 3, 78, "", module_mono());
    if (!note) return nullptr;
    display_window(note);
    wprintf(note, " Enlarger control: %.70s", enlarger.why);
    return note;
}

void show_settings(WINDOW* wnd) {
    char text[64];
    (void)std::snprintf(text, sizeof text, " Count-in %d s (C changes)   F10 focus", enlarger.count_in);
    line(wnd, SETTINGS_ROW, text);
}

// The timer window's own keys before a count: the count-in and focusing.
void settings_key(WINDOW* wnd, int key) {
    if (key == 'c' || key == 'C') {
        enlarger.count_in = enlarger.count_in < MAX_COUNT_IN ? enlarger.count_in + 1 : 0;
        // The next program of the session starts with it too.
        char v[2] = {static_cast<char>('0' + enlarger.count_in), '\0'};
        (void)setenv("TORVELA_COUNT_IN", v, 1);
        // And the next run: a file that cannot be written leaves it for this session.
        (void)write_count_in(settings_path(), enlarger.count_in);
        show_settings(wnd);
    }
    if (key == F10) focus_lamp();
}

// ---- the grown timer on a larger terminal ----

// The timer window and its note while open: written by open_timer and
// close_timer, read by the present hook.
WINDOW* big_wnd = nullptr;
WINDOW* big_note = nullptr;

// At every present: the window's own text and digits, read from its cells,
// grown to the terminal, while nothing else lies on top of it.
void present_big() {
    WINDOW* top = verify_wnd(nullptr);
    if (!big_wnd || (top != big_wnd && top != big_note) || !verify_wnd(big_wnd)) {
        set_big_timer(nullptr);
        return;
    }
    BigTimer t{};
    (void)std::snprintf(t.title, sizeof t.title, "%s", big_wnd->_tl ? big_wnd->_tl : "");
    const int text_rows[BIG_TEXT_LINES] = {0, STATUS_ROW, SETTINGS_ROW, KEYS_ROW};
    for (int k = 0; k < BIG_TEXT_LINES; ++k)
        for (int x = 0; x < INSIDE_W; ++x) {
            int c = dget(big_wnd, x + 1, text_rows[k] + 1) & 0xFF;
            t.lines[k][x] = static_cast<char>(c >= ' ' && c < 127 ? c : ' ');
        }
    // The digits' room only, as show_left places it: its size stays the same
    // whatever the digits, and so does their scale.
    int width = big_width("000.0"), left = (INSIDE_W - width) / 2;
    for (int r = 0; r < BIG_PICTURE_ROWS; ++r)
        for (int x = 0; x < width; ++x)
            t.picture[r][x] =
                (dget(big_wnd, left + x + 1, DIGITS_ROW + r + 1) & 0xFF) == FULL_BLOCK ? '#' : ' ';
    set_big_timer(&t);
}

void grow_timer(WINDOW* wnd, WINDOW* note) {
    int cols = 0, rows = 0;
    screen_size(&cols, &rows);
    if (cols <= SCREEN_COLS && rows <= SCREEN_ROWS) return;
    big_wnd = wnd;
    big_note = note;
    set_present_hook(present_big);
}

void shrink_timer() {
    big_wnd = big_note = nullptr;
    set_present_hook(nullptr);
}

enum Outcome { ENDED, LEFT_EARLY, LAMP_LOST };

// The count that runs: written by countdown and by count_duty, which keeps
// its times inside every key wait (help or a mouse chord included).
struct Count {
    long long ms = 0;          // the exposure, lamp lag included
    long long end_at = 0;      // on clock_ms, while running
    long long next_tick = 0;   // the next bell, as time into the exposure
    long long count_in = 0;    // ms of count-in left before the exposure starts
    long long count_bell = 0;  // the next count-in bell, on clock_ms
    bool ended = false, lost = false;
    bool counted_in = false;  // a count-in ran: its zero sounds higher than its seconds
};
Count cnt;

long long start_exposure() {
    cnt.end_at = clock_ms() + cnt.ms;
    lamp_exposure(cnt.ms);
    return cnt.end_at;
}

// The bells and the end on time, and the lamp watched; answers its next time.
long long count_duty() {
    long long now = clock_ms();
    if (enlarger.lamp && !lamp_ok(LAMP_CHANNEL)) {
        cnt.lost = true;
        return -1;
    }
    if (cnt.count_in > 0) {
        if (now < cnt.count_bell) return cnt.count_bell;
        tick_sound(TICK_CLICK);
        cnt.count_in -= TICK_MS;
        cnt.count_bell += TICK_MS;
        if (cnt.count_in > 0) return cnt.count_bell;
        // The count-in's zero: the exposure starts on the bell's beat.
        cnt.next_tick = 0;
        cnt.counted_in = true;
        return cnt.count_bell;
    }
    if (cnt.count_in == 0 && cnt.end_at == 0) {
        start_exposure();
        cnt.count_in = -1;
    }
    long long left = cnt.end_at - now;
    if (left <= 0) {
        lamp_stop();
        tick_sound(TICK_END);
        cnt.ended = true;
        return -1;
    }
    long long elapsed = cnt.ms - left;
    if (elapsed >= cnt.next_tick) {
        // The last three seconds sound higher.
        bool zero = cnt.counted_in && elapsed < TICK_MS;
        tick_sound(zero || left <= LAST_SECONDS * TICK_MS ? TICK_HIGH : TICK_CLICK);
        cnt.next_tick = (elapsed / TICK_MS + 1) * TICK_MS;  // a late wake rings once
    }
    long long tick_at = cnt.end_at - cnt.ms + cnt.next_tick;
    return tick_at < cnt.end_at ? tick_at : cnt.end_at;
}

// Space during a count: a pause takes the time left at the key and the lamp
// off; going on plans the rest anew. Paused in the count-in, it starts again.
void pause_or_go_on(bool running, long long* left) {
    if (!running) {
        set_clock_duty(0, nullptr);
        lamp_stop();
        if (cnt.count_in < 0) *left = cnt.end_at - clock_ms();
        if (*left < 0) *left = 0;
    } else if (cnt.count_in < 0) {
        cnt.end_at = clock_ms() + *left;
        lamp_exposure(*left);
        set_clock_duty(clock_ms(), count_duty);
    } else {
        cnt.count_in = enlarger.count_in * TICK_MS;
        cnt.count_bell = clock_ms();
        set_clock_duty(clock_ms(), count_duty);
    }
}

// Counts ms down from a standing start (after the count-in); Space (or the
// footswitch) pauses and resumes, Esc or F2 leave, each switching the lamp off
// first. The time left at a pause is taken at the key.
Outcome countdown(WINDOW* wnd, long long ms) {
    cnt = Count{};
    cnt.ms = ms + enlarger.lag_ms;
    cnt.count_in = enlarger.count_in * TICK_MS;
    cnt.count_bell = clock_ms();
    if (cnt.count_in == 0) {
        cnt.count_in = -1;
        start_exposure();
    }
    long long left = cnt.ms;
    bool running = true;
    esc_at_once(true);
    set_clock_duty(clock_ms(), count_duty);
    line(wnd, STATUS_ROW, cnt.count_in > 0 ? " Count-in: Space pauses" : " Running: Space pauses");
    Outcome out = ENDED;
    for (;;) {
        int key;
        if (running) {
            if (enlarger.lamp && !lamp_ok(LAMP_CHANNEL)) cnt.lost = true;
            if (cnt.lost) {
                out = LAMP_LOST;
                break;
            }
            if (cnt.ended) {
                show_left(wnd, 0);
                break;
            }
            if (cnt.count_in < 0) {
                left = cnt.end_at - clock_ms();
                line(wnd, STATUS_ROW, " Running: Space pauses");
            }
            show_left(wnd, left > ms ? ms : left);
            long long wake = left % WAKE_MS ? left % WAKE_MS : WAKE_MS;
            key = get_char_within(static_cast<int>(wake));
        } else {
            key = get_char();
        }
        if (key == ESC || key == F2) {
            out = LEFT_EARLY;
            break;
        }
        if (key != SPACE && !(enlarger.pedal && key == enlarger.pedal)) continue;
        running = !running;
        pause_or_go_on(running, &left);
        line(wnd, STATUS_ROW, running ? " Running: Space pauses" : " Paused: Space goes on");
    }
    set_clock_duty(0, nullptr);
    esc_at_once(false);
    lamp_stop();
    if (out == LAMP_LOST) {
        enlarger.lamp = false;
        (void)std::snprintf(enlarger.why, sizeof enlarger.why, "the output was lost");
        show_lamp(wnd);
        module_message("Enlarger control was lost: the exposure is incomplete");
    }
    return out;
}

WINDOW* open_timer(const char* title, int** sha) {
    tick_sound(TICK_READY);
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
    WINDOW* note = wnd ? open_lamp_note() : nullptr;
    if (wnd) grow_timer(wnd, note);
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
        show_lamp(wnd);
        show_settings(wnd);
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
            settings_key(wnd, key);
            if (key != SPACE && key != ENTER && !(enlarger.pedal && key == enlarger.pedal)) continue;
            Outcome out = countdown(wnd, to_ms(t));
            if (out == LEFT_EARLY) break;
            // An exposure the lost lamp cut short is no print to log.
            if (out == LAMP_LOST) {
                line(wnd, STATUS_ROW, " Stopped: the exposure is incomplete");
                continue;
            }
            log_exposure_ended();
            line(wnd, STATUS_ROW, " Ended. Space starts the time again");
        }
        shrink_timer();
        if (note) delete_window(note);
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
    show_lamp(wnd);
    grow_timer(wnd, nullptr);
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
            if (enlarger.pedal && key == enlarger.pedal) key = SPACE;
        } while (key != SPACE && key != ESC && key != F2);
        left = key != SPACE || countdown(wnd, to_ms(t)) != ENDED;
    }
    if (!left) {
        log_strip_ended(increments, steps);
        line(wnd, STATUS_ROW, " The strip is exposed. Esc or F2 closes");
        int key;
        do key = get_char();
        while (key != ESC && key != F2 && key != ENTER && key != SPACE);
    }
    shrink_timer();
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
