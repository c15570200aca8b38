// The real grayexp on a pseudo-terminal switching a lamp: a second
// pseudo-terminal stands in for the USB relay board (the test reads its bytes
// and their times), a script records the calls of a lamp command. Every way
// out of a count leaves the relay off.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace {

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The board's commands for channel 1, from its documented checksum: A0 + 01 + state.
const std::string relay_on("\xA0\x01\x01\xA2", 4), relay_off("\xA0\x01\x00\xA1", 4);

// A pseudo-terminal whose slave the program opens as its relay board.
struct Relay {
    int master = -1;
    std::string path;
    std::string bytes;
    std::vector<long long> times;  // when each byte was read
    Relay() {
        // Close-on-exec: the program must not hold the relay's side open itself.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        path = ptsname(master);
    }
    ~Relay() {
        if (master >= 0) close(master);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    void drain() {
        char buf[256];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return;
            long long t = now_ms();
            for (ssize_t k = 0; k < n; ++k) times.push_back(t);
            bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Where the first on command is, and the first off after it; npos if none.
    std::size_t first_on() const { return bytes.find(relay_on); }
    std::size_t off_after_on() const {
        std::size_t on = first_on();
        return on == std::string::npos ? on : bytes.find(relay_off, on + 4);
    }
};

// grayexp in a terminal of its own (it leads the session, so a closed
// terminal hangs it up), with the lamp setting given.
struct Program {
    pid_t pid = -1;
    int master = -1;
    std::string out;
    int status = -1;
    harness::TempDir dir;

    // Extra environment, NAME=VALUE.
    std::vector<std::string> env;

    bool start(const std::string& lamp) {
        for (const char* name : {"grayexp.hlp", "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid < 0) return false;
        if (pid == 0) {
            if (chdir(dir.path.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("TORVELA_PRINTER", "/dev/null", 1);
            setenv("TORVELA_ENLARGER", lamp.c_str(), 1);
            for (const char* v : {"NO_COLOR", "TMUX", "ESCDELAY", "TORVELA_NOMOUSE", "TORVELA_SAFELIGHT",
                                  "TORVELA_LAMP_LAG", "TORVELA_COUNT_IN", "TORVELA_PEDAL", "TORVELA_SOUND"})
                unsetenv(v);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP) (void)signal(sig, SIG_DFL);
            std::string path = std::string(TORVELA_BIN_DIR) + "/grayexp";
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        fcntl(master, F_SETFL, O_NONBLOCK);
        return true;
    }
    ~Program() {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void pump(Relay* relay) {
        char buf[8192];
        if (master >= 0) {
            ssize_t n;
            while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        }
        if (relay) relay->drain();
        if (status < 0 && pid > 0) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) status = st;
        }
    }
    // Pumps until done() holds or 10 s pass.
    bool until(Relay* relay, const std::function<bool()>& done) {
        long long end = now_ms() + 10000;
        for (;;) {
            pump(relay);
            if (done()) return true;
            if (now_ms() > end) return false;
            pollfd pf[2] = {{master, POLLIN, 0}, {relay ? relay->master : -1, POLLIN, 0}};
            (void)poll(pf, 2, 10);
        }
    }
    bool shows(Relay* relay, const std::string& text) {
        return until(relay, [&] { return out.find(text) != std::string::npos; });
    }
    void send(const std::string& s) const { (void)!write(master, s.data(), s.size()); }
    // The main screen, then the time typed and the timer open.
    bool open_timer(Relay* relay, const std::string& digits) {
        if (!shows(relay, "BLACK AND WHITE PRINTING MODULE")) return false;
        send("\x1b[B");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        send("\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        send(digits + "\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        send("\x1b[19~");  // F8
        return shows(relay, "Space or Enter starts the count");
    }
};

std::string hex(const std::string& s) {
    std::string h;
    char b[4];
    for (unsigned char c : s) {
        (void)std::snprintf(b, sizeof b, "%02X ", c);
        h += b;
    }
    return h;
}

TEST(TermLamp, TheRelayGoesOffAtStartOnWithTheCountAndOffAtItsEnd) {
    Relay relay;
    ASSERT_FALSE(relay.path.empty());
    Program p;
    ASSERT_TRUE(p.start("serial:" + relay.path));
    ASSERT_TRUE(p.open_timer(&relay, "00200")) << p.out.size();  // 2.00 s
    ASSERT_TRUE(p.until(&relay, [&] { return relay.bytes.size() >= 4; }));
    EXPECT_EQ(relay.bytes.substr(0, 4), relay_off) << "the lamp is not switched off at start";
    p.send(" ");
    ASSERT_TRUE(p.until(&relay, [&] { return relay.off_after_on() != std::string::npos; }))
        << hex(relay.bytes);
    std::size_t on = relay.first_on(), off = relay.off_after_on();
    EXPECT_EQ(relay.bytes.substr(0, on).find(relay_on), std::string::npos);
    long long took = relay.times[off] - relay.times[on];
    // Two seconds apart; how close is the benchmark's question, not this test's.
    EXPECT_GE(took, 1990);
    EXPECT_LT(took, 3000);
    p.send("\x03");
    EXPECT_TRUE(p.until(&relay, [&] { return p.status >= 0; }));
}

// Each way out while the lamp is on: the off command reaches the relay.
TEST(TermLamp, EveryWayOutOfACountLeavesTheRelayOff) {
    struct Case {
        const char* name;
        std::function<void(Program&)> act;
        bool ends;
    } cases[] = {
        {"Esc", [](Program& p) { p.send("\x1b"); }, false},
        {"F2", [](Program& p) { p.send("\x1bOQ"); }, false},
        {"Ctrl-C", [](Program& p) { p.send("\x03"); }, true},
        {"SIGTERM", [](Program& p) { kill(p.pid, SIGTERM); }, true},
        {"closed terminal",
         [](Program& p) {
             close(p.master);
             p.master = -1;
         },
         true},
        {"SIGSEGV", [](Program& p) { kill(p.pid, SIGSEGV); }, true},
        {"SIGQUIT", [](Program& p) { kill(p.pid, SIGQUIT); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relay relay;
        ASSERT_FALSE(relay.path.empty());
        Program p;
        ASSERT_TRUE(p.start("serial:" + relay.path));
        ASSERT_TRUE(p.open_timer(&relay, "05000"));  // 50 s: the count is still running when it is left
        p.send(" ");
        ASSERT_TRUE(p.until(&relay, [&] { return relay.first_on() != std::string::npos; }))
            << hex(relay.bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.act(p);
        EXPECT_TRUE(p.until(&relay, [&] { return relay.off_after_on() != std::string::npos; }))
            << hex(relay.bytes);
        if (c.ends) {
            EXPECT_TRUE(p.until(&relay, [&] { return p.status >= 0; }));
        }
        std::size_t last_on = relay.bytes.rfind(relay_on), last_off = relay.bytes.rfind(relay_off);
        EXPECT_TRUE(last_off != std::string::npos && last_off > last_on) << hex(relay.bytes);
    }
}

TEST(TermLamp, ARelayThatGoesAwayMidCountStopsItAndSaysSo) {
    // Closing the relay's side hangs up the program's, as unplugging a USB
    // adapter hangs up its tty.
    Relay relay;
    ASSERT_FALSE(relay.path.empty());
    Program p;
    ASSERT_TRUE(p.start("serial:" + relay.path));
    ASSERT_TRUE(p.open_timer(&relay, "05000"));
    p.send(" ");
    ASSERT_TRUE(p.until(&relay, [&] { return relay.first_on() != std::string::npos; })) << hex(relay.bytes);
    close(relay.master);
    relay.master = -1;
    EXPECT_TRUE(p.shows(nullptr, "Enlarger control was lost: the exposure is incomplete"))
        << p.out.substr(p.out.size() > 3000 ? p.out.size() - 3000 : 0);
    // And the program goes on (the headless tests check the window's lines).
    p.send("\r");
    p.send("\x03");
    EXPECT_TRUE(p.until(nullptr, [&] { return p.status >= 0; }));
}

TEST(TermLamp, ACommandIsCalledWithOnAndOff) {
    Program p;
    std::string log = p.dir.file("calls");
    p.dir.write("relay.sh", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
    ASSERT_EQ(chmod(p.dir.file("relay.sh").c_str(), 0755), 0);
    ASSERT_TRUE(p.start("|" + p.dir.file("relay.sh")));
    ASSERT_TRUE(p.open_timer(nullptr, "00200"));
    EXPECT_TRUE(p.shows(nullptr, "ms to switch")) << "the command's delay is not shown";
    p.send(" ");
    ASSERT_TRUE(p.shows(nullptr, "Ended"));
    p.send("\x03");
    ASSERT_TRUE(p.until(nullptr, [&] { return p.status >= 0; }));
    EXPECT_EQ(p.dir.read("calls"), "off\non\noff\n");
}

TEST(TermLamp, ModemControlLine) {
    Relay relay;
    ASSERT_FALSE(relay.path.empty());
    int slave = open(relay.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    int bits = 0;
    bool has_lines = ioctl(slave, TIOCMGET, &bits) == 0;
    int err = errno;
    close(slave);
    Program p;
    ASSERT_TRUE(p.start("dtr:" + relay.path));
    ASSERT_TRUE(p.open_timer(&relay, "00200"));
    if (!has_lines) {
        // The setting that cannot be used says so, and the timer runs on bells.
        EXPECT_TRUE(p.shows(&relay, "no modem-control lines")) << "no reason shown";
        GTEST_SKIP() << "pseudo-terminals have no modem-control lines here (" << std::strerror(err)
                     << "): DTR and RTS switching is untested";
    }
    // Where a pseudo-terminal takes TIOCMBIS, the count still ends normally.
    p.send(" ");
    EXPECT_TRUE(p.shows(&relay, "Ended"));
}

TEST(TermLamp, GpioLine) {
    Program p;
    ASSERT_TRUE(p.start("gpio:gpiochip99:0"));
    ASSERT_TRUE(p.open_timer(nullptr, "00200"));
    EXPECT_TRUE(p.shows(nullptr, "Enlarger control: /dev/gpiochip99")) << "no reason shown";
    GTEST_SKIP() << (access("/sys/kernel/config/gpio-sim", F_OK) == 0
                         ? "switching a gpio-sim line is not tested yet"
                         : "no simulated GPIO chip (gpio-sim) on this kernel: switching a line is untested");
}

// ALSA's default device made a file: what the program plays is captured, and
// the capture's growth over time shows when each sound went out.
TEST(TermSound, TicksEachSecondHigherForTheLastThreeAndALongToneAtTheEnd) {
    Program p;
    std::string raw = p.dir.file("played.raw");
    p.dir.write(".asoundrc", "pcm.!default {\n type file\n slave.pcm \"null\"\n file \"" + raw +
                                 "\"\n format \"raw\"\n}\n");
    p.env = {"HOME=" + p.dir.path, "ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf"};
    ASSERT_TRUE(p.start(""));
    ASSERT_TRUE(p.open_timer(nullptr, "00500"));  // 5 s
    struct stat st {};
    if (stat(raw.c_str(), &st) != 0) GTEST_SKIP() << "ALSA's file output did not open here";
    p.send(" ");
    // Each growth of the file after a quiet spell is one sound: its time and size.
    std::vector<long long> times;
    std::vector<long long> sizes;
    long long last_size = st.st_size, last_growth = -1000, start = now_ms();
    ASSERT_TRUE(p.until(nullptr, [&] {
        stat(raw.c_str(), &st);
        long long now = now_ms();
        if (st.st_size > last_size) {
            if (now - last_growth > 300) {
                times.push_back(now - start);
                sizes.push_back(0);
            }
            sizes.back() += st.st_size - last_size;
            last_size = st.st_size;
            last_growth = now;
        }
        return now - start > 6500;
    }));
    p.send("\x03");
    ASSERT_TRUE(p.until(nullptr, [&] { return p.status >= 0; }));
    // 48 000 samples a second, 2 bytes each: clicks of 8 ms (768 bytes), higher
    // tones of 80 ms (7680 bytes), the end's tone of 800 ms (76 800 bytes).
    std::vector<long long> want = {768, 768, 7680, 7680, 7680, 76800};
    EXPECT_EQ(sizes, want);
    ASSERT_EQ(times.size(), 6u);
    for (std::size_t k = 1; k < times.size(); ++k) {
        // A second apart; how exactly is for the benchmark, not this test.
        EXPECT_GT(times[k] - times[k - 1], 700) << k;
        EXPECT_LT(times[k] - times[k - 1], 1300) << k;
    }
}

}  // namespace
