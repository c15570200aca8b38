// The controlling terminal and the signals that must leave it usable.
#include "tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "lamp.h"
#include "port/fdio.h"

// Defined only in sanitizer builds, by the sanitizer's runtime.
// The runtime's own name. NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The controlling terminal's state, one per process. Written by tty_open and
// tty_setup (fd, saved, the modes and the sequences), by the signal handlers
// (ending, conts: only these, as sig_atomic_t) and by the signal loop that
// answers them (conts_to_skip); read by the handlers, which only write().
struct Tty {
    int fd = -1;      // the terminal, /dev/tty or standard input
    termios saved{};  // its modes before tty_setup
    bool have_saved = false;
    volatile sig_atomic_t set_up = 0;  // tty_setup has run: there is something to restore
    volatile sig_atomic_t ending = 0;  // a terminating signal is waiting to be handled
    volatile sig_atomic_t conts = 0;   // SIGCONTs caught so far
    // Set by tty_defer_ends around the wait for input, where the signal loop
    // answers at once; anywhere else (a blocking open, a lock wait, a long
    // read) a terminating signal ends the program in the handler.
    volatile sig_atomic_t defer_ends = 0;
    int conts_to_skip = 0;  // of those, the ones suspend_self has answered already
    bool with_mouse = false, with_shapes = false, with_shifts = false;
    int sig_pipe[2] = {-1, -1};  // handlers to the signal loop

    // Built once by tty_setup so that the signal handlers only need write().
    char restore_seq[160] = {};
    std::size_t restore_len = 0;
    // The screen modes of tty_setup, until they go out with the first write.
    char modes_seq[80] = {};
    std::size_t modes_len = 0;
    volatile sig_atomic_t modes_held = 0;
};
Tty tty;

void append(const char* s) {
    std::size_t n = std::strlen(s);
    if (tty.restore_len + n >= sizeof tty.restore_seq) return;
    std::memcpy(tty.restore_seq + tty.restore_len, s, n + 1);
    tty.restore_len += n;
}

void build_restore() {
    tty.restore_len = 0;
    append("\x18");                       // CAN: ends any sequence a frame was cut off in
    if (tty.with_shifts) append("\x0f");  // SI: the locale's set, not line drawing
    if (tty.with_mouse) append("\x1b[?1006l\x1b[?1003l\x1b[?1000l");
    append("\x1b[0m");
    if (tty.with_shapes) append("\x1b[0 q");
    append("\x1b[?25h\x1b[?1l\x1b>\x1b[?7h\x1b[?1049l");
}

// A terminal that takes nothing for a second, or has gone, gets no more.
bool room_within_a_second(int out) {
    pollfd pf{out, POLLOUT, 0};
    return poll(&pf, 1, 1000) > 0;
}

void raw_write(const char* p, std::size_t n) { (void)write_all(tty.fd, p, n, -1, room_within_a_second); }

// Up to three pieces in one write where the terminal takes them whole; what
// a short write leaves goes out piece by piece.
void raw_write3(const char* a, std::size_t an, const char* b, std::size_t bn, const char* c, std::size_t cn) {
    iovec iov[3] = {{const_cast<char*>(a), an}, {const_cast<char*>(b), bn}, {const_cast<char*>(c), cn}};
    ssize_t w = writev(tty.fd, iov, 3);
    while (w < 0 && errno == EINTR) w = writev(tty.fd, iov, 3);
    if (w < 0 && errno != EAGAIN) return;  // the terminal has gone
    std::size_t done = w > 0 ? static_cast<std::size_t>(w) : 0;
    for (const iovec& v : iov) {
        std::size_t skip = done < v.iov_len ? done : v.iov_len;
        done -= skip;
        if (skip < v.iov_len) raw_write(static_cast<const char*>(v.iov_base) + skip, v.iov_len - skip);
    }
}

[[noreturn]] void end_in_handler(int sig) {
    tty_restore();
    _exit(128 + sig);
}

void on_signal(int sig) {
    int saved_errno = errno;
    if (sig == SIGCONT) tty.conts = tty.conts + 1;
    if (signal_ends(sig)) {
        // The lamp first, from right here: the program may be busy for a while.
        lamp_all_off_signal_safe();
        // A second one while the first still waits: the program is ending on
        // the first, so it ends right here with the first one's status.
        // Outside the wait for input nothing would see it soon: end here too.
        if (tty.ending) end_in_handler(tty.ending);
        if (!tty.defer_ends) end_in_handler(sig);
        tty.ending = sig;
    }
    unsigned char b = static_cast<unsigned char>(sig);
    if (tty.sig_pipe[1] >= 0) (void)!write(tty.sig_pipe[1], &b, 1);
    errno = saved_errno;
}

// A write past the file-size limit raises SIGXFSZ in the writer (as if the
// process had sent it to itself): that write then fails with EFBIG and its
// caller reports it. Only SIGXFSZ sent by another process ends the program,
// as the other terminating signals do.
void on_xfsz(int sig, siginfo_t* info, void* /*context*/) {
    if (info && (info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == getpid())))
        return;
    on_signal(sig);
}

// The actions in place before ours (the default, or a sanitizer's reporter),
// one for each crash signal: a table for every signal would be three pages for
// the start-up to touch.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
struct sigaction before_crash[std::size(crash_signals)];

// The terminal first, then whatever would have happened without us: the
// earlier action is put back and the signal comes again (a fault recurs by
// itself when the handler returns; a sent signal is raised once more).
void on_crash(int sig, siginfo_t* info, void* /*context*/) {
    lamp_all_off_signal_safe();
    tty_restore();
    for (std::size_t k = 0; k < std::size(crash_signals); ++k)
        if (crash_signals[k] == sig) sigaction(sig, &before_crash[k], nullptr);
    if (sig == SIGABRT || !info || info->si_code <= 0) (void)raise(sig);
}

void restore_for_sanitizer() {
    lamp_all_off_signal_safe();
    tty_restore();
}

// Every other signal waits while a handler runs: handlers never nest, so
// pending signals are taken one at a time in the kernel's order.
void catch_signal(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

bool tty_open() {
    tty.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty.fd < 0 && isatty(STDIN_FILENO)) tty.fd = STDIN_FILENO;
    if (tty.fd < 0) return false;
    tty.have_saved = tcgetattr(tty.fd, &tty.saved) == 0;
    return tty.have_saved;
}

void tty_setup(bool mouse, bool shapes, bool shifts) {
    tty.with_mouse = mouse;
    tty.with_shapes = shapes;
    tty.with_shifts = shifts;
    build_restore();
    termios raw = tty.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed ahead (across a program change) stay.
    // Nor TCSADRAIN: output already written was processed as it was written,
    // and waiting for the terminal to read it would only delay the start.
    tcsetattr(tty.fd, TCSANOW, &raw);
    tty.set_up = 1;
    // Alternate screen, autowrap off, application cursor keys, cursor hidden.
    // The keypad stays numeric, as on the PC: in application mode Num Lock,
    // "/", "*" and "-" send PF1-PF4 (PuTTY, Tera Term, the Linux console),
    // which read as F1-F4.
    static constexpr char modes[] = "\x1b[?1049h\x1b[?7l\x1b[?1h\x1b>\x1b[?25l";
    static constexpr char mouse_on[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
    static_assert(sizeof modes + sizeof mouse_on <= sizeof tty.modes_seq);
    std::memcpy(tty.modes_seq, modes, sizeof modes - 1);
    tty.modes_len = sizeof modes - 1;
    if (mouse) {
        std::memcpy(tty.modes_seq + tty.modes_len, mouse_on, sizeof mouse_on - 1);
        tty.modes_len += sizeof mouse_on - 1;
    }
    tty.modes_held = 1;
}

void tty_resume() { tty_setup(tty.with_mouse, tty.with_shapes, tty.with_shifts); }

void tty_restore() {
    if (!tty.set_up) return;
    tty.set_up = 0;
    // Modes that never went out need no undoing.
    if (!tty.modes_held) raw_write(tty.restore_seq, tty.restore_len);
    tty.modes_held = 0;
    if (tty.have_saved) tcsetattr(tty.fd, TCSANOW, &tty.saved);
}

// The last write of a program on the terminal: bytes, then tail, then the
// terminal's own modes back.
static void end_with(const char* bytes, std::size_t n, const char* tail, std::size_t tail_n) {
    if (!tty.set_up) {
        raw_write(bytes, n);
        return;
    }
    tty.set_up = 0;
    bool held = tty.modes_held;
    tty.modes_held = 0;
    raw_write3(tty.modes_seq, held ? tty.modes_len : 0, bytes, n, tail, tail_n);
    if (tty.have_saved) tcsetattr(tty.fd, TCSANOW, &tty.saved);
}

void tty_restore_after(const char* bytes, std::size_t n) {
    if (n == 0) {
        tty_restore();
        return;
    }
    end_with(bytes, n, tty.restore_seq, tty.restore_len);
}

void tty_hand_over_after(const char* bytes, std::size_t n) {
    char keep[64] = "\x18";
    if (tty.with_shifts) std::strcat(keep, "\x0f");
    if (tty.with_mouse) std::strcat(keep, "\x1b[?1006l\x1b[?1003l\x1b[?1000l");
    end_with(bytes, n, keep, std::strlen(keep));
}

int tty_fd() { return tty.fd; }

void tty_write(const char* bytes, std::size_t n) {
    if (!tty.modes_held) {
        raw_write(bytes, n);
        return;
    }
    tty.modes_held = 0;
    raw_write3(tty.modes_seq, tty.modes_len, bytes, n, nullptr, 0);
}

void tty_size(int* cols, int* rows) {
    winsize ws{};
    if (ioctl(tty.fd, TIOCGWINSZ, &ws) == 0) {
        *cols = ws.ws_col;
        *rows = ws.ws_row;
    } else {
        *cols = *rows = 0;
    }
}

void install_signal_handlers() {
    if (tty.sig_pipe[0] < 0 && pipe2(tty.sig_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        tty.sig_pipe[0] = tty.sig_pipe[1] = -1;
    for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) catch_signal(sig, on_signal, SA_RESTART);
    // The signals that would end the program; one that the parent has set to
    // be ignored stays ignored (nohup, trap '' TERM), as a shell leaves it.
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!signal_ends(sig) || sig == SIGXFSZ) continue;
        // Set and look at the old action in one call (start-up pays per call); rarely undone.
        struct sigaction sa {};
        struct sigaction was {};
        sa.sa_handler = on_signal;
        sigfillset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        if (sigaction(sig, &sa, &was) == 0 && was.sa_handler == SIG_IGN) sigaction(sig, &was, nullptr);
    }
    {
        struct sigaction sa {};
        sa.sa_sigaction = on_xfsz;
        sigfillset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
        sigaction(SIGXFSZ, &sa, nullptr);
    }
    // A stack of its own, so that even a stack overflow gets the terminal back.
    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    for (std::size_t k = 0; k < std::size(crash_signals); ++k) {
        struct sigaction sa {};
        sa.sa_sigaction = on_crash;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigaction(crash_signals[k], &sa, &before_crash[k]);
    }
    // A printer command that has ended must not kill the program: its write fails instead.
    (void)signal(SIGPIPE, SIG_IGN);
    // Present only in sanitizer builds: a sanitizer's report then ends with the terminal restored.
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(restore_for_sanitizer);
}

int signal_fd() { return tty.sig_pipe[0]; }

bool tty_defer_ends(bool defer) {
    tty.defer_ends = defer ? 1 : 0;
    return tty.ending != 0;
}

bool signal_ends(int sig) {
    switch (sig) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGTERM:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
    case SIGXCPU:
    case SIGXFSZ:
    case SIGVTALRM:
    case SIGPROF:
    case SIGIO:
#ifdef SIGPWR
    case SIGPWR:
#endif
        return true;
    default: return sig >= SIGRTMIN && sig <= SIGRTMAX;
    }
}

int take_signal() {
    unsigned char b;
    for (;;) {
        if (tty.sig_pipe[0] < 0 || read(tty.sig_pipe[0], &b, 1) != 1) return 0;
        if (b != SIGCONT || tty.conts_to_skip == 0) break;
        --tty.conts_to_skip;
    }
    if (signal_ends(b)) tty.ending = 0;
    return b;
}

void suspend_self() {
    tty_restore();
    (void)signal(SIGTSTP, SIG_DFL);
    sig_atomic_t before = tty.conts;
    (void)raise(SIGTSTP);
    // Running again: the SIGCONT that woke the program is answered here, by
    // the set-up below and the caller's repaint, not a second time.
    tty.conts_to_skip += tty.conts - before;
    catch_signal(SIGTSTP, on_signal, SA_RESTART);
    tty_resume();
}
