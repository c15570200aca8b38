// The lamp's exposures: the real grayexp in a pseudo-terminal switches a
// relay board that is another pseudo-terminal; the interval between the on
// and the off command, as the relay's reader sees them, against the set
// time, with every core kept busy by this benchmark. The anchor is the
// fairest possible switcher measured in the same run: a thread of this
// process that writes the same on, sleeps with clock_nanosleep to the
// absolute instant and writes the off, read by the same reader.
//   bench_lamp [REPEATS]   (default 3 of 2 s, 2 of 10 s, 1 of 60 s)
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "pty.h"

namespace {

const std::string relay_on("\xA0\x01\x01\xA2", 4), relay_off("\xA0\x01\x00\xA1", 4);

double mono() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The relay's side: the master of a pseudo-terminal, read as the bytes come.
struct Relay {
    int master = -1;
    std::string slave;
    std::string bytes;
    std::vector<double> at;  // the time each byte was read
    bool open() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        slave = ptsname(master);
        return true;
    }
    // Reads until an off command follows an on command after `from`; the
    // interval between them in seconds, or -1 after limit_s.
    double interval(std::size_t from, double limit_s) {
        double end = mono() + limit_s;
        for (;;) {
            std::size_t on = bytes.find(relay_on, from);
            std::size_t off = on == std::string::npos ? on : bytes.find(relay_off, on + 4);
            if (off != std::string::npos) return at[off + 3] - at[on + 3];
            double left = end - mono();
            if (left <= 0) return -1;
            pollfd pf{master, POLLIN, 0};
            if (poll(&pf, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
            char buf[64];
            ssize_t n = read(master, buf, sizeof buf);
            double t = mono();
            for (ssize_t k = 0; k < n; ++k) at.push_back(t);
            if (n > 0) bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
};

// Busy loops on every core, until stopped.
std::vector<pid_t> load_every_core() {
    std::vector<pid_t> pids;
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    for (long k = 0; k < n; ++k) {
        pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the benchmark
            // The normal policy, whatever this benchmark runs at: load, not a lock-up.
            sched_param sp{};
            (void)sched_setscheduler(0, SCHED_OTHER, &sp);
            volatile unsigned long x = 0;
            for (;;) x = x + 1;
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

void stop(const std::vector<pid_t>& pids) {
    for (pid_t p : pids) kill(p, SIGKILL);
    for (pid_t p : pids) waitpid(p, nullptr, 0);
}

struct Figures {
    double median_ms, worst_ms;
};

Figures figures(std::vector<double> errors) {
    std::sort(errors.begin(), errors.end());
    if (errors.empty()) return {NAN, NAN};
    return {errors[errors.size() / 2] * 1000, errors.back() * 1000};
}

// The anchor: on, clock_nanosleep to the absolute instant, off, from a thread.
double anchor_once(Relay& relay, double seconds) {
    std::size_t from = relay.bytes.size();
    int fd = open(relay.slave.c_str(), O_RDWR | O_NOCTTY);
    std::thread t([&] {
        // The program's lamp thread asks for real-time priority: the anchor too.
        sched_param sp{};
        sp.sched_priority = 10;
        (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
        timespec at{};
        clock_gettime(CLOCK_MONOTONIC, &at);
        (void)!write(fd, relay_on.data(), 4);
        long long ns = at.tv_nsec + static_cast<long long>(seconds * 1e9);
        at.tv_sec += static_cast<time_t>(ns / 1000000000LL);
        at.tv_nsec = static_cast<long>(ns % 1000000000LL);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
        (void)!write(fd, relay_off.data(), 4);
    });
    double got = relay.interval(from, seconds + 5);
    t.join();
    close(fd);
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 0;
    struct Length {
        double seconds;
        const char* digits;  // as typed into the time field
        int runs;
    } lengths[] = {{2, "00200", repeats ? repeats : 3},
                   {10, "01000", repeats ? repeats : 2},
                   {60, "06000", repeats ? repeats : 1}};
    char dir[] = "/tmp/torvela-bench-lamp-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string data = std::string(TORVELA_BIN_DIR) + "/../share/torvela";
    std::string copy = "cp '" + data + "'/* '" + dir + "'/";
    if (std::system(copy.c_str()) != 0) return 1;
    std::vector<pid_t> load = load_every_core();
    // The reader at real-time priority where granted, so that what is measured
    // is the switching, not the reader's own wake under the load; what it
    // starts (the program) gets the normal policy back.
    sched_param rt{};
    rt.sched_priority = 20;
    bool rt_reader = sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &rt) == 0;
    std::printf(
        "Lamp exposures through a pseudo-terminal relay board, every core (%zu) kept busy by the "
        "benchmark; the reader and the lamp thread %s:\n\n",
        load.size(), rt_reader ? "at real-time priority" : "at normal priority (real-time refused)");
    std::printf(
        "| exposure | runs | median \\|interval - set\\|, ms | worst, ms | anchor median, ms | anchor "
        "worst, ms |\n|---|---|---|---|---|---|\n");
    for (const Length& len : lengths) {
        Relay relay;
        if (!relay.open()) break;
        setenv("TORVELA_ENLARGER", ("serial:" + relay.slave).c_str(), 1);
        setenv("TORVELA_PRINTER", "/dev/null", 1);
        Pty p;
        if (!pty_start(p, std::string(TORVELA_BIN_DIR) + "/grayexp", dir)) break;
        pty_settle(p);
        pty_send(p, "\x1b[B");
        pty_settle(p);
        pty_send(p, "\r");
        pty_settle(p);
        pty_send(p, std::string(len.digits) + "\r");
        pty_settle(p);
        pty_send(p, "\x1b[19~");
        pty_settle(p);
        std::vector<double> ours, anchor;
        for (int k = 0; k < len.runs; ++k) {
            std::size_t from = relay.bytes.size();
            std::atomic<bool> done{false};
            std::thread reader([&] {
                if (rt_reader) (void)sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &rt);
                double got = relay.interval(from, len.seconds + 5);
                if (got >= 0) ours.push_back(std::fabs(got - len.seconds));
                done = true;
            });
            pty_send(p, " ");
            // The program's screen output is read meanwhile so that it never blocks.
            while (!done) pty_settle(p, 50, 500);
            reader.join();
            pty_settle(p, 300);
            double a = anchor_once(relay, len.seconds);
            if (a >= 0) anchor.push_back(std::fabs(a - len.seconds));
        }
        pty_send(p, "\x03");
        pty_wait(p);
        Figures f = figures(ours), fa = figures(anchor);
        std::printf("| %.0f s | %zu | %.2f | %.2f | %.2f | %.2f |\n", len.seconds, ours.size(), f.median_ms,
                    f.worst_ms, fa.median_ms, fa.worst_ms);
        std::fflush(stdout);
    }
    stop(load);
    std::string rm = std::string("rm -rf '") + dir + "'";
    (void)std::system(rm.c_str());
    return 0;
}
