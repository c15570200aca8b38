// The lamp outputs and the thread that ends planned exposures.
#include "lamp.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "port/backend.h"
#include "port/fdio.h"

namespace {

constexpr int CHANNELS = 2;
const char* const setting_names[CHANNELS] = {"TORVELA_ENLARGER", "TORVELA_SAFELIGHT"};

using Clock = std::chrono::steady_clock;

// One channel's output. Written by lamp_configure (setting), by open_output
// (fd, the prepared bytes, opened, ok, why) and, under the mutex, by the
// switching calls and the thread (on, planned, off_at, failed). The signal
// handlers read only fd, kind and the prepared off command.
struct Output {
    LampSetting setting;
    volatile int fd = -1;  // serial, dtr, rts: the tty; gpio: the line request
    unsigned char on_bytes[4] = {}, off_bytes[4] = {};
    int modem_bit = 0;  // TIOCM_DTR or TIOCM_RTS
    gpio_v2_line_values on_values{}, off_values{};
    bool opened = false, ok = false;
    std::string why;
    long long command_ms = -1;  // a command's delay, measured at its first use
    bool on = false;
    bool planned = false;  // an exposure's off is planned at off_at
    timespec off_at{};
    // An exposure asked for and not yet begun: the thread switches it on and
    // plans its off from the same instant, so that both switchings are its own.
    bool start_wanted = false;
    long long start_ms = 0;
};

// A mutex that lends its holder the priority of a waiter: the program's
// thread may hold it (switching, looking at a device) when the lamp thread,
// at real-time priority, needs it to end an exposure; without inheritance
// a busy machine could keep the holder off the processor meanwhile.
class PiMutex {
public:
    PiMutex() {
        pthread_mutexattr_t a;
        pthread_mutexattr_init(&a);
        pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&m_, &a);
        pthread_mutexattr_destroy(&a);
    }
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;
    void lock() { pthread_mutex_lock(&m_); }
    void unlock() { pthread_mutex_unlock(&m_); }

private:
    pthread_mutex_t m_;
};

Output outputs[CHANNELS];
PiMutex lock;                      // guards the switching state of both outputs
std::condition_variable_any plan;  // a new plan or the end, for the thread
bool thread_started = false, stopping = false;
std::thread worker;

bool parse_int(const char* s, int lo, int hi, int* out) {
    if (!*s) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

timespec now_ts() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

timespec add_ms(timespec t, long long ms) {
    long long ns = static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec + ms * 1000000LL;
    t.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    t.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return t;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Runs "COMMAND on" or "COMMAND off" through the shell with nothing of the
// terminal's: true when it ran and exited 0.
bool run_command(const std::string& command, bool on) {
    std::string line = command + (on ? " on" : " off");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    char sh[] = "/bin/sh", dash_c[] = "-c";
    char* argv[] = {sh, dash_c, line.data(), nullptr};
    pid_t pid = -1;
    int r = posix_spawn(&pid, "/bin/sh", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool gpio_set(int fd, const gpio_v2_line_values& v) {
    gpio_v2_line_values copy = v;
    return ioctl(fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &copy) == 0;
}

// The switch itself; false when the output failed. Async-signal-safe for
// every kind but a command.
bool send(Output& o, bool on) {
    int fd = o.fd;
    switch (o.setting.kind) {
    case LampSetting::Serial: return fd >= 0 && write_all(fd, on ? o.on_bytes : o.off_bytes, 4);
    case LampSetting::Dtr:
    case LampSetting::Rts: return fd >= 0 && ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &o.modem_bit) == 0;
    case LampSetting::Gpio: return fd >= 0 && gpio_set(fd, on ? o.on_values : o.off_values);
    case LampSetting::Command: return run_command(o.setting.device, on);
    default: return false;
    }
}

// Under the lock: switches and keeps the state; a failure ends the output.
void switch_locked(Output& o, bool on) {
    if (!o.ok) return;
    // A command is slow: it runs only for a change. The other outputs take
    // the command again, which costs nothing and mends a missed one.
    if (o.setting.kind == LampSetting::Command && o.on == on && !o.planned && !o.start_wanted) return;
    o.planned = false;
    o.start_wanted = false;
    if (send(o, on)) {
        o.on = on;
        return;
    }
    o.ok = false;
    o.on = false;
    o.why = "the output failed";
}

// Sleeps to the earliest planned off, then switches it. The condition
// variable's wait may wake early or late by a scheduler's slice: it only
// brings the thread near the instant, which clock_nanosleep then keeps.
void run_thread() {
    (void)prctl(PR_SET_TIMERSLACK, 1UL);
    // A real-time priority where the system grants it; otherwise the normal one.
    sched_param sp{};
    sp.sched_priority = 10;
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
    std::unique_lock<PiMutex> held(lock);
    for (;;) {
        if (stopping) return;
        for (Output& o : outputs) {
            if (!o.start_wanted) continue;
            long long ms = o.start_ms;
            switch_locked(o, true);
            if (!o.on) continue;
            o.off_at = add_ms(now_ts(), ms);
            o.planned = true;
        }
        Output* next = nullptr;
        for (Output& o : outputs)
            if (o.planned && (!next || before(o.off_at, next->off_at))) next = &o;
        if (!next) {
            plan.wait(held);
            continue;
        }
        timespec at = next->off_at, near = add_ms(at, -3);
        if (before(now_ts(), near)) {
            auto until =
                Clock::time_point(std::chrono::seconds(near.tv_sec) + std::chrono::nanoseconds(near.tv_nsec));
            plan.wait_until(held, until);
            continue;  // a new plan, a cancel, or near the instant: look again
        }
        held.unlock();
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
        held.lock();
        // Cancelled or planned anew meanwhile: that plan stands.
        if (next->planned && next->off_at.tv_sec == at.tv_sec && next->off_at.tv_nsec == at.tv_nsec)
            switch_locked(*next, false);
    }
}

std::string reason(const std::string& device, int err) { return device + ": " + std::strerror(err); }

bool open_tty(Output& o) {
    const std::string& dev = o.setting.device;
    int fd = open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        o.why = reason(dev, errno);
        return false;
    }
    if (!isatty(fd)) {
        close(fd);
        o.why = dev + ": not a serial port";
        return false;
    }
    if (o.setting.kind == LampSetting::Serial) {
        termios t{};
        if (tcgetattr(fd, &t) == 0) {
            cfmakeraw(&t);
            t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
            t.c_cflag |= CS8 | CLOCAL | CREAD;
            cfsetispeed(&t, B9600);
            cfsetospeed(&t, B9600);
            (void)tcsetattr(fd, TCSANOW, &t);
        }
        relay_command(o.setting.channel, true, o.on_bytes);
        relay_command(o.setting.channel, false, o.off_bytes);
    } else {
        o.modem_bit = o.setting.kind == LampSetting::Dtr ? TIOCM_DTR : TIOCM_RTS;
        int bits = 0;
        if (ioctl(fd, TIOCMGET, &bits) != 0) {
            o.why = dev + ": no modem-control lines (" + std::strerror(errno) + ")";
            close(fd);
            return false;
        }
    }
    o.fd = fd;
    return true;
}

bool open_gpio(Output& o) {
    std::string chip = o.setting.device;
    if (chip.find('/') == std::string::npos)
        chip = (chip.rfind("gpiochip", 0) == 0 ? "/dev/" : "/dev/gpiochip") + chip;
    int cfd = open(chip.c_str(), O_RDWR | O_CLOEXEC);
    if (cfd < 0) {
        o.why = reason(chip, errno);
        return false;
    }
    gpio_v2_line_request req{};
    req.offsets[0] = static_cast<__u32>(o.setting.line);
    req.num_lines = 1;
    (void)std::snprintf(req.consumer, sizeof req.consumer, "torvela");
    req.config.flags = GPIO_V2_LINE_FLAG_OUTPUT | (o.setting.active_low ? GPIO_V2_LINE_FLAG_ACTIVE_LOW : 0);
    // The line starts inactive: the lamp off from the first instant.
    req.config.num_attrs = 1;
    req.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    req.config.attrs[0].attr.values = 0;
    req.config.attrs[0].mask = 1;
    int r = ioctl(cfd, GPIO_V2_GET_LINE_IOCTL, &req);
    int err = errno;
    close(cfd);
    if (r != 0) {
        o.why = chip + " line " + std::to_string(o.setting.line) + ": " + std::strerror(err);
        return false;
    }
    o.on_values.mask = o.off_values.mask = 1;
    o.on_values.bits = 1;
    o.off_values.bits = 0;
    o.fd = req.fd;
    return true;
}

void start_thread() {
    if (thread_started) return;
    thread_started = true;
    worker = std::thread(run_thread);
}

// Opens the output and switches it off: the lamp is off from the start.
void open_output(Output& o) {
    o.opened = true;
    bool opened = false;
    switch (o.setting.kind) {
    case LampSetting::None: return;
    case LampSetting::Bad: o.why = o.setting.error; return;
    case LampSetting::Serial:
    case LampSetting::Dtr:
    case LampSetting::Rts: opened = open_tty(o); break;
    case LampSetting::Gpio: opened = open_gpio(o); break;
    case LampSetting::Command: opened = true; break;
    }
    if (!opened) return;
    auto t0 = Clock::now();
    if (!send(o, false)) {
        o.why = o.setting.kind == LampSetting::Command ? "|" + o.setting.device + " off: failed"
                                                       : reason(o.setting.device, errno);
        return;
    }
    if (o.setting.kind == LampSetting::Command)
        o.command_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    o.ok = true;
}

// A device that has gone (an unplugged USB adapter hangs up its tty; a
// removed GPIO chip fails its requests) counts as failed.
void check_output(Output& o) {
    if (!o.ok || o.fd < 0) return;
    pollfd pf{o.fd, 0, 0};
    bool gone = poll(&pf, 1, 0) > 0 && (pf.revents & (POLLHUP | POLLERR | POLLNVAL));
    if (o.setting.kind == LampSetting::Gpio) {
        gpio_v2_line_values v{};
        v.mask = 1;
        gone = ioctl(o.fd, GPIO_V2_LINE_GET_VALUES_IOCTL, &v) != 0;
    }
    if (gone) {
        o.ok = false;
        o.on = false;
        o.planned = false;
        o.why = o.setting.device + ": the device has gone";
    }
}

Output* channel_output(int channel) {
    return channel >= 0 && channel < CHANNELS ? &outputs[channel] : nullptr;
}

}  // namespace

void relay_command(int channel, bool on, unsigned char out[4]) {
    out[0] = 0xA0;
    out[1] = static_cast<unsigned char>(channel);
    out[2] = on ? 1 : 0;
    out[3] = static_cast<unsigned char>(out[0] + out[1] + out[2]);
}

LampSetting parse_lamp_setting(const char* text) {
    LampSetting s;
    if (!text || !*text) return s;
    std::string t = text;
    auto bad = [&](const std::string& why) {
        s.kind = LampSetting::Bad;
        s.error = t + ": " + why;
        return s;
    };
    if (t[0] == '|') {
        s.kind = LampSetting::Command;
        s.device = t.substr(1);
        if (s.device.find_first_not_of(" \t") == std::string::npos) return bad("no command");
        return s;
    }
    std::size_t colon = t.find(':');
    if (colon == std::string::npos) return bad("not serial:, dtr:, rts:, gpio: or |command");
    std::string kind = t.substr(0, colon), rest = t.substr(colon + 1);
    if (kind == "dtr" || kind == "rts") {
        s.kind = kind == "dtr" ? LampSetting::Dtr : LampSetting::Rts;
        s.device = rest;
        return rest.empty() ? bad("no device") : s;
    }
    if (kind == "serial") {
        s.kind = LampSetting::Serial;
        std::size_t last = rest.rfind(':');
        if (last != std::string::npos && parse_int(rest.c_str() + last + 1, 1, 255, &s.channel))
            rest.resize(last);
        else if (last != std::string::npos && rest.find('/') != std::string::npos && last > rest.rfind('/'))
            return bad("the channel is 1 to 255");
        s.device = rest;
        return rest.empty() ? bad("no device") : s;
    }
    if (kind == "gpio") {
        s.kind = LampSetting::Gpio;
        std::size_t c2 = rest.find(':');
        if (c2 == std::string::npos) return bad("gpio:CHIP:LINE[:low]");
        s.device = rest.substr(0, c2);
        std::string line = rest.substr(c2 + 1);
        std::size_t c3 = line.find(':');
        if (c3 != std::string::npos) {
            if (line.substr(c3 + 1) != "low") return bad("the line's polarity is \"low\" or nothing");
            s.active_low = true;
            line.resize(c3);
        }
        if (s.device.empty() || !parse_int(line.c_str(), 0, GPIO_V2_LINES_MAX * 1024, &s.line))
            return bad("gpio:CHIP:LINE[:low]");
        return s;
    }
    return bad("not serial:, dtr:, rts:, gpio: or |command");
}

void lamp_configure() {
    for (int k = 0; k < CHANNELS; ++k) outputs[k].setting = parse_lamp_setting(std::getenv(setting_names[k]));
}

void lamp_all_off_signal_safe() {
    for (Output& o : outputs)
        if (o.fd >= 0 && o.setting.kind != LampSetting::Command) (void)send(o, false);
}

void lamp_all_off() {
    {
        std::lock_guard<PiMutex> g(lock);
        // A command runs only where it is needed: a networked plug is slow.
        for (Output& o : outputs)
            if (o.ok && (o.on || o.setting.kind != LampSetting::Command)) switch_locked(o, false);
        stopping = true;
    }
    plan.notify_all();
    if (worker.joinable()) worker.join();
    // A failed exec carries on: the next exposure starts the thread again.
    std::lock_guard<PiMutex> g(lock);
    stopping = false;
    thread_started = false;
}

bool be_lamp_open(int channel, char* why, std::size_t size) {
    Output* o = channel_output(channel);
    if (!o) return false;
    std::lock_guard<PiMutex> g(lock);
    if (!o->opened) open_output(*o);
    std::string text = o->why;
    if (o->ok && o->command_ms >= 0)
        text = "|" + o->setting.device + ": " + std::to_string(o->command_ms) + " ms to switch";
    if (why && size) (void)std::snprintf(why, size, "%s", text.c_str());
    return o->ok;
}

void be_lamp_set(int channel, bool on) {
    Output* o = channel_output(channel);
    if (!o) return;
    std::lock_guard<PiMutex> g(lock);
    switch_locked(*o, on);
}

void be_lamp_expose(int channel, long long ms) {
    Output* o = channel_output(channel);
    if (!o) return;
    {
        std::lock_guard<PiMutex> g(lock);
        if (!o->ok) return;
        start_thread();
        // The thread switches it on; until then it counts as on already.
        o->planned = false;
        o->start_wanted = true;
        o->start_ms = ms;
        o->on = true;
    }
    plan.notify_all();
}

bool be_lamp_on(int channel) {
    Output* o = channel_output(channel);
    if (!o) return false;
    std::lock_guard<PiMutex> g(lock);
    return o->on;
}

bool be_lamp_ok(int channel) {
    Output* o = channel_output(channel);
    if (!o) return false;
    std::lock_guard<PiMutex> g(lock);
    check_output(*o);
    return o->ok;
}
