// The enlarger lamp for the printing modules.
#include "module/enlarger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "module/module.h"
#include "module/popup.h"
#include "module/settings.h"
#include "window/ibmpc.h"
#include "window/lamp.h"
#include "window/twindow.h"

Enlarger enlarger;

int key_of_name(const char* name) {
    if (!name || !*name) return 0;
    if (!name[1] && static_cast<unsigned char>(name[0]) > ' ' && static_cast<unsigned char>(name[0]) < 127)
        return static_cast<unsigned char>(name[0]);
    if (name[0] == 'F' || name[0] == 'f') {
        char* end = nullptr;
        long n = std::strtol(name + 1, &end, 10);
        if (end != name + 1 && !*end && n >= 1 && n <= 10) return F1 + static_cast<int>(n) - 1;
    }
    return 0;
}

long long lag_of_setting(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    return *end || v < 0 || v > 10000 ? 0 : v;
}

void enlarger_start(bool colour) {
    enlarger.colour = colour;
    enlarger.lamp = lamp_open(LAMP_CHANNEL, enlarger.why, sizeof enlarger.why);
    char ignored[160];
    enlarger.safelight = lamp_open(SAFELIGHT_CHANNEL, ignored, sizeof ignored);
    // Opening switched the lamp off.
    if (enlarger.safelight) lamp_set(SAFELIGHT_CHANNEL, true);
    enlarger.lag_ms = lag_of_setting(std::getenv("TORVELA_LAMP_LAG"));
    enlarger.pedal = key_of_name(std::getenv("TORVELA_PEDAL"));
    // The session's setting first, then the one remembered in the settings file.
    const char* count_in = std::getenv("TORVELA_COUNT_IN");
    int n = count_in && count_in[0] >= '0' && count_in[0] <= '5' && !count_in[1] ? count_in[0] - '0' : -1;
    if (n < 0) n = read_count_in(settings_path());
    enlarger.count_in = n < 0 ? 0 : n;
}

void lamp_exposure(long long ms) {
    // Colour paper is handled in the dark: the safelight goes before the lamp comes.
    if (enlarger.safelight && enlarger.colour) lamp_set(SAFELIGHT_CHANNEL, false);
    if (enlarger.lamp) lamp_expose(LAMP_CHANNEL, ms);
}

void lamp_stop() {
    if (enlarger.lamp) lamp_set(LAMP_CHANNEL, false);
    if (enlarger.safelight && enlarger.colour) lamp_set(SAFELIGHT_CHANNEL, true);
}

void focus_lamp() {
    // Without a lamp the screen stays as it was: the timer window says why.
    if (!enlarger.lamp) {
        con_putc(7);
        return;
    }
    WINDOW* wnd = make_dialog(20, 10, 4, 40, " Focus ", module_mono());
    if (!wnd) return;
    int* sha = show_dialog(wnd);
    wcursor(wnd, 0, 0);
    wprintf(wnd, " Focus: the enlarger lamp is on");
    wcursor(wnd, 0, 1);
    wprintf(wnd, " F10, Esc or Space switches it off");
    lamp_exposure(FOCUS_MS);
    long long until = clock_ms() + FOCUS_MS;
    for (;;) {
        long long left = until - clock_ms();
        if (left <= 0 || !lamp_on(LAMP_CHANNEL)) break;
        int key = get_char_within(static_cast<int>(left));
        if (key == F10 || key == ESC || key == F2 || key == ENTER || key == ' ') break;
    }
    lamp_stop();
    close_dialog(wnd, sha);
}
