// The real grayexp on a pseudo-terminal, started the way a job-control shell
// starts it: every signal that would end it leaves the terminal's modes as
// they were and ends it with 128 + signal; a stop and a continue set the
// terminal up and repaint it once.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

#include "support/record_fixtures.h"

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

    // Run in the program's process just before the exec, after the shell's
    // own settings (a signal ignored, a limit set).
    std::function<void()> in_child;

    bool start(const char* program, const std::function<void(const fs::path&)>& prepare = nullptr) {
        char tmpl[] = "/tmp/torvela-signals-XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir = tmpl;
        for (const auto& f : fs::directory_iterator(fs::path(TORVELA_SOURCE_DIR) / "data"))
            fs::copy_file(f.path(), dir / f.path().filename());
        if (prepare) prepare(dir);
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
            if (in_child) in_child();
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

// A second ending signal while the first still waits for the program to act
// on it: the handler itself restores the terminal and ends with 128 + the
// second. The program is stopped while both are sent, so that on SIGCONT
// both handlers run before a line of its own: Linux sets up the lower
// number's frame first and the higher's on top of it, so the higher's
// handler runs first and the lower's is the second. The program's own exit
// would say 128 + the higher (the first it was told of).
TEST(TermSignals, ASecondEndingSignalEndsAtOnceWithItsOwnStatus) {
    struct Pair {
        int first, second;  // sent in this order; first < second
    } pairs[] = {{SIGHUP, SIGTERM}, {SIGINT, SIGQUIT}, {SIGUSR1, SIGALRM}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(strsignal(p.first)) + " and " + strsignal(p.second));
        Job j;
        ASSERT_TRUE(j.start("grayexp"));
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
        std::size_t at = j.out.size();
        kill(j.prog, SIGSTOP);
        ASSERT_TRUE(j.read_until([&] { return j.stopped(); })) << "not stopped";
        kill(j.prog, p.first);
        kill(j.prog, p.second);
        kill(j.prog, SIGCONT);
        Report r;
        ASSERT_TRUE(j.finish(r)) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 128 + p.first)
            << "status " << (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -r.status);
        EXPECT_TRUE(same_modes(r.before, r.after)) << "termios not restored";
        EXPECT_NE(j.out.find("\x1b[?1049l", at), std::string::npos) << "the screen was not given back";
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

// A record of grayexp's file that can be saved again: an identifier and a time.
std::string bw_record(const char* id) {
    fix::Bw r;
    r.id = id;
    r.time = 12;
    r.fs = 3;
    return fix::bwn(r);
}

std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const F5_KEY = "\x1b[15~";
const char* const F6_KEY = "\x1b[17~";

// SIGTERM while the program waits for another process's lock on a record
// file: it ends at once, not when the wait of 5 s runs out.
TEST(TermSignals, TerminatingSignalEndsTheLockWaitAtOnce) {
    Job j;
    ASSERT_TRUE(j.start("grayexp", [](const fs::path& d) {
        std::ofstream(d / "OUT.BWN", std::ios::binary) << bw_record("B2");
    }));
    int fd = open((j.dir / "OUT.BWN").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &fl), 0);  // this process saves, as it were
    ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
    j.send(std::string(F5_KEY) + "\rOUT\rB2\r");
    usleep(500 * 1000);  // well into the wait
    std::size_t at = j.out.size();
    long long sent = now_ms();
    kill(j.prog, SIGTERM);
    Report r;
    ASSERT_TRUE(j.finish(r)) << "the program did not end";
    long long took = now_ms() - sent;
    close(fd);
    EXPECT_LT(took, 2000) << "ended after " << took << " ms: at the end of the wait, not at the signal";
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 128 + SIGTERM) << r.status;
    EXPECT_TRUE(same_modes(r.before, r.after)) << "termios not restored";
    std::string tail = j.out.substr(at);
    for (const char* seq : restore_sequences) EXPECT_NE(tail.find(seq), std::string::npos) << seq + 1;
}

// A signal the parent set to be ignored (nohup, trap '' TERM) stays ignored;
// the program goes on and ends as a person ends it.
TEST(TermSignals, SignalsTheParentIgnoredStayIgnored) {
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGUSR1}) {
        SCOPED_TRACE(strsignal(sig));
        Job j;
        j.in_child = [sig] { (void)signal(sig, SIG_IGN); };
        ASSERT_TRUE(j.start("grayexp"));
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
        kill(j.prog, sig);
        // Still there and answering: Down moves the marker.
        std::size_t at = j.out.size();
        j.send("\x1b[B");
        ASSERT_TRUE(j.read_until([&] { return j.out.find("\u2588", at) != std::string::npos; }))
            << "the program no longer answers";
        j.send("\x03");
        Report r;
        ASSERT_TRUE(j.finish(r));
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 130) << r.status;
        EXPECT_TRUE(same_modes(r.before, r.after));
    }
}

// A save past the file-size limit: the write fails (no SIGXFSZ ends the
// program), error 4 is shown, the file is as it was (a new one is not left
// behind) and the program goes on.
TEST(TermSignals, SaveBeyondTheFileSizeLimitIsErrorFour) {
    const std::string old = bw_record("A1") + bw_record("B2") + bw_record("D4") + bw_record("E5");
    struct Case {
        const char* what;
        bool existing;
        rlim_t limit;  // 4 records are 756 bytes, one is 189
    } cases[] = {{"an existing file", true, 800}, {"a new file", false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job j;
        j.in_child = [&c] {
            rlimit limit{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        ASSERT_TRUE(j.start("grayexp", [&](const fs::path& d) {
            std::ofstream(d / "NEGS.BWN", std::ios::binary) << old << bw_record("C3");
            if (c.existing) std::ofstream(d / "OUT.BWN", std::ios::binary) << old;
        }));
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
        // C3 is read (a file is read past the limit), then saved into OUT.
        j.send(std::string(F5_KEY) + "\rNEGS\rC3\r");
        ASSERT_TRUE(j.read_until([&] { return j.out.find("12.00") != std::string::npos; })) << "not read";
        std::size_t at = j.out.size();
        j.send(std::string(F6_KEY) + "\rOUT\r");
        ASSERT_TRUE(j.read_until([&] {
            return j.out.find("Can Not Open or Create Data File.", at) != std::string::npos;
        })) << "no error 4: "
            << j.out.substr(at);
        j.send("\r\x03");
        Report r;
        ASSERT_TRUE(j.finish(r));
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 130)
            << "status " << r.status << (WIFSIGNALED(r.status) ? " (killed by a signal)" : "");
        if (c.existing)
            EXPECT_EQ(file_bytes(j.dir / "OUT.BWN"), old);
        else
            EXPECT_FALSE(fs::exists(j.dir / "OUT.BWN")) << "an empty file left behind";
    }
}

// Writes all of bytes to the program, reading its output meanwhile so that
// neither side blocks the other; false when it did not all go within 60 s.
bool paste(Job& j, const std::string& bytes) {
    std::size_t done = 0;
    long long end = now_ms() + 60000;
    char buf[65536];
    while (done < bytes.size() && now_ms() < end) {
        pollfd pf{j.master, POLLIN | POLLOUT, 0};
        if (poll(&pf, 1, 100) <= 0) continue;
        if (pf.revents & POLLIN) {
            ssize_t n = read(j.master, buf, sizeof buf);
            if (n > 0) j.out.append(buf, static_cast<std::size_t>(n));
        }
        if (pf.revents & POLLOUT) {
            ssize_t w =
                write(j.master, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
            if (w > 0) done += static_cast<std::size_t>(w);
        }
    }
    return done == bytes.size();
}

// A megabyte pasted into the record list (each byte a type-ahead key): what
// goes past the key cap is dropped with a bell; a Ctrl-C typed right after it
// acts at once instead of after the whole paste has been worked off, and
// after a pause keys count again.
TEST(TermBurst, PastedMegabyteIsCutAndCtrlCActsAtOnce) {
    for (bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "keys after a pause" : "Ctrl-C right after the paste");
        Job j;
        ASSERT_TRUE(j.start("grayexp", [](const fs::path& d) {
            std::ofstream f(d / "NEGS.BWN", std::ios::binary);
            for (const char* id : {"ALPHA", "BETA", "GAMMA"}) f << bw_record(id);
        }));
        ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen";
        j.send(std::string(F5_KEY) + "\rNEGS\r\x1b[13~");  // F5, the path, the file, F3 LIST
        ASSERT_TRUE(j.read_until([&] { return j.out.find("GAMMA") != std::string::npos; })) << "no list";
        std::size_t at = j.out.size();
        ASSERT_TRUE(paste(j, std::string(1 << 20, 'x')));
        if (pause) {
            // F2 leaves the list and the dialog, F5 opens the dialog anew.
            usleep(300 * 1000);
            std::size_t mark = j.out.size();
            j.send(std::string("\x1bOQ\x1bOQ") + F5_KEY);
            ASSERT_TRUE(j.read_until([&] {
                return j.out.find("File Name Entry", mark) != std::string::npos;
            })) << "keys after the paste are not answered";
        }
        long long typed = now_ms();
        j.send("\x03");
        Report r;
        ASSERT_TRUE(j.finish(r)) << "the program did not end";
        long long took = now_ms() - typed;
        // Working off a whole megabyte took the list 23 s; the cap's 4096 keys take a fraction of one.
        EXPECT_LT(took, 5000) << "Ctrl-C acted " << took << " ms after it was typed";
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 130) << r.status;
        EXPECT_NE(j.out.find('\a', at), std::string::npos) << "no bell for the keys dropped";
        EXPECT_TRUE(same_modes(r.before, r.after));
        std::printf("%s: Ctrl-C acted %lld ms after it was typed\n", pause ? "after a pause" : "at once",
                    took);
    }
}

// --csv into a file past the file-size limit: the write fails and says so
// with status 1, instead of SIGXFSZ ending the program (status 153).
TEST(TermSignals, CsvPastTheFileSizeLimitIsAFailedWrite) {
    char tmpl[] = "/tmp/torvela-csv-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    {
        std::ofstream f(dir / "ROLL.BWN", std::ios::binary);
        for (int k = 0; k < 200; ++k) f << bw_record(("R" + std::to_string(k)).c_str());
    }
    pid_t pid = fork();
    if (pid == 0) {
        int out = open((dir / "out.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        (void)signal(SIGXFSZ, SIG_DFL);
        rlimit limit{1000, 1000};  // the header and a few rows
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string bin = std::string(TORVELA_BIN_DIR) + "/grayexp";
        execl(bin.c_str(), bin.c_str(), "--csv", (dir / "ROLL.BWN").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
        << "status " << status << (WIFSIGNALED(status) ? " (killed by a signal)" : "");
    EXPECT_NE(file_bytes(dir / "err.txt").find("could not write the output"), std::string::npos);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// FIFOs as the module's help file and as the error windows' help file: the
// program starts, shows its first error window and ends as a person ends it,
// none of it waiting for a writer that never comes.
TEST(TermSignals, FifoHelpFilesHoldNothingUp) {
    Job j;
    ASSERT_TRUE(j.start("grayexp", [](const fs::path& d) {
        for (const char* name : {"grayexp.hlp", "bwerr.hlp"}) {
            fs::remove(d / name);
            ASSERT_EQ(mkfifo((d / name).c_str(), 0600), 0);
        }
    }));
    ASSERT_TRUE(j.read_until([&] { return j.shows_frame(0); })) << "no main screen with a FIFO help file";
    std::size_t at = j.out.size();
    j.send(F6_KEY);  // no identifier, no time: error 3
    ASSERT_TRUE(j.read_until([&] {
        return j.out.find("Exposure Time or Negative I.D. Missing.", at) != std::string::npos;
    })) << "no error window";
    j.send("\r\x03");
    Report r;
    ASSERT_TRUE(j.finish(r));
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 130) << r.status;
}

// A FIFO as tvl2.txt, with the editor asked for: whatever the launcher does
// with it (waits in an open, refuses it), SIGTERM ends it at once with the
// terminal as it was.
TEST(TermSignals, TerminatingSignalEndsTheLauncherWithAFifoParameterFile) {
    Job j;
    ASSERT_TRUE(j.start("tvl2", [](const fs::path& d) {
        fs::remove(d / "tvl2.txt");
        ASSERT_EQ(mkfifo((d / "tvl2.txt").c_str(), 0600), 0);
    }));
    ASSERT_TRUE(j.read_until([&] { return j.out.find("MAIN MENU") != std::string::npos; }));
    j.send("\x1b[B\x1b[B\x1b[B\r");  // EDIT PARAMETER FILE
    usleep(500 * 1000);
    long long sent = now_ms();
    kill(j.prog, SIGTERM);
    Report r;
    ASSERT_TRUE(j.finish(r)) << "the program did not end";
    long long took = now_ms() - sent;
    EXPECT_LT(took, 2000) << "ended " << took << " ms after the signal";
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 128 + SIGTERM)
        << "status " << r.status << (WIFSIGNALED(r.status) ? " (killed by the signal)" : "");
    EXPECT_TRUE(same_modes(r.before, r.after)) << "termios not restored";
}

// The same megabyte typed into the launcher's editor (4.6 s of work before
// the cut): Ctrl-C right after it acts at once.
TEST(TermBurst, PastedMegabyteInTheEditorIsCut) {
    Job j;
    ASSERT_TRUE(j.start("tvl2"));
    ASSERT_TRUE(j.read_until([&] { return j.out.find("MAIN MENU") != std::string::npos; }));
    j.send("\x1b[B\x1b[B\x1b[B\r");  // EDIT PARAMETER FILE
    ASSERT_TRUE(j.read_until([&] { return j.out.find("Parameter File Editor") != std::string::npos; }));
    std::size_t at = j.out.size();
    ASSERT_TRUE(paste(j, std::string(1 << 20, 'x')));
    long long typed = now_ms();
    j.send("\x03");
    Report r;
    ASSERT_TRUE(j.finish(r)) << "the program did not end";
    long long took = now_ms() - typed;
    EXPECT_LT(took, 5000) << "Ctrl-C acted " << took << " ms after it was typed";
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 130) << r.status;
    EXPECT_NE(j.out.find('\a', at), std::string::npos) << "no bell for the keys dropped";
    EXPECT_TRUE(same_modes(r.before, r.after));
}

}  // namespace
