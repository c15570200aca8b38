// Terminal input decoder: the bytes a terminal sends in, PC key codes and
// mouse reports out. One table covers xterm and its descendants, tmux/screen,
// rxvt, PuTTY and the Linux console, whatever TERM says.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "codec_charset.h"

enum class MouseAction : unsigned char { Press, Release, Motion, Wheel };

struct KeyEvent {
    enum Kind : unsigned char { Key, Mouse } kind = Key;
    int key = 0;       // Key: PC key code 1..255
    int x = 0, y = 0;  // Mouse: cell, counted from 0
    int button = 3;    // Mouse: 0 left, 1 middle, 2 right, 3 none or unknown
    MouseAction action = MouseAction::Motion;
};

// Feed it what the terminal sends, in pieces as they come, with the time they
// came (milliseconds on any steady clock). A piece may end inside a sequence:
// the rest is kept. Bytes of one sequence come within esc_delay of each other;
// an Esc with nothing after it for that long is the key a person pressed,
// and it waits up to a second for a digit (F1..F10, 0 for F10) or d (Alt-D).
// Esc then Esc gives Esc at once, Esc then any other key gives both.
// due_in() tells the caller when to call tick() if nothing arrives before.
struct KeyDecoder {
    int esc_delay = 25;               // ms: the longest gap inside one sequence (ESCDELAY)
    int prefix_wait = 1000;           // ms from a lone Esc to the time it counts as Esc
    Charset charset = Charset::Utf8;  // the locale's set: bytes 128-255 outside UTF-8

    void feed(long long now, const char* bytes, std::size_t n, std::vector<KeyEvent>& out);
    // A piece that came together with the one before (no time has passed).
    void feed(const char* bytes, std::size_t n, std::vector<KeyEvent>& out) { feed(last, bytes, n, out); }
    // Milliseconds from now until tick() has something to decide; -1 when nothing waits.
    int due_in(long long now) const;
    void tick(long long now, std::vector<KeyEvent>& out);
    // Nothing more will come: whatever waits is decided now.
    void flush(std::vector<KeyEvent>& out);
    bool pending() const { return !held.empty() || prefix; }

    std::string held;       // the start of an unfinished sequence
    bool skipping = false;  // inside an over-long control sequence: drop to its end
    long long last = 0;     // when the last piece came
    bool prefix = false;    // a lone Esc waits for a digit or d
    long long prefix_at = 0;
};

// The back end's button state (bit 0 left, bit 1 right) after a mouse report,
// so that two buttons held together are seen as a chord.
int mouse_buttons_after(int buttons, const KeyEvent& e);

// The Esc delay in milliseconds: 25, or the ESCDELAY setting (0..10000).
int esc_delay_ms(const char* setting);
