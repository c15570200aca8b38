// What the screen layer needs from a back end: the library owns this
// interface, and each back end under platform/ implements it. Exactly one back
// end is linked into each executable: the terminal one into the programs, the
// scripted (headless) one into tests and benchmarks.
#pragma once
#include <cstddef>

#include "port/keys.h"
#include "port/screen.h"
#include "port/sound.h"

struct Frame {
    const unsigned short* cells;  // 25 x 80, character low byte, attribute high byte
    int cur_x, cur_y;             // cursor; a row of 25 or more hides it
    int cur_shape;                // last set_cursor_type value
    bool darkroom = false;        // the darkroom palette: what lies around the screen is black too
    // The grown timer shown over the whole terminal instead of the cells, or null.
    const BigTimer* big = nullptr;
};

// The terminal's size in cells (at least the screen's 80x25 once it is shown).
void be_size(int* cols, int* rows);
// Set-up; false (after printing why) when the program cannot run here.
bool be_init();
// Shows the frame. Called before every blocking wait, before exec and at exit;
// only what changed since the last frame needs to go out.
void be_present(const Frame& f);
// Keyboard: is a key code waiting (never blocks)? Take it (1..255).
bool be_key_waiting();
int be_read_key();
// Blocks until input arrives (a key or a mouse change). The caller has
// presented the frame; a back end may repaint it itself (resize).
void be_wait();
// A lone Esc key counts at once (on) or first waits for a digit that makes it
// a function key (off, the default).
void be_esc_at_once(bool on);
// The monotonic clock in milliseconds (its zero is arbitrary).
long long be_clock_ms();
// As be_wait, but returns after at most ms milliseconds: true when input
// arrived, false when the time ran out (it may return false sooner).
bool be_wait_ms(int ms);
// Mouse: present? Pointer in driver units (8 per cell) and buttons
// (bit 0 left, bit 1 right) as last reported.
bool be_mouse_reset();
void be_mouse_state(int* buttons, int* x, int* y);
// True when the display counts as the monochrome adapter.
bool be_monochrome();
void be_bell();
// The timer's sounds: a click each second, a higher tone for the last
// seconds, a long tone at the end. Through the sound card where there is one
// (never waiting for it), else the bell (three at the end); TORVELA_SOUND=off
// silences them. kind: port/sound.h.
void be_tick(int kind);
// Printer: PC status byte (0x90 = ready) and the untranslated byte stream.
int be_printer_status();
void be_printer_write(const void* bytes, std::size_t n);
// How a print job ended, for the line that says where it went.
enum PrintKind { PRINT_NOTHING, PRINT_SPOOLER, PRINT_COMMAND, PRINT_FILE };
struct PrintOutcome {
    PrintKind kind = PRINT_NOTHING;  // PRINT_NOTHING: no job was under way
    bool failed = false;
    // The spooler's request ID (may be empty), the command, or the path of
    // the file or device; when failed, the first line of the reason.
    char text[160] = "";
};
// Ends the print job under way (waiting for its command within the job's
// bound) and tells how it went.
PrintOutcome be_printer_done();
// Local calendar date.
void be_today(int* year, int* month, int* day);
// Directory of the running program (for finding its siblings), or "" if unknown.
const char* be_self_dir();
// Replaces the process by the program at path, no arguments. Returns on failure.
void be_exec(const char* path);
// The enlarger lamp and the safelight, each on the output its setting names
// (TORVELA_ENLARGER, TORVELA_SAFELIGHT). Every exit and every failure leaves
// both off; the back end switches the lamp off at start.
enum : int { LAMP = 0, SAFELIGHT = 1 };
// Opens the channel's output (the first call; later ones answer the same):
// true when it works. False when none is set (why empty) or it cannot be
// used (why: one line, "/dev/ttyUSB0: Permission denied").
bool be_lamp_open(int channel, char* why, std::size_t size);
// On or off now; off also cancels a planned exposure.
void be_lamp_set(int channel, bool on);
// On now and off ms later, planned on the monotonic clock: the back end
// switches it off on time whatever the program is doing. Exposures may
// follow one another (a sequence of timed steps).
void be_lamp_expose(int channel, long long ms);
// Is the channel on now (a planned exposure that has run out is off)?
bool be_lamp_on(int channel);
// False once its output has failed (a device unplugged): it then counts as
// off and stays failed.
bool be_lamp_ok(int channel);
// Restores the terminal and ends the process.
[[noreturn]] void be_exit(int status);
