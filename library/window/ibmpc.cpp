// Screen and keyboard access over the linked back end. The cell array here is
// the "video memory": every window operation reads and writes it cell by
// cell, and the back end only sees it when the program is about to wait.
#include "window/ibmpc.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "port/backend.h"
#include "window/palette.h"

int helpkey = 0;
void (*helpfunc)() = nullptr;
int helping = 0;
char attrib = 7;

static unsigned short cells[SCREEN_ROWS * SCREEN_COLS];
static int cur_x = 0, cur_y = 0;
static int cur_shape = CURSOR_NORMAL;

const unsigned short* screen_cells() { return cells; }
int cursor_shape() { return cur_shape; }

// The darkroom palette: the default from TORVELA_DISPLAY, switched by Ctrl-R.
// It changes only what is presented; the cell array keeps the programs' own
// attributes, which the windows save and restore.
static bool darkroom = false;

bool darkroom_display() { return darkroom; }

// The grown timer: written by set_present_hook and set_big_timer (the timer
// window), read by present_screen.
static void (*present_hook)() = nullptr;
static BigTimer big_timer{};
static bool big_on = false;

void screen_size(int* cols, int* rows) { be_size(cols, rows); }
void set_present_hook(void (*hook)()) {
    present_hook = hook;
    if (!hook) big_on = false;
}
void set_big_timer(const BigTimer* big) {
    big_on = big != nullptr;
    if (big) big_timer = *big;
}

void present_screen() {
    if (present_hook) present_hook();
    static unsigned short shown[SCREEN_ROWS * SCREEN_COLS];
    const unsigned short* out = cells;
    // A monochrome display cannot show red: its screens stay as they are.
    bool dark = darkroom && !be_monochrome();
    if (dark) {
        for (int k = 0; k < SCREEN_ROWS * SCREEN_COLS; ++k)
            shown[k] = static_cast<unsigned short>((palette::darkroom_table[cells[k] >> 8] << 8) |
                                                   (cells[k] & 0xFF));
        out = shown;
    }
    be_present(Frame{out, cur_x, cur_y, cur_shape, dark, big_on ? &big_timer : nullptr});
}

// Ctrl-R at a key prompt. On a monochrome display the bell says that the
// screen cannot turn red, and the setting stays as it was.
static void toggle_display() {
    if (be_monochrome())
        be_bell();
    else
        darkroom = !darkroom;
}

void cursor(int x, int y) {
    cur_x = x;
    cur_y = y;
}

void curr_cursor(int* x, int* y) {
    *x = cur_x;
    *y = cur_y;
}

void set_cursor_type(int t) { cur_shape = t; }

void clear_screen() {
    cursor(0, 0);
    unsigned short blank = static_cast<unsigned short>((static_cast<unsigned char>(attrib) << 8) | ' ');
    for (auto& cell : cells) cell = blank;
}

int vmode() { return be_monochrome() ? 7 : 3; }

int scroll_lock() { return 0; }

// Both segments address the one screen; offsets outside it are ignored, so
// no caller can write past the array.
void vpoke(int /*segment*/, int offset, int cell) {
    if (offset < 0 || offset / 2 >= SCREEN_ROWS * SCREEN_COLS) return;
    cells[offset / 2] = static_cast<unsigned short>(cell);
}

int vpeek(int /*segment*/, int offset) {
    if (offset < 0 || offset / 2 >= SCREEN_ROWS * SCREEN_COLS) return 0;
    return cells[offset / 2];
}

unsigned short* vptr(int /*segment*/, int offset, int count) {
    if (offset < 0 || offset % 2 || count < 0 || offset / 2 + count > SCREEN_ROWS * SCREEN_COLS)
        return nullptr;
    return &cells[offset / 2];
}

int mouse_reset() { return be_mouse_reset() ? -1 : 0; }

void detect_adapter(int* driver, int* mode) {
    bool mono = be_monochrome();
    *driver = mono ? 7 : 9;
    *mode = mono ? 0 : 2;
}

// The clock duty (a running count): written by set_clock_duty and by the
// duty's own answers, read by every wait below.
static long long (*duty)() = nullptr;
static long long duty_due = -1;

void set_clock_duty(long long due, long long (*fn)()) {
    duty = fn;
    duty_due = fn ? due : -1;
}

// Runs the duty when it is due, as often as it asks (a late wake catches up
// in one call: the duty itself decides what a late time means).
static void run_due_duty() {
    while (duty && be_clock_ms() >= duty_due) {
        long long next = duty();
        if (next < 0) duty = nullptr;
        duty_due = next;
    }
}

// Waits for input until the deadline (-1: none), waking for the duty on its
// time: true when input arrived, false when the deadline passed. A passed
// deadline still looks once, so that keys typed meanwhile (and a lone Esc
// that has become due) come through a zero wait.
static bool wait_with_duty(long long deadline) {
    for (;;) {
        run_due_duty();
        present_screen();
        long long until = deadline;
        if (duty && (until < 0 || duty_due < until)) until = duty_due;
        if (until < 0) {
            be_wait();
            return true;
        }
        long long left = until - be_clock_ms();
        if (left < 0) left = 0;
        bool got = be_wait_ms(left < INT_MAX ? static_cast<int>(left) : INT_MAX);
        if (got) return true;
        if (deadline >= 0 && be_clock_ms() >= deadline) {
            run_due_duty();
            return false;
        }
    }
}

// Blocks until input arrives, showing the screen first: one key, one frame.
static void wait_input() { (void)wait_with_duty(-1); }

// As wait_input until the deadline on the clock; false once it has passed.
static bool wait_input_until(long long deadline) { return wait_with_duty(deadline < 0 ? 0 : deadline); }

void esc_at_once(bool on) { be_esc_at_once(on); }

static bool run_help() {
    if (!helpfunc) return false;
    helping = 1;
    helpfunc();
    helping = 0;
    return true;
}

// get_char's loop; timed: 0 once the deadline has passed with no key.
// Waits for input: false when a timed wait ran out.
static bool wait_for(bool timed, long long deadline) {
    if (timed) return wait_input_until(deadline);
    wait_input();
    return true;
}

// What the mouse says, besides a key.
constexpr int MOUSE_NOTHING = -1, MOUSE_CHORD = -2;

// The mouse since the pointer stood at start_x, start_y: an arrow once it has
// moved five cells' worth of driver units, else the chord of buttons collected
// until every button is up: left Enter, right F2, both MOUSE_CHORD (help). 0
// when a timed wait ran out meanwhile.
static int mouse_key(int start_x, int start_y, bool timed, long long deadline) {
    int buttons, x, y;
    be_mouse_state(&buttons, &x, &y);
    if (y > start_y + 40) return DOWN;
    if (y < start_y - 40) return UP;
    if (x > start_x + 40) return RIGHT;
    if (x < start_x - 40) return LEFT;
    int sum = 0;  // 1 left, 2 right, 3 both
    while (buttons) {
        if ((buttons & 1) && sum != 1 && sum != 3) sum += 1;
        if ((buttons & 2) && sum != 2 && sum != 3) sum += 2;
        if (!wait_for(timed, deadline)) return 0;
        be_mouse_state(&buttons, &x, &y);
    }
    if (sum == 1) return ENTER;
    if (sum == 2) return F2;
    return sum == 3 ? MOUSE_CHORD : MOUSE_NOTHING;
}

static int key_loop(bool timed, long long deadline) {
    int start_x = 0, start_y = 0, buttons = 0;
    bool mouse = be_mouse_reset();
    if (mouse) be_mouse_state(&buttons, &start_x, &start_y);
    for (;;) {
        run_due_duty();
        int said = mouse ? mouse_key(start_x, start_y, timed, deadline) : MOUSE_NOTHING;
        if (said == MOUSE_CHORD && helpfunc) {
            if (helping) return helpkey;
            run_help();
            continue;
        }
        if (said != MOUSE_CHORD && said != MOUSE_NOTHING) return said;
        if (!be_key_waiting()) {
            if (!wait_for(timed, deadline)) return 0;
            continue;
        }
        int key = be_read_key();
        if (key == CTRL_R) {
            toggle_display();
            continue;
        }
        if (key == helpkey && helpfunc && !helping) {
            run_help();
            continue;
        }
        return key;
    }
}

int get_char() { return key_loop(false, 0); }

int get_char_within(int ms) { return key_loop(true, be_clock_ms() + (ms > 0 ? ms : 0)); }

long long clock_ms() { return be_clock_ms(); }

// Teletype output: the character goes to the cursor cell keeping that cell's
// attribute; the cursor advances and wraps, the last row scrolls.
void con_putc(int c) {
    c &= 0xFF;
    if (c == 7) {
        be_bell();
        return;
    }
    int x = cur_x, y = cur_y;
    if (y >= SCREEN_ROWS) y = SCREEN_ROWS - 1;
    if (x >= SCREEN_COLS) x = SCREEN_COLS - 1;
    if (c == '\r') {
        x = 0;
    } else if (c == '\n') {
        ++y;
    } else if (c == '\b') {
        if (x > 0) --x;
    } else {
        unsigned short& cell = cells[y * SCREEN_COLS + x];
        cell = static_cast<unsigned short>((cell & 0xFF00) | c);
        if (++x >= SCREEN_COLS) {
            x = 0;
            ++y;
        }
    }
    if (y >= SCREEN_ROWS) {
        std::memmove(cells, cells + SCREEN_COLS, sizeof(cells) - SCREEN_COLS * sizeof(cells[0]));
        unsigned short* last = cells + static_cast<std::ptrdiff_t>(SCREEN_ROWS - 1) * SCREEN_COLS;
        for (int k = 0; k < SCREEN_COLS; ++k) last[k] = static_cast<unsigned short>((last[k] & 0xFF00) | ' ');
        y = SCREEN_ROWS - 1;
    }
    cur_x = x;
    cur_y = y;
}

void tick_sound(int kind) { be_tick(kind); }

void con_puts(const char* s) {
    while (*s) con_putc(static_cast<unsigned char>(*s++));
}

int con_getkey() {
    for (;;) {
        while (!be_key_waiting()) wait_input();
        int key = be_read_key();
        if (key != CTRL_R) return key;
        toggle_display();
    }
}

// Line input as the console gives it: printable characters echo, Backspace
// takes the last one back, Enter ends the line (not stored).
void con_gets(char* buf, int size) {
    int n = 0;
    for (;;) {
        int k = con_getkey();
        if (k == ENTER) break;
        if (k == BS || k == 127) {
            if (n > 0) {
                --n;
                con_putc('\b');
                con_putc(' ');
                con_putc('\b');
            }
            continue;
        }
        if (k >= 32 && k < 127 && n < size - 1) {
            buf[n++] = static_cast<char>(k);
            con_putc(k);
        }
    }
    if (size > 0) buf[n] = '\0';
}

void sys_exit(int status) {
    present_screen();
    be_exit(status);
}

// TORVELA_DISPLAY=darkroom starts in the darkroom palette; "normal", unset or
// anything else in the normal one.
static bool darkroom_default() {
    const char* v = std::getenv("TORVELA_DISPLAY");
    return v && strcasecmp(v, "darkroom") == 0;
}

void run_program(int (*program_main)()) {
    darkroom = darkroom_default();
    if (!be_init()) be_exit(1);
    sys_exit(program_main());
}
