// The enlarger lamp and the safelight on the outputs their settings name:
// a USB relay board on a serial port, a serial port's DTR or RTS line, a GPIO
// line, or a command. A thread of its own switches a planned exposure off on
// the monotonic clock, so nothing the program does can delay it.
#pragma once
#include <string>

// The channels' settings from the environment (TORVELA_ENLARGER,
// TORVELA_SAFELIGHT); nothing is opened yet.
void lamp_configure();
// Every opened output off now, async-signal-safe: from the crash and
// terminating-signal handlers. A command output cannot be run from there.
void lamp_all_off_signal_safe();
// Every output off (a command's too) and the thread stopped: at exit.
void lamp_all_off();

// A parsed setting, for the tests of the parser.
struct LampSetting {
    enum Kind { None, Serial, Dtr, Rts, Gpio, Command, Bad } kind = None;
    std::string device;  // serial, dtr, rts: the tty; gpio: the chip; command: the command
    int channel = 1;     // serial: the relay board's channel (1..255)
    int line = 0;        // gpio: the line's offset on the chip
    bool active_low = false;
    std::string error;  // Bad: why
};
LampSetting parse_lamp_setting(const char* text);
// The relay board's four bytes: A0, channel, on (1) or off (0), their sum mod 256.
void relay_command(int channel, bool on, unsigned char out[4]);
