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
const char* const SHELL = "/bin/sh";
const char* const SPOOLER_COMMAND = "lp -o document-format=text/plain";

bool chosen = false;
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

int watch_fd = -1;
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

// Waits until fd (when >= 0) is ready for events or until the deadline,
// serving the watched descriptor meanwhile. True when fd became ready.
bool wait_until(int fd, short events, Clock::time_point until) {
    for (;;) {
        long left = ms_left(until);
        if (left <= 0) return false;
        pollfd fds[2];
        nfds_t n = 0;
        if (fd >= 0) fds[n++] = {fd, events, 0};
        nfds_t w = n;
        if (watch_fd >= 0 && on_watch) fds[n++] = {watch_fd, POLLIN, 0};
        int r = poll(n ? fds : nullptr, n, static_cast<int>(std::min(left, 60000L)));
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        if (w < n && (fds[w].revents & POLLIN)) on_watch();
        if (fd >= 0 && fds[0].revents) return true;
    }
}

// Whether pid ended before the deadline (it is reaped then).
bool ended_by(pid_t pid, Clock::time_point until) {
    int pause = 1;
    for (;;) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;  // ended, or not ours to wait for
        if (ms_left(until) <= 0) return false;
        (void)wait_until(-1, 0, std::min(until, after_ms(pause)));
        pause = std::min(pause * 2, REAP_PAUSE_MAX_MS);
    }
}

// Starts /bin/sh -c script (with "sh" and arg as $0 and $1 when arg is
// given), input from in_fd, output and errors to /dev/null: what a command
// says would land on the full-screen display, unless it redirects itself.
pid_t start_shell(const char* script, const char* arg, int in_fd) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(in_fd >= 0 ? in_fd : null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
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
    std::erase_if(unfinished, [](pid_t pid) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        return r != 0;  // ended (reaped), or not ours to wait for
    });
    return !unfinished.empty();
}

void choose() {
    if (chosen) return;
    const char* setting = std::getenv("TORVELA_PRINTER");
    bool set = setting && *setting;
    target = printer_target(setting, !set && spooler_has_default());
    chosen = true;
}

bool is_command() { return target.kind == PrinterKind::Pipe || target.kind == PrinterKind::Spooler; }

// Devices and files are opened without waiting: an absent printer or a FIFO
// that nobody reads must not hold the program.
bool open_output() {
    if (out_fd >= 0) return true;
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (target.kind == PrinterKind::File) flags |= O_APPEND | O_CREAT;
    out_fd = open(target.where.c_str(), flags, 0644);
    return out_fd >= 0;
}

void close_output() {
    if (out_fd >= 0) close(out_fd);
    out_fd = -1;
}

// Ready when there is room for bytes now; a full pipe or device is busy.
int room_status() {
    pollfd pf{out_fd, POLLOUT, 0};
    int r = poll(&pf, 1, 0);
    if (r > 0 && (pf.revents & (POLLERR | POLLHUP | POLLNVAL))) return NOT_READY;
    return r > 0 ? READY : BUSY;
}

bool start_command() {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    pid_t pid = start_shell(target.where.c_str(), nullptr, p[0]);
    close(p[0]);
    if (pid < 0) {
        close(p[1]);
        return false;
    }
    command = pid;
    out_fd = p[1];
    (void)fcntl(out_fd, F_SETFL, fcntl(out_fd, F_GETFL) | O_NONBLOCK);
    return true;
}

void begin_job() {
    if (job_open) return;
    job_open = true;
    job_deadline = after_ms(PRINTER_JOB_BOUND_MS);
    text_state = SpoolerText{};
    if (is_command() ? !start_command() : !open_output()) job_lost = true;
}

// The deadline bounds the wait; the pause keeps a driver that says "ready"
// at once (the parallel port has no poll) from spinning.
bool room_before_deadline(int out) {
    bool room = wait_until(out, POLLOUT, job_deadline);
    (void)wait_until(-1, 0, std::min(job_deadline, after_ms(RETRY_PAUSE_MS)));
    return room;
}

void send(const char* p, std::size_t n) {
    // A failed write: the command has ended, the device has gone, the time is up.
    if (!job_lost && !write_all(out_fd, p, n, -1, room_before_deadline)) job_lost = true;
}

void end_job(bool wait) {
    close_output();
    if (command > 0) {
        if (!wait || !ended_by(command, job_deadline)) unfinished.push_back(command);
        command = -1;
    }
    job_open = false;
    job_lost = false;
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
    watch_fd = fd;
    on_watch = on_ready;
}

void printer_use(const PrinterTarget& t) {
    printer_port_close();
    target = t;
    chosen = true;
}

int printer_port_status() {
    choose();
    switch (target.kind) {
    case PrinterKind::Pipe:
    case PrinterKind::Spooler:
        if (still_busy()) return BUSY;
        if (command > 0) return READY;  // a job under way
        return shell_can_start(target.where) ? READY : NOT_READY;
    case PrinterKind::File: {
        if (!open_output()) return NOT_READY;
        int s = room_status();
        if (s != READY && !job_open) close_output();  // opened afresh at the next test
        return s;
    }
    case PrinterKind::Device: {
        if (!open_output()) return NOT_READY;
        int s = 0, r = 0;
        do {
            r = ioctl(out_fd, LPGETSTATUS, &s);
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
    if (target.kind == PrinterKind::Spooler) {
        std::string text;
        spooler_text(static_cast<const char*>(bytes), n, text_state, text);
        send(text.data(), text.size());
    } else {
        send(static_cast<const char*>(bytes), n);
    }
}

void printer_port_close() { end_job(true); }

void printer_port_abandon() { end_job(false); }
