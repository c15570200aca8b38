// The PC key codes: what get_char returns and what every back end's key
// decoder produces.
#pragma once

// Key codes returned by get_char: the character for keys that have one,
// 0x80 | scan code for the others.
enum : int {
    CTRL_B = 2,
    CTRL_D = 4,
    BS = 8,
    TAB = 9,
    LF = 10,  // Ctrl-Enter
    ENTER = 13,
    CTRL_R = 18,  // the darkroom palette switch: taken by the screen layer, never returned
    CTRL_T = 20,
    ESC = 27,
    SHIFT_TAB = 143,
    ALT_D = 160,
    F1 = 187,
    F2 = 188,
    F3 = 189,
    F4 = 190,
    F5 = 191,
    F6 = 192,
    F7 = 193,
    F8 = 194,
    F9 = 195,
    F10 = 196,
    HOME = 199,
    UP = 200,
    PGUP = 201,
    LEFT = 203,
    RIGHT = 205,
    END = 207,
    DOWN = 208,
    PGDN = 209,
    INS = 210,
    DEL = 211,
    CTRL_LEFT = 243,
    CTRL_RIGHT = 244,
    CTRL_END = 245,
    CTRL_HOME = 247,
};
