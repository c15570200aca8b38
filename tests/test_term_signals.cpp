// The real grayexp on a pseudo-terminal, started the way a job-control shell
// starts it: every signal that would end it leaves the terminal's modes as
// they were and ends it with 128 + signal; a stop and a continue set the
// terminal up and repaint it once.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What the shell saw: the terminal's modes before the program and after it, and its status.
struct Report {
    termios before{}, after{};
    int status = 0;
};

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// A pseudo-terminal of 80x25 whose session leader plays the shell: the
// program runs in a process group of its own in the foreground, so that
// SIGTSTP stops it as it stops a job.
struct Job {
    int master = -1;
    pid_t shell = -1, prog = -1;
    int report_fd = -1;
    std::string out;  // all the program wrote
    fs::path dir;

    ~Job() {
        if (prog > 0) kill(prog, SIGKILL);
        if (shell > 0) waitpid(shell, nullptr, 0);
        if (master >= 0) close(master);
        if (report_fd >= 0) close(report_fd);
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    bool start(const char* program) {
        char tmpl[] = "/tmp/torvela-signals-XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir = tmpl;
        for (const auto& f : fs::directory_iterator(fs::path(TORVELA_SOURCE_DIR) / "data"))
            fs::copy_file(f.path(), dir / f.path().filename());
        std::string path = std::string(TORVELA_BIN_DIR) + "/" + program;
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return false;
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        shell = forkpty(&master, nullptr, nullptr, &ws);
        if (shell < 0) return false;
        if (shell == 0) {
            close(pipe_fds[0]);
            run_shell(path, pipe_fds[1]);
        }
        close(pipe_fds[1]);
        report_fd = pipe_fds[0];
        fcntl(master, F_SETFL, O_NONBLOCK);
        return read_exact(&prog, sizeof prog);
    }

    // The shell's side, in the forked session leader.
    [[noreturn]] void run_shell(const std::string& path, int report) const {
        Report r;
        tcgetattr(STDIN_FILENO, &r.before);
        pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            sigset_t ttou;
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            sigprocmask(SIG_BLOCK, &ttou, nullptr);
            tcsetpgrp(STDIN_FILENO, getpid());
            // As a shell leaves them: every signal at its default, none blocked, no core files.
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP)
                    (void)signal(sig, SIG_DFL);  // some are the C library's own
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("HOME", dir.c_str(), 1);
            setenv("TORVELA_PRINTER", "/dev/null", 1);
            for (const char* v : {"NO_COLOR", "TMUX", "ESCDELAY", "TORVELA_NOMOUSE"}) unsetenv(v);
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(child, child);
        (void)!write(report, &child, sizeof child);
        int status = 0;
        for (;;) {
            pid_t w = waitpid(child, &status, WUNTRACED);
            if (w < 0 && errno == EINTR) continue;
            if (w > 0 && WIFSTOPPED(status)) continue;  // "fg" is the test's SIGCONT
            break;
        }
        r.status = status;
        tcgetattr(STDIN_FILENO, &r.after);
        (void)!write(report, &r, sizeof r);
        _exit(0);
    }

    bool read_exact(void* p, std::size_t n) const {
        auto* bytes = static_cast<char*>(p);
        while (n > 0) {
            ssize_t got = read(report_fd, bytes, n);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            bytes += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    // Reads the program's output until done() holds, for up to 10 s.
    bool read_until(const std::function<bool()>& done) {
        long long end = now_ms() + 10000;
        while (!done()) {
            long long left = end - now_ms();
            if (left <= 0) return false;
            // A short wait: done() may ask about more than the output (the program's state).
            pollfd pf{master, POLLIN, 0};
            if (poll(&pf, 1, left < 20 ? static_cast<int>(left) : 20) <= 0) continue;
            char buf[8192];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<std::size_t>(n));
            if (n <= 0 && errno != EAGAIN && errno != EINTR) return done();  // the terminal has closed
        }
        return true;
    }

    // A full frame (screen cleared, the module's title, the cursor's state last) from out[from] on.
    bool shows_frame(std::size_t from) const {
        std::size_t clear = out.find("\x1b[2J", from);
        if (clear == std::string::npos) return false;
        std::size_t title = out.find("BLACK AND WHITE PRINTING MODULE", clear);
        return title != std::string::npos && out.find("\x1b[?25l", title) != std::string::npos;
    }

    bool stopped() const {
        std::ifstream stat("/proc/" + std::to_string(prog) + "/stat");
        std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::size_t paren = s.rfind(')');
        return paren != std::string::npos && paren + 2 < s.size() && s[paren + 2] == 'T';
    }

    void send(const std::string& bytes) const { (void)!write(master, bytes.data(), bytes.size()); }

    // Drains the output until the shell reports the end.
    bool finish(Report& r) {
        fcntl(report_fd, F_SETFL, O_NONBLOCK);
        bool got = false;
        std::size_t have = 0;
        read_until([&] {
            ssize_t n = read(report_fd, reinterpret_cast<char*>(&r) + have, sizeof r - have);
            if (n > 0) have += static_cast<std::size_t>(n);
            got = have == sizeof r;
            return got;
        });
        if (got) {
            waitpid(shell, nullptr, 0);
            shell = -1;
            prog = -1;
            // The report can come before the last of the output has been read:
            // read on until the terminal reports that its other side has closed.
            long long end = now_ms() + 2000;
            char buf[8192];
            while (now_ms() < end) {
                pollfd pf{master, POLLIN, 0};
                if (poll(&pf, 1, 100) <= 0) continue;
                ssize_t n = read(master, buf, sizeof buf);
                if (n > 0)
                    out.append(buf, static_cast<std::size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    break;
            }
        }
        return got;
    }
};

const char* const restore_sequences[] = {"\x1b[?1049l", "\x1b[?25h", "\x1b[?1000l", "\x1b[?7h", "\x1b[0m"};

TEST(TermSignals, EverySignalThatWouldEndTheProgramRestoresTheTerminalFirst) {
    const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT,  SIGUSR1,      SIGUSR2,   SIGALRM,
                           SIGTERM, SIGSTKFLT, SIGXCPU,  SIGXFSZ,      SIGVTALRM, SIGPROF,
                           SIGIO,   SIGPWR,    SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    for (int sig : signals) {
        SCOPED_TRACE(std::string("signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")");
        Job j;
        ASSERT_TRUE(j.start("grayexp"));
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
        std::size_t at = j.out.size();
        kill(j.prog, sig);
        Report r;
        ASSERT_TRUE(j.finish(r)) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 128 + sig)
            << "status " << r.status << (WIFSIGNALED(r.status) ? ": killed by the signal" : "");
        EXPECT_TRUE(same_modes(r.before, r.after)) << "termios not restored";
        std::string tail = j.out.substr(at);
        for (const char* seq : restore_sequences) EXPECT_NE(tail.find(seq), std::string::npos) << seq + 1;
    }
}

TEST(TermSignals, CrashSignalsRestoreTheTerminalAndKeepTheirEffect) {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(std::string("signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")");
        Job j;
        ASSERT_TRUE(j.start("grayexp"));
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
        kill(j.prog, sig);
        Report r;
        ASSERT_TRUE(j.finish(r)) << "the program did not end";
        // Killed by the signal (a sanitizer build may report it and exit instead).
        EXPECT_TRUE(WIFSIGNALED(r.status) ? WTERMSIG(r.status) == sig : WEXITSTATUS(r.status) != 0)
            << "status " << r.status;
        EXPECT_TRUE(same_modes(r.before, r.after)) << "termios not restored";
        EXPECT_NE(j.out.rfind("\x1b[?1049l"), std::string::npos);
    }
}

TEST(TermSignals, StopAndContinueSetUpAndRepaintOnce) {
    struct Way {
        const char* what;
        std::function<void(Job&)> stop;
        bool restores;  // SIGSTOP cannot be caught: the terminal stays set up
    } ways[] = {
        {"Ctrl-Z", [](Job& j) { j.send("\x1a"); }, true},
        {"SIGTSTP", [](Job& j) { kill(j.prog, SIGTSTP); }, true},
        {"SIGSTOP", [](Job& j) { kill(j.prog, SIGSTOP); }, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Job j;
        ASSERT_TRUE(j.start("grayexp"));
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
        std::size_t first_end = j.out.size();
        std::size_t frame_bytes = first_end - j.out.find("\x1b[0m\x1b[2J");
        way.stop(j);
        ASSERT_TRUE(j.read_until([&] { return j.stopped(); })) << "not stopped";
        if (way.restores) {
            ASSERT_TRUE(j.read_until([&] {
                return j.out.find("\x1b[?1049l", first_end) != std::string::npos;
            })) << "stopped without restoring the terminal";
        }
        std::size_t at = j.out.size();
        kill(j.prog, SIGCONT);  // what fg does
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(at); })) << "no repaint";
        std::size_t repainted = j.out.size();
        // A key read after the continue: everything the continue sent comes before its answer.
        j.send("\x1b[B");
        ASSERT_TRUE(j.read_until([&] { return j.out.find("\u2588", repainted) != std::string::npos; }))
            << "Down did not move the marker";
        std::string after = j.out.substr(at);
        EXPECT_EQ(count(after, "\x1b[?1049h"), 1u) << "set up more than once";
        EXPECT_EQ(count(after, "\x1b[2J"), 1u) << "repainted more than once";
        std::size_t continue_bytes = repainted - at;
        EXPECT_LT(continue_bytes, frame_bytes + 100) << "a frame of " << frame_bytes << " bytes";
        std::printf("%s, then SIGCONT: %zu bytes for a frame of %zu\n", way.what, continue_bytes,
                    frame_bytes);
        j.send("\x03");  // Ctrl-C
        Report r;
        ASSERT_TRUE(j.finish(r));
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 130) << r.status;
        EXPECT_TRUE(same_modes(r.before, r.after)) << "termios not restored at the end";
    }
}

// The screen modes wait for the first frame and the last frame for the
// restore; nothing of either may be lost or come out of order.
TEST(TermSignals, ModesComeWithTheFirstFrameAndTheLastFrameBeforeTheRestore) {
    Job j;
    ASSERT_TRUE(j.start("tvl2"));
    ASSERT_TRUE(j.read_until([&] { return j.out.find("MAIN MENU") != std::string::npos; }));
    const std::string modes = "\x1b[?1049h\x1b[?7l\x1b[?1h\x1b>\x1b[?25l\x1b[?1000h\x1b[?1003h\x1b[?1006h";
    EXPECT_EQ(j.out.substr(0, modes.size() + 8), modes + "\x1b[0m\x1b[2J");
    j.send("\x1bOQ");  // F2: leave
    Report r;
    ASSERT_TRUE(j.finish(r));
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
    EXPECT_TRUE(same_modes(r.before, r.after));
    const std::string restore =
        "\x18\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1l\x1b>\x1b[?7h\x1b[?1049l";
    ASSERT_TRUE(j.out.ends_with(restore));
    // The cleared screen, with the cursor shown in the corner, just before it.
    std::string last = j.out.substr(0, j.out.size() - restore.size());
    EXPECT_GT(last.rfind("\x1b[80X"), last.rfind("MAIN MENU"));
    EXPECT_TRUE(last.ends_with("\x1b[80X\x1b[4 q\x1b[H\x1b[?25h"));
}

}  // namespace
