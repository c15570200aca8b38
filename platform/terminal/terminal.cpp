// The terminal back end: the screen layer's operations on a Unix terminal.
// Frames go out as diffs against the last one sent; input is decoded into a
// queue of key codes and a mouse state of our own.
#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "codec_big.h"
#include "codec_keys.h"
#include "codec_render.h"
#include "lamp.h"
#include "port/backend.h"
#include "printer.h"
#include "sound.h"
#include "tty.h"

namespace {

constexpr int CELLS = SCREEN_COLS * SCREEN_ROWS;
constexpr std::size_t MAX_QUEUED_KEYS = 4096;  // a huge paste is cut, not hoarded
constexpr int CTRL_C = 3, CTRL_Z = 26;
constexpr int BURST_PAUSE_MS = 100;  // no input for this long ends a burst

// The back end's state, one per process. Written by be_init (caps, mouse_ok,
// the decoder's settings), by the input path (read_input and the key and mouse
// queues), by be_present (the frames, need_full, the renderer's term) and by
// the resize and signal handlers (cols, rows, need_full).
struct Terminal {
    bool active = false;  // be_init succeeded: the terminal is ours to restore
    TermCaps caps;        // what the terminal kind can do
    bool mouse_ok = false;
    int cols = 0, rows = 0;  // the terminal's size, 0 when it did not say

    KeyDecoder decoder;
    std::vector<KeyEvent> decoded;  // scratch of one decode
    std::deque<KeyEvent> pending;   // decoded, not yet taken
    std::deque<int> keys;           // key codes 1..255 for be_read_key
    // Keys that came since the input last ran dry: a paste or a storm. Past
    // MAX_QUEUED_KEYS the burst's further keys are dropped (draining) until
    // the input pauses; Ctrl-C and Ctrl-Z still act.
    std::size_t burst = 0;
    bool draining = false;
    long long dry_since = -1;  // while dropping: since when no input has waited, or -1
    int mouse_buttons = 0;     // bit 0 left, bit 1 right
    // The pointer counts from where the first report found it, starting at the
    // centre as a mouse driver reset puts it: only movements matter to the
    // programs, and a first report far from 0,0 must not read as a movement.
    bool mouse_seen = false;
    int mouse_x = 40, mouse_y = 12, origin_x = 0, origin_y = 0;

    // The frame the program wants shown and the frame the terminal shows.
    unsigned short wanted_cells[CELLS] = {};
    Frame wanted{wanted_cells, 0, 25, CURSOR_HIDDEN};
    unsigned short sent_cells[CELLS] = {};
    Frame sent{sent_cells, 0, 25, CURSOR_HIDDEN};
    bool have_frame = false;
    bool need_full = true;                   // the next frame repaints everything
    TermState term;                          // the renderer's knowledge of the terminal's pen
    int notice_cols = -1, notice_rows = -1;  // size the notice was drawn for
    // Output of the frames presented since the last wait. It goes out as the
    // program waits, or with the restore when it leaves: the last frame and the
    // restore are one write, not two.
    std::string unsent;
    // The grown timer (be_present): wanted while big_on, and the rows the
    // terminal shows of it (empty: not shown, or to be drawn afresh).
    bool big_on = false;
    BigTimer big{};
    std::vector<std::string> big_shown;
};
Terminal tb;

void flush_output() {
    tty_write(tb.unsent.data(), tb.unsent.size());
    tb.unsent.clear();
}

// A size of 0 means the terminal did not say: then it is taken as large enough.
bool too_small() { return tb.cols > 0 && tb.rows > 0 && (tb.cols < SCREEN_COLS || tb.rows < SCREEN_ROWS); }

// Until the terminal is large enough it shows only this, centred.
void show_notice() {
    if (tb.notice_cols == tb.cols && tb.notice_rows == tb.rows) return;
    char text[80];
    (void)std::snprintf(text, sizeof text, "Please enlarge the terminal to 80x25 (now %dx%d)", tb.cols,
                        tb.rows);
    int len = static_cast<int>(std::strlen(text));
    if (len > tb.cols) len = tb.cols;
    char out[160];
    // Outside UTF-8 the line drawing set may be shifted in: the locale's set
    // first. In the darkroom palette the notice too is red on black.
    const char* shift_in = tb.caps.charset != Charset::Utf8 ? "\x0f" : "";
    int n = std::snprintf(out, sizeof out, "%s\x1b[%sm\x1b[2J\x1b[?25l\x1b[%d;%dH%.*s", shift_in,
                          tb.wanted.darkroom ? "0;31;40" : "0", tb.rows / 2 + 1, (tb.cols - len) / 2 + 1, len,
                          text);
    if (n > 0) tb.unsent.append(out, std::min(static_cast<std::size_t>(n), sizeof out - 1));
    tb.notice_cols = tb.cols;
    tb.notice_rows = tb.rows;
    tb.term = TermState{};
    tb.need_full = true;
}

void show() {
    if (!tb.active || !tb.have_frame) return;
    if (too_small()) {
        show_notice();
        return;
    }
    tb.notice_cols = tb.notice_rows = -1;
    if (tb.big_on) {
        std::vector<std::string> want = big_layout(tb.big, tb.cols, tb.rows);
        if (tb.need_full) tb.big_shown.clear();
        tb.unsent += render_big(tb.big_shown, want, tb.wanted.darkroom);
        tb.big_shown = std::move(want);
        // Whatever comes after it is drawn afresh.
        tb.need_full = false;
        tb.term = TermState{};
        return;
    }
    if (!tb.big_shown.empty()) {
        tb.big_shown.clear();
        tb.need_full = true;
    }
    std::string out = tb.need_full ? render_full(tb.wanted, tb.caps, tb.term)
                                   : render_frame(&tb.sent, tb.wanted, tb.caps, tb.term);
    tb.need_full = false;
    std::memcpy(tb.sent_cells, tb.wanted_cells, sizeof tb.sent_cells);
    tb.sent.cur_x = tb.wanted.cur_x;
    tb.sent.cur_y = tb.wanted.cur_y;
    tb.sent.cur_shape = tb.wanted.cur_shape;
    if (tb.unsent.empty())
        tb.unsent = std::move(out);
    else
        tb.unsent += out;
}

// Also from inside a print (a signal): shown at once.
void repaint_all() {
    tty_size(&tb.cols, &tb.rows);
    tb.term = TermState{};
    tb.need_full = true;
    tb.notice_cols = tb.notice_rows = -1;
    show();
    flush_output();
}

void suspend() {
    flush_output();
    suspend_self();
    repaint_all();
}

// The terminal's character set, from the locale (LC_ALL, LC_CTYPE, LANG). The
// programs themselves keep the C locale: their text is code page 437.
Charset locale_charset() {
    // A locale named for UTF-8 means a UTF-8 terminal, installed or not: no
    // need to load it (most of the start-up's file reads).
    Charset named =
        charset_of_locale_names(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    if (named == Charset::Utf8) return named;
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    std::string before = now ? now : "C";
    Charset cs;
    if (std::setlocale(LC_CTYPE, "")) {
        cs = charset_of_codeset(nl_langinfo(CODESET));
        if (cs == Charset::Other) charset_other_from_locale();
    } else  // a locale that is not installed still names its set
        cs = charset_of_locale_names(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    (void)std::setlocale(LC_CTYPE, before.c_str());
    return cs;
}

long long clock_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Decoded input into the key queue and the mouse state, in order; true when
// something new arrived for the program. Stops after a button change, so
// that a press and its release that came in one read are still seen apart.
bool take_events() {
    bool got = false;
    while (!tb.pending.empty()) {
        KeyEvent e = tb.pending.front();
        tb.pending.pop_front();
        if (e.kind == KeyEvent::Key) {
            // Raw mode delivers Ctrl-C and Ctrl-Z as bytes: they keep their usual meaning.
            if (e.key == CTRL_C) be_exit(130);
            if (e.key == CTRL_Z) {
                suspend();
                continue;
            }
            // Keys typed at the notice of a too small terminal would act unseen.
            if (too_small() || tb.draining) continue;
            if (tb.keys.size() >= MAX_QUEUED_KEYS || ++tb.burst > MAX_QUEUED_KEYS) {
                tb.draining = true;
                tb.dry_since = -1;
                tb.unsent += '\a';
                continue;
            }
            tb.keys.push_back(e.key);
            got = true;
            continue;
        }
        if (!tb.mouse_ok || too_small()) continue;
        if (!tb.mouse_seen) {
            tb.mouse_seen = true;
            tb.origin_x = e.x - tb.mouse_x;
            tb.origin_y = e.y - tb.mouse_y;
        }
        int x = e.x - tb.origin_x, y = e.y - tb.origin_y;
        if (x != tb.mouse_x || y != tb.mouse_y) got = true;
        tb.mouse_x = x;
        tb.mouse_y = y;
        int buttons = mouse_buttons_after(tb.mouse_buttons, e);
        if (buttons != tb.mouse_buttons) {
            tb.mouse_buttons = buttons;
            return true;
        }
    }
    return got;
}

// Reads what the terminal has tb.sent; a terminal that has gone ends the program.
bool read_input() {
    char buf[4096];
    ssize_t n = read(tty_fd(), buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) be_exit(128 + SIGHUP);
    long long now = clock_now();
    // Input after the input has stood dry for a pause is typed anew: the burst
    // being dropped has ended.
    if (tb.draining && tb.dry_since >= 0 && now - tb.dry_since >= BURST_PAUSE_MS) {
        tb.draining = false;
        tb.burst = 0;
    }
    tb.dry_since = -1;
    // The tb.decoder keeps the time: what it holds is due on the clock, so that
    // short timed waits in a row neither hurry nor hold it.
    tb.decoder.feed(now, buf, static_cast<std::size_t>(n), tb.decoded);
    tb.pending.insert(tb.pending.end(), tb.decoded.begin(), tb.decoded.end());
    tb.decoded.clear();
    return take_events();
}

bool input_within(int ms) {
    pollfd pf{tty_fd(), POLLIN, 0};
    return poll(&pf, 1, ms) > 0;
}

// Every signal that came, then one repaint for all of them.
void handle_signals() {
    bool repaint = false;
    while (int sig = take_signal()) {
        switch (sig) {
        case SIGTSTP:
            flush_output();
            suspend_self();
            repaint = true;
            break;
        case SIGCONT:  // stopped from outside (SIGSTOP): set up again
            tty_resume();
            repaint = true;
            break;
        case SIGWINCH: repaint = true; break;
        default:
            if (signal_ends(sig)) be_exit(128 + sig);
            break;
        }
    }
    if (repaint) repaint_all();
}

// The input has run dry: a burst has ended, or (while one is dropped) may
// end once no more comes for a pause.
void note_if_dry(long long now) {
    if (input_within(0)) return;
    if (!tb.draining)
        tb.burst = 0;
    else if (tb.dry_since < 0)
        tb.dry_since = now;
}

// The wait's poll: the one place where a terminating signal is left to the
// signal loop (the handler ends the program anywhere else).
int poll_for_input(pollfd* fds, int n, int timeout) {
    (void)tty_defer_ends(true);
    int r = poll(fds, static_cast<nfds_t>(n), timeout);
    if (tty_defer_ends(false)) handle_signals();
    return r;
}

// Sleeps in poll until a key or a mouse change arrives (true), or until the
// deadline on the monotonic clock passes (false; deadline < 0: never). Only
// what the tb.decoder holds (a sequence cut off, an Esc waiting for a digit) and
// the deadline set a timeout. The deadline is fixed
// before the first poll, so input that brings the program nothing, however
// much of it, cannot stretch the wait.
bool wait_input(long long deadline) {
    if (!tb.active) be_exit(1);
    flush_output();
    printer_port_close();  // what was printed before this wait is one job
    if (take_events()) return true;
    for (;;) {
        long long now = clock_now();
        // A due Esc counts before the deadline does: a zero wait delivers it too.
        if (tb.decoder.due_in(now) == 0) {
            tb.decoder.tick(now, tb.decoded);
            tb.pending.insert(tb.pending.end(), tb.decoded.begin(), tb.decoded.end());
            tb.decoded.clear();
            if (take_events()) return true;
        }
        if (deadline >= 0 && now >= deadline) return false;
        int due = tb.decoder.due_in(now);
        long long until = due < 0 ? -1 : now + due;
        if (deadline >= 0 && (until < 0 || deadline < until)) until = deadline;
        int timeout = until < 0 ? -1 : static_cast<int>(std::min<long long>(until - now, 1 << 30));
        note_if_dry(now);
        pollfd fds[2] = {{tty_fd(), POLLIN, 0}, {signal_fd(), POLLIN, 0}};
        int r = poll_for_input(fds, signal_fd() >= 0 ? 2 : 1, timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            be_exit(128 + SIGHUP);
        }
        if (r == 0) continue;  // a timeout: the top of the loop sees which
        if (fds[1].revents & POLLIN) handle_signals();
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && read_input()) return true;
    }
}

void restore_at_exit() {
    lamp_all_off();
    sound_close();
    tty_restore_after(tb.unsent.data(), tb.unsent.size());
    tb.unsent.clear();
}

}  // namespace

bool be_init() {
    const char* term_name = std::getenv("TERM");
    if (!term_name || !*term_name || std::strcmp(term_name, "dumb") == 0) {
        (void)std::fprintf(stderr, "%s: needs a full-screen terminal (TERM is unset or \"dumb\")\n",
                           program_invocation_short_name);
        return false;
    }
    if (!tty_open()) {
        (void)std::fprintf(stderr, "%s: needs a terminal to run in\n", program_invocation_short_name);
        return false;
    }
    tb.caps = term_caps(term_name, std::getenv("NO_COLOR"), std::getenv("TMUX"));
    tb.caps.charset = locale_charset();
    tb.mouse_ok = tb.caps.mouse && !std::getenv("TORVELA_NOMOUSE");
    tb.decoder.esc_delay = esc_delay_ms(std::getenv("ESCDELAY"));
    tb.decoder.charset = tb.caps.charset;
    lamp_configure();
    install_signal_handlers();
    // A printer that makes the program wait still lets a signal end it at once.
    printer_watch(signal_fd(), handle_signals);
    (void)std::atexit(restore_at_exit);
    tty_setup(tb.mouse_ok, tb.caps.cursor_shape, tb.caps.charset != Charset::Utf8);
    tty_size(&tb.cols, &tb.rows);
    tb.active = true;
    tb.need_full = true;
    return true;
}

void be_present(const Frame& f) {
    // A change of palette repaints everything, the terminal around the screen too.
    if (f.darkroom != tb.wanted.darkroom) {
        tb.need_full = true;
        tb.notice_cols = tb.notice_rows = -1;
    }
    tb.wanted.darkroom = f.darkroom;
    std::memcpy(tb.wanted_cells, f.cells, sizeof tb.wanted_cells);
    tb.wanted.cur_x = f.cur_x;
    tb.wanted.cur_y = f.cur_y;
    tb.wanted.cur_shape = f.cur_shape;
    tb.have_frame = true;
    // The grown timer only where it is larger than the screen's own digits.
    tb.big_on =
        f.big &&
        big_scale(tb.cols, tb.rows, static_cast<int>(strnlen(f.big->picture[0], BIG_PICTURE_COLS))) > 0 &&
        (tb.cols > SCREEN_COLS || tb.rows > SCREEN_ROWS);
    if (tb.big_on) tb.big = *f.big;
    show();
}

void be_size(int* cols, int* rows) {
    *cols = tb.cols > 0 ? tb.cols : SCREEN_COLS;
    *rows = tb.rows > 0 ? tb.rows : SCREEN_ROWS;
}

bool be_key_waiting() {
    if (tb.keys.empty()) {
        tb.decoder.tick(clock_now(), tb.decoded);  // an Esc whose wait ran out while the program was busy
        tb.pending.insert(tb.pending.end(), tb.decoded.begin(), tb.decoded.end());
        tb.decoded.clear();
        take_events();
    }
    if (tb.keys.empty() && tb.active) {
        // Keys typed while the program was busy: take them without waiting.
        pollfd pf{tty_fd(), POLLIN, 0};
        if (poll(&pf, 1, 0) > 0) read_input();
    }
    return !tb.keys.empty();
}

int be_read_key() {
    if (tb.keys.empty()) return 0;
    int k = tb.keys.front();
    tb.keys.pop_front();
    return k;
}

void be_wait() { (void)wait_input(-1); }

void be_esc_at_once(bool on) {
    static const int prefix_wait = KeyDecoder{}.prefix_wait;
    tb.decoder.prefix_wait = on ? 0 : prefix_wait;
}

long long be_clock_ms() { return clock_now(); }

bool be_wait_ms(int ms) { return wait_input(clock_now() + (ms > 0 ? ms : 0)); }

bool be_mouse_reset() { return tb.mouse_ok; }

void be_mouse_state(int* buttons, int* x, int* y) {
    *buttons = tb.mouse_buttons;
    *x = tb.mouse_x * 8;
    *y = tb.mouse_y * 8;
}

bool be_monochrome() { return tb.caps.colors == 0; }

void be_bell() {
    if (!tb.active) return;
    tb.unsent += '\a';
    flush_output();
}

void be_tick(int kind) {
    SoundOut out = sound_out();
    if (kind == TICK_READY) return;
    switch (out) {
    case SoundOut::Alsa: sound_play(kind); break;
    case SoundOut::Bell:
        for (int k = kind == TICK_END ? 3 : 1; k > 0; --k) be_bell();
        break;
    case SoundOut::Off: break;
    }
}

int be_printer_status() { return printer_port_status(); }

void be_printer_write(const void* bytes, std::size_t n) { printer_port_write(bytes, n); }

PrintOutcome be_printer_done() { return printer_port_done(); }

void be_today(int* year, int* month, int* day) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    *year = tm.tm_year + 1900;
    *month = tm.tm_mon + 1;
    *day = tm.tm_mday;
}

const char* be_self_dir() {
    static char dir[4096];
    if (dir[0]) return dir;
    ssize_t n = readlink("/proc/self/exe", dir, sizeof dir - 1);
    if (n <= 0) return dir[0] = '\0', dir;
    dir[n] = '\0';
    char* slash = std::strrchr(dir, '/');
    if (slash == dir)
        slash[1] = '\0';
    else if (slash)
        *slash = '\0';
    else
        dir[0] = '\0';
    return dir;
}

void be_exec(const char* path) {
    printer_port_close();
    // Light on the easel fogs paper: in the darkroom palette the screen stays
    // dark across the change, and the next program paints over it.
    if (tb.wanted.darkroom && tb.active) {
        lamp_all_off();
        sound_close();
        tty_hand_over_after(tb.unsent.data(), tb.unsent.size());
        tb.unsent.clear();
    } else {
        restore_at_exit();
    }
    (void)signal(SIGPIPE, SIG_DFL);
    char* argv[] = {const_cast<char*>(path), nullptr};
    execv(path, argv);
    // Still here: the program could not be started; carry on as before.
    (void)signal(SIGPIPE, SIG_IGN);
    if (tb.active) {
        tty_resume();
        repaint_all();
    }
}

void be_exit(int status) {
    printer_port_abandon();  // a job cut short by a signal is not waited for
    restore_at_exit();
    (void)std::fflush(nullptr);
    std::exit(status);
}
