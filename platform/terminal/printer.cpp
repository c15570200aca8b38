// The printer: TORVELA_PRINTER names a device, "|command" or a file; without
// it the spooler's default printer or the file TVL2.PRN. A missing printer
// reports "not ready", and no printer holds the program longer than a job's
// bound: every wait has a deadline and serves the watched descriptor.
#include "printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec_cp437.h"
#include "port/fdio.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int READY = 0x90;
constexpr int NOT_READY = 0x08;  // I/O error, not selected
constexpr int BUSY = 0x10;       // selected, busy: still taking an earlier job
constexpr int SPOOLER_WAIT_MS = 2000;
constexpr int SHELL_CHECK_MS = 2000;
constexpr int RETRY_PAUSE_MS = 5;
constexpr int REAP_PAUSE_MAX_MS = 20;
constexpr std::size_t CAPTURE_MAX = 4096;  // of a command's output: its first lines are all we show
const char* const SHELL = "/bin/sh";
const char* const SPOOLER_COMMAND = "lp -o document-format=text/plain";

// The printer's state, one per process. Written by choose and printer_use
// (chosen, target), by a job from begin_job to end_job (everything of the
// job), by end_job (unfinished) and by printer_watch (watch_fd).
struct Printer {
    bool chosen = false;  // target settled for this run
    PrinterTarget target{PrinterKind::File, "TVL2.PRN"};
    int out_fd = -1;                // the device, the file or the command's input
    pid_t command = -1;             // the command of the job under way
    std::vector<pid_t> unfinished;  // commands of earlier jobs that outlived their bound
    bool job_open = false;
    Clock::time_point job_deadline;
    // The device, file or command stopped taking bytes: the rest of this job
    // goes nowhere at once, instead of each line waiting again.
    bool job_lost = false;
    SpoolerText text_state;
    // How the job goes: what its command says (output and errors, read as it
    // runs so that it never waits on a full pipe), why a write or the open
    // failed, and what a file held before it.
    int capture_fd = -1;
    std::string captured;
    int job_errno = 0;
    bool job_timed_out = false;
    off_t file_start = -1;  // a file's length when the job began; -1: no file
    bool file_made = false;
    // The outcome of the last job (or of a failed open), until printer_port_done takes it.
    PrintOutcome outcome;
    int watch_fd = -1;  // its input ends a wait at once (the signal pipe)
};
Printer pr;
void (*on_watch)() = nullptr;

bool is_char_device(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

Clock::time_point after_ms(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

long ms_left(Clock::time_point until) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
}

void drain_capture() {
    char buf[512];
    for (;;) {
        long r = read_some(pr.capture_fd, buf, sizeof buf);
        if (r < 0 && errno == EAGAIN) return;
        if (r <= 0) {
            close(pr.capture_fd);
            pr.capture_fd = -1;
            return;
        }
        if (pr.captured.size() < CAPTURE_MAX)
            pr.captured.append(buf, std::min(static_cast<std::size_t>(r), CAPTURE_MAX - pr.captured.size()));
    }
}

// Waits until fd (when >= 0) is ready for events or until the deadline,
// serving the watched descriptor and reading the command's output meanwhile.
// True when fd became ready.
bool wait_until(int fd, short events, Clock::time_point until) {
    for (;;) {
        long left = ms_left(until);
        if (left <= 0) return false;
        pollfd fds[3];
        nfds_t n = 0;
        if (fd >= 0) fds[n++] = {fd, events, 0};
        nfds_t w = n;
        if (pr.watch_fd >= 0 && on_watch) fds[n++] = {pr.watch_fd, POLLIN, 0};
        nfds_t c = n;
        if (pr.capture_fd >= 0) fds[n++] = {pr.capture_fd, POLLIN, 0};
        int r = poll(n ? fds : nullptr, n, static_cast<int>(std::min(left, 60000L)));
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        if (c < n && fds[c].revents) drain_capture();
        if (w < c && (fds[w].revents & POLLIN)) on_watch();
        if (fd >= 0 && fds[0].revents) return true;
    }
}

// Whether pid ended before the deadline (it is reaped then, its wait status
// in *status when given).
bool ended_by(pid_t pid, Clock::time_point until, int* status = nullptr) {
    int pause = 1;
    for (;;) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;  // ended, or not ours to wait for
        if (ms_left(until) <= 0) return false;
        (void)wait_until(-1, 0, std::min(until, after_ms(pause)));
        pause = std::min(pause * 2, REAP_PAUSE_MAX_MS);
    }
}

// The spooler's answers in the C locale: they are looked for by their words.
void c_locale() {
    setenv("LC_ALL", "C", 1);
    unsetenv("LANGUAGE");
}

// Starts /bin/sh -c script (with "sh" and arg as $0 and $1 when arg is
// given), input from in_fd, output and errors to said_fd or else /dev/null:
// what a command says would land on the full-screen display, unless it
// redirects itself.
pid_t start_shell(const char* script, const char* arg, int in_fd, int said_fd = -1,
                  bool in_c_locale = false) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(in_fd >= 0 ? in_fd : null, STDIN_FILENO);
        dup2(said_fd >= 0 ? said_fd : null, STDOUT_FILENO);
        dup2(said_fd >= 0 ? said_fd : null, STDERR_FILENO);
    }
    if (in_c_locale) c_locale();
    (void)signal(SIGPIPE, SIG_DFL);  // ignored here, but a command expects its default
    if (arg)
        execl(SHELL, "sh", "-c", script, "sh", arg, static_cast<char*>(nullptr));
    else
        execl(SHELL, "sh", "-c", script, static_cast<char*>(nullptr));
    _exit(127);
}

// The shell's answer to script (exit status 0), within a short bound.
bool shell_says_yes(const char* script, const char* arg) {
    pid_t pid = start_shell(script, arg, -1);
    if (pid < 0) return false;
    auto until = after_ms(SHELL_CHECK_MS);
    int status = 0;
    int pause = 1;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR) return false;
        if (ms_left(until) <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return false;
        }
        (void)wait_until(-1, 0, std::min(until, after_ms(pause)));
        pause = std::min(pause * 2, REAP_PAUSE_MAX_MS);
    }
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A word that the shell takes as it stands: no quotes, expansions or globs.
bool plain_word(const std::string& w) {
    if (w.empty() || w[0] == '-') return false;
    return std::all_of(w.begin(), w.end(),
                       [](char c) { return is_name_char(c) || std::strchr("./+-:@%,", c) != nullptr; });
}

bool still_busy() {
    std::erase_if(pr.unfinished, [](pid_t pid) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        return r != 0;  // ended (reaped), or not ours to wait for
    });
    return !pr.unfinished.empty();
}

void choose() {
    if (pr.chosen) return;
    const char* setting = std::getenv("TORVELA_PRINTER");
    bool set = setting && *setting;
    pr.target = printer_target(setting, !set && spooler_has_default());
    pr.chosen = true;
}

bool is_command() { return pr.target.kind == PrinterKind::Pipe || pr.target.kind == PrinterKind::Spooler; }

// The path as the user can find it again: relative ones from the working directory.
std::string full_path(const std::string& where) {
    if (!where.empty() && where[0] == '/') return where;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return where;
    return std::string(cwd) + (cwd[1] ? "/" : "") + where;
}

void set_outcome(PrintKind kind, bool failed, const std::string& text) {
    pr.outcome = PrintOutcome{};
    pr.outcome.kind = kind;
    pr.outcome.failed = failed;
    std::size_t eol = text.find_first_of("\r\n");
    (void)std::snprintf(pr.outcome.text, sizeof pr.outcome.text, "%s", text.substr(0, eol).c_str());
}

std::string open_failure(int err) {
    if (err == ELOOP) return pr.target.where + ": a link of another user, not followed";
    return pr.target.where + ": " + std::strerror(err);
}

// Devices and files are opened without waiting: an absent printer or a FIFO
// that nobody reads must not hold the program. A failed open is the outcome
// until the next job.
bool open_output() {
    if (pr.out_fd >= 0) return true;
    pr.file_made = false;
    pr.file_start = -1;
    if (pr.target.kind == PrinterKind::File) {
        struct stat before;
        pr.file_made = lstat(pr.target.where.c_str(), &before) != 0 && errno == ENOENT;
        pr.out_fd = open_printer_file(pr.target.where.c_str());
        struct stat st;
        if (pr.out_fd >= 0 && fstat(pr.out_fd, &st) == 0 && S_ISREG(st.st_mode)) pr.file_start = st.st_size;
    } else {
        pr.out_fd = open(pr.target.where.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    if (pr.out_fd < 0) set_outcome(PRINT_FILE, true, open_failure(errno));
    return pr.out_fd >= 0;
}

void close_output() {
    if (pr.out_fd >= 0) close(pr.out_fd);
    pr.out_fd = -1;
}

// Ready when there is room for bytes now; a full pipe or device is busy.
int room_status() {
    pollfd pf{pr.out_fd, POLLOUT, 0};
    int r = poll(&pf, 1, 0);
    if (r > 0 && (pf.revents & (POLLERR | POLLHUP | POLLNVAL))) return NOT_READY;
    return r > 0 ? READY : BUSY;
}

bool start_command() {
    int p[2], cap[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    if (pipe2(cap, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(p[0]);
        close(p[1]);
        return false;
    }
    pid_t pid =
        start_shell(pr.target.where.c_str(), nullptr, p[0], cap[1], pr.target.kind == PrinterKind::Spooler);
    close(p[0]);
    close(cap[1]);
    if (pid < 0) {
        close(p[1]);
        close(cap[0]);
        return false;
    }
    pr.capture_fd = cap[0];
    pr.captured.clear();
    pr.command = pid;
    pr.out_fd = p[1];
    (void)fcntl(pr.out_fd, F_SETFL, fcntl(pr.out_fd, F_GETFL) | O_NONBLOCK);
    return true;
}

void begin_job() {
    if (pr.job_open) return;
    pr.job_open = true;
    pr.job_deadline = after_ms(PRINTER_JOB_BOUND_MS);
    pr.text_state = SpoolerText{};
    pr.job_errno = 0;
    pr.job_timed_out = false;
    if (is_command() ? !start_command() : !open_output()) {
        pr.job_lost = true;
        pr.job_errno = errno ? errno : EIO;
    }
}

// The deadline bounds the wait; the pause keeps a driver that says "ready"
// at once (the parallel port has no poll) from spinning.
bool room_before_deadline(int out) {
    bool room = wait_until(out, POLLOUT, pr.job_deadline);
    (void)wait_until(-1, 0, std::min(pr.job_deadline, after_ms(RETRY_PAUSE_MS)));
    return room;
}

void send(const char* p, std::size_t n) {
    if (pr.job_lost) return;
    // A file past the size limit fails with EFBIG instead of ending the program.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    bool file = pr.target.kind == PrinterKind::File;
    if (file) (void)sigaction(SIGXFSZ, &ignore, &old);
    // A failed write: the command has ended, the device has gone or is full, the time is up.
    if (!write_all(pr.out_fd, p, n, -1, room_before_deadline)) {
        pr.job_lost = true;
        pr.job_errno = errno;
        pr.job_timed_out = ms_left(pr.job_deadline) <= 0;
    }
    if (file) (void)sigaction(SIGXFSZ, &old, nullptr);
}

// "request id is office-12 (1 file(s))": office-12.
std::string request_id(const std::string& said) {
    const std::string mark = "request id is ";
    std::size_t at = said.find(mark);
    if (at == std::string::npos) return "";
    at += mark.size();
    std::size_t end = said.find_first_of(" \r\n", at);
    return said.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The first line of what the command said that is not blank.
std::string first_line(const std::string& said) {
    std::size_t at = 0;
    while (at < said.size()) {
        std::size_t end = said.find('\n', at);
        std::string line = said.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "";
}

std::string time_out_reason() {
    return "the printer took nothing more for " + std::to_string(PRINTER_JOB_BOUND_MS / 1000) + " s";
}

void command_outcome(bool ended, int status) {
    bool spooler = pr.target.kind == PrinterKind::Spooler;
    PrintKind kind = spooler ? PRINT_SPOOLER : PRINT_COMMAND;
    std::string name = spooler ? "lp" : pr.target.where;
    bool ok = ended ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : !pr.job_lost;
    if (ok) {
        set_outcome(kind, false, spooler ? request_id(pr.captured) : pr.target.where);
        return;
    }
    std::string reason = first_line(pr.captured);
    if (reason.empty() && !ended) reason = time_out_reason();
    if (reason.empty() && WIFEXITED(status))
        reason = name + " ended with status " + std::to_string(WEXITSTATUS(status));
    if (reason.empty()) reason = name + " ended by signal " + std::to_string(WTERMSIG(status));
    set_outcome(kind, true, reason);
}

// A file that could not take the whole report keeps what it held before.
void file_outcome() {
    if (!pr.job_lost) {
        set_outcome(PRINT_FILE, false, full_path(pr.target.where));
        return;
    }
    if (pr.out_fd >= 0 && pr.file_start >= 0) (void)ftruncate(pr.out_fd, pr.file_start);
    if (pr.out_fd >= 0 && pr.file_made && pr.file_start == 0) {
        // Made by this job and empty again: it goes, unless another file took its name.
        struct stat mine, now;
        if (fstat(pr.out_fd, &mine) == 0 && lstat(pr.target.where.c_str(), &now) == 0 &&
            mine.st_dev == now.st_dev && mine.st_ino == now.st_ino)
            (void)unlink(pr.target.where.c_str());
    }
    if (pr.outcome.failed && pr.out_fd < 0) return;  // the open's own reason stands
    std::string reason =
        pr.job_timed_out ? time_out_reason() : pr.target.where + ": " + std::strerror(pr.job_errno);
    set_outcome(PRINT_FILE, true, reason);
}

void end_job(bool wait) {
    bool was_open = pr.job_open;
    if (was_open && !is_command()) file_outcome();
    close_output();
    bool ended = false;
    int status = 0;
    if (pr.command > 0) {
        ended = wait && ended_by(pr.command, pr.job_deadline, &status);
        if (!ended) pr.unfinished.push_back(pr.command);
        pr.command = -1;
    }
    if (pr.capture_fd >= 0) {
        drain_capture();
        if (pr.capture_fd >= 0) close(pr.capture_fd);
        pr.capture_fd = -1;
    }
    if (was_open && is_command()) command_outcome(ended, status);
    pr.job_open = false;
    pr.job_lost = false;
}

}  // namespace

PrinterTarget printer_target(const char* setting, bool spooler_default) {
    if (setting && *setting) {
        if (setting[0] == '|') return {PrinterKind::Pipe, setting + 1};
        if (std::strncmp(setting, "/dev/", 5) == 0 || is_char_device(setting))
            return {PrinterKind::Device, setting};
        return {PrinterKind::File, setting};
    }
    if (spooler_default) return {PrinterKind::Spooler, SPOOLER_COMMAND};
    return {PrinterKind::File, "TVL2.PRN"};
}

bool spooler_has_default() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDERR_FILENO);
        }
        c_locale();  // "system default destination:" in any session's language
        execlp("lpstat", "lpstat", "-d", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    auto until = after_ms(SPOOLER_WAIT_MS);
    while (wait_until(out[0], POLLIN, until)) {
        long r = read_some(out[0], buf, sizeof buf);
        if (r <= 0) break;
        if (text.size() < 4096) text.append(buf, static_cast<std::size_t>(r));
    }
    close(out[0]);
    kill(pid, SIGKILL);  // it has ended or taken too long either way
    waitpid(pid, nullptr, 0);
    // "system default destination: NAME" (or "no system default destination").
    return text.find("default destination:") != std::string::npos && text.rfind("no ", 0) != 0;
}

int pc_printer_status(int s) {
    bool selected = s & LP_PSELECD;
    bool paper_out = s & LP_POUTPA;
    bool error = !(s & LP_PERRORP);  // the error line is active low
    int pc = 0;
    if (selected) pc |= 0x10;
    if (paper_out) pc |= 0x20;
    if (error) pc |= 0x08;
    if (selected && !paper_out && !error) pc |= 0x80;  // not busy
    return pc;
}

int pc_status_without_answer(int err) { return err == ENOTTY || err == EINVAL ? READY : NOT_READY; }

void spooler_text(const char* bytes, std::size_t n, SpoolerText& st, std::string& out) {
    for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (st.lf_held) {
            out += '\n';
            st.lf_held = false;
        }
        if (b == '\n' && st.after_ff) {
            st.lf_held = true;
        } else if (b == '\r' || b == '\n' || b == '\f' || (b >= 0x20 && b < 0x7F)) {
            out += static_cast<char>(b);
        } else {
            // Every other control would move the filter's lines or columns:
            // it prints as the glyph the screen shows for it.
            char glyph[4];
            out.append(glyph, static_cast<std::size_t>(cp437_utf8(b, glyph)));
        }
        st.after_ff = b == '\f';
    }
}

bool shell_can_start(const std::string& cmd) {
    if (access(SHELL, X_OK) != 0) return false;
    // Variable settings in front ("LPDEST=office lp") belong to the shell.
    std::size_t start = cmd.find_first_not_of(" \t\n");
    for (;;) {
        if (start == std::string::npos) return false;  // no program to take the report
        std::size_t name_end = start;
        while (name_end < cmd.size() && is_name_char(cmd[name_end])) ++name_end;
        bool assignment = name_end > start && name_end < cmd.size() && cmd[name_end] == '=' &&
                          !(cmd[start] >= '0' && cmd[start] <= '9');
        if (!assignment) break;
        std::size_t end = cmd.find_first_of(" \t\n", name_end);
        if (end == std::string::npos) return false;
        start = cmd.find_first_not_of(" \t\n", end);
    }
    if (!shell_says_yes("exec /bin/sh -n -c \"$1\"", cmd.c_str())) return false;  // not even parsed
    std::size_t end = cmd.find_first_of(" \t\n;|&<>()", start);
    std::string word = cmd.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Subshells, quoted or expanded names, builtins: the shell decides.
    if (!plain_word(word)) return true;
    if (word.find('/') != std::string::npos) {
        struct stat st;
        return stat(word.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && access(word.c_str(), X_OK) == 0;
    }
    return shell_says_yes("command -v \"$1\" >/dev/null 2>&1", word.c_str());
}

void printer_watch(int fd, void (*on_ready)()) {
    pr.watch_fd = fd;
    on_watch = on_ready;
}

void printer_use(const PrinterTarget& t) {
    printer_port_close();
    pr.target = t;
    pr.chosen = true;
}

int printer_port_status() {
    choose();
    switch (pr.target.kind) {
    case PrinterKind::Pipe:
    case PrinterKind::Spooler:
        if (still_busy()) return BUSY;
        if (pr.command > 0) return READY;  // a job under way
        return shell_can_start(pr.target.where) ? READY : NOT_READY;
    case PrinterKind::File: {
        if (!open_output()) return NOT_READY;
        int s = room_status();
        if (s != READY && !pr.job_open) close_output();  // opened afresh at the next test
        return s;
    }
    case PrinterKind::Device: {
        if (!open_output()) return NOT_READY;
        int s = 0, r = 0;
        do {
            r = ioctl(pr.out_fd, LPGETSTATUS, &s);
        } while (r != 0 && errno == EINTR);
        int pc = r == 0 ? pc_printer_status(s) : pc_status_without_answer(errno);
        return pc == READY ? room_status() : pc;
    }
    }
    return NOT_READY;
}

void printer_port_write(const void* bytes, std::size_t n) {
    choose();
    if (n == 0) return;
    begin_job();
    if (pr.target.kind == PrinterKind::Spooler) {
        std::string text;
        spooler_text(static_cast<const char*>(bytes), n, pr.text_state, text);
        send(text.data(), text.size());
    } else {
        send(static_cast<const char*>(bytes), n);
    }
}

void printer_port_close() { end_job(true); }

PrintOutcome printer_port_done() {
    end_job(true);
    PrintOutcome out = pr.outcome;
    pr.outcome = PrintOutcome{};
    return out;
}

int open_printer_file(const char* path) {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat ls;
        if (lstat(path, &ls) != 0) {
            if (errno != ENOENT) return -1;
            int fd = open(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
            if (fd >= 0 || errno != EEXIST) return fd;
            continue;  // made meanwhile: look again
        }
        if (S_ISLNK(ls.st_mode)) {
            if (ls.st_uid != geteuid() && ls.st_uid != 0) {
                errno = ELOOP;
                return -1;
            }
            // The user's own link is followed; it must still be that link afterwards.
            int fd = open(path, flags | O_CREAT, 0644);
            if (fd < 0) return -1;
            struct stat again;
            if (lstat(path, &again) == 0 && again.st_dev == ls.st_dev && again.st_ino == ls.st_ino) return fd;
            close(fd);
            continue;
        }
        int fd = open(path, flags | O_NOFOLLOW);
        if (fd < 0 && errno != ELOOP) return -1;
        struct stat fs;
        if (fd >= 0 && fstat(fd, &fs) == 0 && fs.st_dev == ls.st_dev && fs.st_ino == ls.st_ino) return fd;
        if (fd >= 0) close(fd);  // replaced between the look and the open: look again
    }
    errno = ELOOP;
    return -1;
}

void printer_port_abandon() { end_job(false); }
