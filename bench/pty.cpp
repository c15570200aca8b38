#include "pty.h"

#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The child's clock reading just before exec, shared with the parent: a
// start-up counts from there, not from a fork of this larger process.
double* exec_clock() {
    static double* shared = [] {
        void* m = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return m == MAP_FAILED ? nullptr : static_cast<double*>(m);
    }();
    return shared;
}

}  // namespace

bool pty_start(Pty& p, const std::string& path, const std::string& dir,
               const std::vector<std::string>& args) {
    // Built before the fork: the child only execs.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    double* clock = exec_clock();
    if (clock) *clock = 0;
    p.started = now_seconds();
    p.pid = forkpty(&p.fd, nullptr, nullptr, &ws);
    if (p.pid < 0) return false;
    if (p.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("NO_COLOR");
        setenv("TORVELA_PRINTER", "/dev/null", 1);
        if (clock) *clock = now_seconds();
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return true;
}

void pty_send(Pty& p, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(p.fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

long long pty_settle(Pty& p, int quiet_ms, int limit_ms) {
    long long got = 0;
    double end = now_seconds() + limit_ms / 1000.0;
    char buf[65536];
    for (;;) {
        pollfd pfd{p.fd, POLLIN, 0};
        int left = static_cast<int>((end - now_seconds()) * 1000);
        if (left <= 0) break;
        int r = poll(&pfd, 1, quiet_ms < left ? quiet_ms : left);
        if (r <= 0) break;
        ssize_t n = read(p.fd, buf, sizeof buf);
        if (n <= 0) break;
        got += n;
        p.last_output = now_seconds();
        p.tail.append(buf, static_cast<std::size_t>(n));
        if (p.tail.size() > 65536) p.tail.erase(0, p.tail.size() - 65536);
    }
    p.bytes += got;
    if (got > 0 && p.exec_at == 0 && exec_clock()) p.exec_at = *exec_clock();
    return got;
}

int pty_wait(Pty& p, long* maxrss_kib) {
    int status = 0;
    rusage ru{};
    pty_settle(p, 50, 2000);
    wait4(p.pid, &status, 0, &ru);
    if (maxrss_kib) *maxrss_kib = ru.ru_maxrss;
    close(p.fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long pty_cpu_ticks(const Pty& p) {
    std::ifstream in("/proc/" + std::to_string(p.pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close_paren = s.rfind(')');
    if (close_paren == std::string::npos) return -1;
    std::istringstream fields(s.substr(close_paren + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> f; ++k) {
        if (k == 14) utime = std::atol(f.c_str());
        if (k == 15) stime = std::atol(f.c_str());
    }
    return utime + stime;
}

long pty_peak_kib(const Pty& p) {
    std::ifstream in("/proc/" + std::to_string(p.pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
