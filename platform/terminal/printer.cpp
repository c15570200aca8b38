// The printer: TORVELA_PRINTER names a device, "|command" or a file; without
// it the spooler's default printer or the file TVL2.PRN. A missing printer
// reports "not ready" and never blocks the program.
#include "printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int READY = 0x90;
constexpr int NOT_READY = 0x08;  // I/O error, not selected
constexpr int SPOOLER_WAIT_MS = 3000;
constexpr int WRITE_STALL_MS = 30000;  // a device that takes nothing for this long is given up
constexpr int RETRY_PAUSE_MS = 5;

bool chosen = false;
PrinterTarget target{PrinterKind::File, "TVL2.PRN"};
std::FILE* command_input = nullptr;
int out_fd = -1;
// The device or file stopped taking bytes: the rest of this job goes nowhere
// at once, instead of each line waiting out the stall again.
bool job_lost = false;

bool is_char_device(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// The command's program: a path that can be run, or a name found on PATH.
// Leading assignments ("LPDEST=office lp") are the shell's, not the program.
bool command_found(const std::string& command) {
    std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    std::size_t end = command.find_first_of(" \t;|&<>", start);
    for (;;) {
        std::size_t name_end = command.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", start);
        bool assignment = name_end != start && name_end != std::string::npos && command[name_end] == '=' &&
                          !(command[start] >= '0' && command[start] <= '9') && name_end < end;
        if (!assignment || end == std::string::npos) break;
        start = command.find_first_not_of(" \t", end);
        if (start == std::string::npos) return false;
        end = command.find_first_of(" \t;|&<>", start);
    }
    std::string prog = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (prog.empty()) return false;
    if (prog.find('/') != std::string::npos) return access(prog.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t pos = 0;
    while (pos <= dirs.size()) {
        std::size_t colon = dirs.find(':', pos);
        std::string dir = dirs.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + prog;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return false;
}

void choose() {
    if (chosen) return;
    const char* setting = std::getenv("TORVELA_PRINTER");
    bool set = setting && *setting;
    target = printer_target(setting, !set && spooler_has_default());
    chosen = true;
}

bool open_output() {
    if (out_fd >= 0) return true;
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    if (target.kind == PrinterKind::Device)
        flags |= O_NONBLOCK;  // an absent or offline printer must not hold the program
    else
        flags |= O_APPEND | O_CREAT;
    out_fd = open(target.where.c_str(), flags, 0644);
    return out_fd >= 0;
}

long ms_since(std::chrono::steady_clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

void write_fd(const char* p, std::size_t n) {
    auto progress = std::chrono::steady_clock::now();
    while (n > 0) {
        ssize_t w = write(out_fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            progress = std::chrono::steady_clock::now();
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            // The clock bounds the wait: the parallel port driver has no poll
            // and says "ready" at once, so poll alone would spin for ever.
            long waited = ms_since(progress);
            if (waited >= WRITE_STALL_MS) break;
            pollfd pf{out_fd, POLLOUT, 0};
            if (poll(&pf, 1, static_cast<int>(WRITE_STALL_MS - waited)) > 0)
                (void)poll(nullptr, 0, RETRY_PAUSE_MS);
        } else {
            break;
        }
    }
    if (n > 0) job_lost = true;
}

}  // namespace

PrinterTarget printer_target(const char* setting, bool spooler_default) {
    if (setting && *setting) {
        if (setting[0] == '|') return {PrinterKind::Pipe, setting + 1};
        if (std::strncmp(setting, "/dev/", 5) == 0 || is_char_device(setting))
            return {PrinterKind::Device, setting};
        return {PrinterKind::File, setting};
    }
    if (spooler_default) return {PrinterKind::Pipe, "lp -o raw"};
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
    pollfd pf{out[0], POLLIN, 0};
    while (poll(&pf, 1, SPOOLER_WAIT_MS) > 0) {
        ssize_t r = read(out[0], buf, sizeof buf);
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

void printer_use(const PrinterTarget& t) {
    printer_port_close();
    target = t;
    chosen = true;
}

int printer_port_status() {
    choose();
    switch (target.kind) {
    case PrinterKind::Pipe: return command_input || command_found(target.where) ? READY : NOT_READY;
    case PrinterKind::File: return open_output() ? READY : NOT_READY;
    case PrinterKind::Device: {
        if (!open_output()) return NOT_READY;
        int s = 0, r = 0;
        do {
            r = ioctl(out_fd, LPGETSTATUS, &s);
        } while (r != 0 && errno == EINTR);
        return r == 0 ? pc_printer_status(s) : pc_status_without_answer(errno);
    }
    }
    return NOT_READY;
}

void printer_port_write(const void* bytes, std::size_t n) {
    choose();
    if (n == 0) return;
    if (target.kind == PrinterKind::Pipe) {
        // The setting names a shell command on purpose ("|lp -d office -o raw").
        // What the command says (lp's "request id is ...") would land on the
        // full-screen display: its output goes to /dev/null unless it redirects
        // it itself.
        if (!command_input) {
            std::string quiet = "exec >/dev/null 2>&1; " + target.where;
            command_input = popen(quiet.c_str(), "we");  // NOLINT(cert-env33-c)
        }
        if (!command_input) return;
        // A command that has ended takes nothing more; the report is lost as
        // on a printer switched off, and the program goes on.
        (void)std::fwrite(bytes, 1, n, command_input);
        (void)std::fflush(command_input);
        return;
    }
    if (job_lost || !open_output()) return;
    write_fd(static_cast<const char*>(bytes), n);
}

void printer_port_close() {
    if (command_input) {
        pclose(command_input);
        command_input = nullptr;
    }
    if (out_fd >= 0) {
        close(out_fd);
        out_fd = -1;
    }
    job_lost = false;
}
