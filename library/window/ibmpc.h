// Screen and keyboard access: the 80x25 cell array, the cursor, and keys
// (with the mouse turned into keys) as PC key codes.
#pragma once

#include "port/keys.h"
#include "port/screen.h"
#include "port/sound.h"

extern int helpkey;         // key that calls helpfunc; 0 = none
extern void (*helpfunc)();  // registered help display, or null
extern int helping;         // 1 while helpfunc runs
extern char attrib;         // attribute used by clear_screen

void cursor(int x, int y);  // row 25 parks the cursor off the screen
void curr_cursor(int* x, int* y);
void set_cursor_type(int t);
void clear_screen();
int vmode();  // 7 = monochrome, anything else colour
int scroll_lock();
void vpoke(int seg, int offset, int cell);
int vpeek(int seg, int offset);
// The count cells from offset as one array (a far pointer into the screen),
// or null unless all of them lie on it.
unsigned short* vptr(int seg, int offset, int count);
int get_char();
// As get_char, but 0 when ms milliseconds pass without a key.
int get_char_within(int ms);
// A duty on the clock that keeps its times inside every key wait, nested
// ones (help, a mouse chord) too: fn runs once clock_ms() reaches due and
// answers its next due time, or -1 when it is done. Null clears it.
void set_clock_duty(long long due, long long (*fn)());
// A lone Esc counts at once (true) or waits for a digit that would make it a
// function key (false, the default).
void esc_at_once(bool on);
// The monotonic clock in milliseconds, for timing by the programs.
long long clock_ms();
// Mouse driver reset: -1 (0xFFFF) when a mouse is present, 0 when none.
int mouse_reset();

// Display adapter detection: driver 7 is the monochrome adapter, 9 a colour one.
void detect_adapter(int* driver, int* mode);

// "Standard output" of the programs: written like a teletype at the cursor
// into the cell array; the bell (7) rings the terminal's bell.
void con_putc(int c);
void con_puts(const char* s);
// Plays one of the timer's sounds (port/sound.h).
void tick_sound(int kind);
// Raw key read: no help key, no mouse (the editor's acknowledgements).
int con_getkey();
// Line input with echo at the cursor, ended by Enter; at most size-1 characters.
void con_gets(char* buf, int size);

// The state the back end shows: cells (char low byte, attribute high byte),
// cursor position and shape.
const unsigned short* screen_cells();
int cursor_shape();
// The terminal's size in cells (80x25 or more).
void screen_size(int* cols, int* rows);
// Called at every present before the frame goes out: the grown timer
// decides there whether it is shown (set_big_timer) or not (null).
void set_present_hook(void (*hook)());
void set_big_timer(const BigTimer* big);
// Hands the screen to the back end now, in the display's palette.
void present_screen();
// True while the darkroom palette is on (Ctrl-R at any key prompt switches it;
// TORVELA_DISPLAY=darkroom or normal sets the default; it travels to the next
// program). A monochrome display shows its own screens either way.
bool darkroom_display();

// Runs a program's main on the linked back end and ends the process with its result.
[[noreturn]] void run_program(int (*program_main)());
// Ends the program: the terminal is restored, the process exits with status.
[[noreturn]] void sys_exit(int status);
