// The terminal back end's timed wait in a real pseudo-terminal: the deadline
// holds on the monotonic clock whatever the terminal sends, the wait sleeps
// in the kernel, and an Esc still comes through a run of short waits.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "port/keys.h"
#include "support/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
    pid_t pid = -1;
    int fd = -1;
};

Probe start(const std::vector<std::string>& args, const char* display = nullptr) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    Probe p;
    p.pid = forkpty(&p.fd, nullptr, nullptr, &ws);
    if (p.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        unsetenv("TORVELA_NOMOUSE");
        if (display)
            setenv("TORVELA_DISPLAY", display, 1);
        else
            unsetenv("TORVELA_DISPLAY");
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TERM_PROBE, argv.data());
        _exit(127);
    }
    return p;
}

// Reads what the program draws (so that it never blocks on output) and, while
// the program runs, sends it `flood` again and again; after `after_ms` sends
// `once` one time. Returns the exit status and the CPU the program used (ms).
struct Ended {
    int status = -1;
    long cpu_ms = 0;
};

Ended drive(Probe& p, const std::string& flood, const std::string& once = "", int after_ms = 0,
            std::string* seen = nullptr) {
    auto t0 = Clock::now();
    bool sent = once.empty();
    Ended e;
    char buf[4096];
    for (;;) {
        rusage ru{};
        int status = 0;
        if (wait4(p.pid, &status, WNOHANG, &ru) == p.pid) {
            e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            e.cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000L +
                       (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000L;
            break;
        }
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        if (ms > 30000) {  // a generous bound: the program is stuck
            kill(p.pid, SIGKILL);
            continue;
        }
        if (!sent && ms >= after_ms) {
            (void)!write(p.fd, once.data(), once.size());
            sent = true;
        }
        pollfd pf{p.fd, static_cast<short>(POLLIN | (flood.empty() ? 0 : POLLOUT)), 0};
        if (poll(&pf, 1, 5) > 0) {
            if (pf.revents & POLLIN) {
                ssize_t n = read(p.fd, buf, sizeof buf);
                if (n > 0 && seen) seen->append(buf, static_cast<std::size_t>(n));
            }
            if (pf.revents & POLLOUT) (void)!write(p.fd, flood.data(), flood.size());
        }
    }
    close(p.fd);
    return e;
}

// The probe's "a b" answer.
std::pair<long long, long long> answer(const harness::TempDir& dir) {
    std::ifstream in(dir.file("out"));
    long long a = -1, b = -1;
    in >> a >> b;
    return {a, b};
}

TEST(TermWait, TimeoutHoldsWhileTheTerminalFloods) {
    harness::TempDir dir;
    // Sequences the decoder drops whole and mouse reports that move nothing:
    // input that brings the program nothing.
    std::string noise;
    for (int k = 0; k < 64; ++k) noise += "\x1b[99~\x1b[<35;10;10M";
    Probe p = start({"term_probe", "within", "1000", dir.file("out")});
    Ended e = drive(p, noise);
    ASSERT_EQ(e.status, 0);
    auto [key, elapsed] = answer(dir);
    EXPECT_EQ(key, 0) << "the noise read as a key";
    EXPECT_GE(elapsed, 1000);
    // A wait that started its timeout again at each read would last as long as the flood.
    EXPECT_LT(elapsed, 6000);
}

TEST(TermWait, KeyEndsTheWaitEarly) {
    harness::TempDir dir;
    Probe p = start({"term_probe", "within", "20000", dir.file("out")});
    Ended e = drive(p, "", "k", 300);
    ASSERT_EQ(e.status, 0);
    auto [key, elapsed] = answer(dir);
    EXPECT_EQ(key, 'k');
    EXPECT_LT(elapsed, 15000);
}

TEST(TermWait, WaitSleepsInTheKernel) {
    harness::TempDir dir;
    Probe p = start({"term_probe", "within", "2000", dir.file("out")});
    Ended e = drive(p, "");
    ASSERT_EQ(e.status, 0);
    auto [key, elapsed] = answer(dir);
    EXPECT_EQ(key, 0);
    EXPECT_GE(elapsed, 2000);
    // A polling loop would burn most of the two seconds.
    EXPECT_LT(e.cpu_ms, 1000);
}

TEST(TermWait, LoneEscComesThroughShortWaits) {
    // Each wait is shorter than the Esc delay: the delay runs on the clock
    // from the byte's arrival, not from the start of each wait.
    harness::TempDir dir;
    Probe p = start({"term_probe", "short", dir.file("out")});
    Ended e = drive(p, "", "\x1b", 300);
    ASSERT_EQ(e.status, 0);
    auto [key, calls] = answer(dir);
    EXPECT_EQ(key, ESC);
    EXPECT_LT(calls, 3000);
}

TEST(TermWait, ALoneEscCountsAtOnceWhenAsked) {
    // Without the wait for a digit, Esc sent at 0.3 s ends a 5 s wait long
    // before the second that would make Esc 1 into F1 has passed.
    harness::TempDir dir;
    Probe p = start({"term_probe", "escnow", "5000", dir.file("out")});
    Ended e = drive(p, "", "\x1b", 300);
    ASSERT_EQ(e.status, 0);
    auto [key, elapsed] = answer(dir);
    EXPECT_EQ(key, ESC);
    EXPECT_LT(elapsed, 1000);
}

TEST(TermWait, AProgramChangeInTheDarkroomKeepsTheDarkScreen) {
    // The program is replaced by a shell that writes nothing: what the
    // terminal got is all the first program sent. In the darkroom palette
    // it never leaves the alternate screen nor resets the colours (the
    // shell's screen in its own colours would light the easel); in the
    // normal palette it restores the terminal as at every exit.
    for (const char* display : {"darkroom", "normal"}) {
        SCOPED_TRACE(display);
        bool dark = std::string(display) == "darkroom";
        harness::TempDir dir;
        dir.write("next", "#!/bin/sh\nexec sleep 0.3\n");
        ASSERT_EQ(chmod(dir.file("next").c_str(), 0755), 0);
        Probe p = start({"term_probe", "exec", dir.file("next"), dir.file("out")}, display);
        std::string seen;
        Ended e = drive(p, "", "", 0, &seen);
        ASSERT_EQ(e.status, 0);
        ASSERT_NE(seen.find("probe"), std::string::npos) << "the screen was not shown";
        EXPECT_EQ(seen.find("\x1b[?1049l") == std::string::npos, dark);
        EXPECT_EQ(seen.find("\x1b[0m") == std::string::npos, dark);
        EXPECT_NE(seen.find("\x1b[?1049h"), std::string::npos);
    }
}

}  // namespace
