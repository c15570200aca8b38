// Terminal input decoder: the bytes a terminal sends in, PC key codes and
// mouse reports out. One table covers xterm and its descendants, tmux/screen,
// rxvt, PuTTY and the Linux console, whatever TERM says.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum class MouseAction : unsigned char { Press, Release, Motion, Wheel };

struct KeyEvent {
    enum Kind : unsigned char { Key, Mouse } kind = Key;
    int key = 0;       // Key: PC key code 1..255
    int x = 0, y = 0;  // Mouse: cell, counted from 0
    int button = 3;    // Mouse: 0 left, 1 middle, 2 right, 3 none or unknown
    MouseAction action = MouseAction::Motion;
};

// Feed it what the terminal sends, in pieces as they come. A piece may end
// inside a sequence: the rest is kept, and pending() asks the caller to call
// timeout() when nothing more arrives within the Esc delay (a lone Esc is the
// Esc key only once the delay has passed).
struct KeyDecoder {
    void feed(const char* bytes, std::size_t n, std::vector<KeyEvent>& out);
    bool pending() const { return !held.empty(); }
    void timeout(std::vector<KeyEvent>& out);

    std::string held;       // the start of an unfinished sequence
    bool skipping = false;  // inside an over-long control sequence: drop to its end
};

// The back end's button state (bit 0 left, bit 1 right) after a mouse report,
// so that two buttons held together are seen as a chord.
int mouse_buttons_after(int buttons, const KeyEvent& e);

// The Esc delay in milliseconds: 25, or the ESCDELAY setting (0..10000).
int esc_delay_ms(const char* setting);
