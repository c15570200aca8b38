// Runs a real program in a pseudo-terminal of 80x25 for the benchmarks:
// keys in, output bytes counted, quiet periods detected.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct Pty {
    pid_t pid = -1;
    int fd = -1;
    long long bytes = 0;     // output bytes read so far
    std::string tail;        // the last output read (up to 64 KiB)
    double started = 0;      // now_seconds() at start
    double exec_at = 0;      // now_seconds() as the child started the program (after the fork)
    double last_output = 0;  // now_seconds() of the last byte read
};

// Starts path with args in dir with TERM=xterm-256color in a UTF-8 locale;
// false when it cannot start.
bool pty_start(Pty& p, const std::string& path, const std::string& dir,
               const std::vector<std::string>& args = {});
void pty_send(Pty& p, const std::string& bytes);
// Reads output until none came for quiet_ms (or the program ended); returns bytes read.
long long pty_settle(Pty& p, int quiet_ms = 150, int limit_ms = 5000);
// Waits for the program to end; returns its exit status, and its peak resident KiB in *maxrss_kib.
int pty_wait(Pty& p, long* maxrss_kib = nullptr);
// Peak resident KiB of the program's image so far (VmHWM: a fork's copy of
// its parent before the exec does not count, as it does in ru_maxrss).
long pty_peak_kib(const Pty& p);
// CPU ticks (user + system) the program has used so far.
long pty_cpu_ticks(const Pty& p);
double now_seconds();
