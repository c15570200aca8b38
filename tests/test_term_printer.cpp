// The terminal back end's printer: which target a setting names, files and
// commands as printers, the device status bits, the spooler's text form and
// the default when nothing is set, and the bound on every wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "grayexp/grayexp.h"
#include "printer.h"
#include "support/harness.h"

namespace {

// A print job takes at most 8 seconds, as the README promises; the slack is
// for a loaded machine, and well short of a second bound.
constexpr long bound_ms = 8000;
constexpr long slack_ms = 4000;

TEST(TermPrinter, SettingNamesTheTarget) {
    struct Case {
        const char* setting;
        bool spooler;
        PrinterKind kind;
        std::string where;
    } cases[] = {
        {"|lp -d office -o raw", false, PrinterKind::Pipe, "lp -d office -o raw"},
        {"|cat > /tmp/x", true, PrinterKind::Pipe, "cat > /tmp/x"},
        {"/dev/usb/lp0", false, PrinterKind::Device, "/dev/usb/lp0"},
        {"/dev/lp0", true, PrinterKind::Device, "/dev/lp0"},
        {"/dev/null", false, PrinterKind::Device, "/dev/null"},
        {"/tmp/report.prn", true, PrinterKind::File, "/tmp/report.prn"},
        {"out.prn", false, PrinterKind::File, "out.prn"},
        // the spooler's own default printer takes text, never raw bytes
        {nullptr, true, PrinterKind::Spooler, "lp -o document-format=text/plain"},
        {"", true, PrinterKind::Spooler, "lp -o document-format=text/plain"},
        {nullptr, false, PrinterKind::File, "TVL2.PRN"},
        {"", false, PrinterKind::File, "TVL2.PRN"},
    };
    for (const auto& c : cases) {
        PrinterTarget t = printer_target(c.setting, c.spooler);
        EXPECT_EQ(t.kind, c.kind) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(t.where, c.where) << (c.setting ? c.setting : "(unset)");
    }
}

TEST(TermPrinter, FileTargetIsAppendedToJobAfterJob) {
    harness::TempDir dir;
    dir.write("out.prn", "earlier\n");
    printer_use({PrinterKind::File, dir.file("out.prn")});
    EXPECT_EQ(printer_port_status(), 0x90);
    std::string job = std::string("REPORT\x1b\x45\r\n\x0c", 10);
    printer_port_write(job.data(), job.size());
    printer_port_close();
    printer_port_write("second", 6);
    printer_port_close();
    EXPECT_EQ(dir.read("out.prn"), "earlier\n" + job + "second");
}

TEST(TermPrinter, FileThatCannotBeOpenedIsNotReady) {
    harness::TempDir dir;
    printer_use({PrinterKind::File, dir.file("no-such-dir/out.prn")});
    EXPECT_NE(printer_port_status(), 0x90);
    printer_port_write("lost", 4);  // goes nowhere, and does not fail the program
    printer_port_close();
    EXPECT_FALSE(dir.exists("no-such-dir"));
}

TEST(TermPrinter, CommandTargetGetsTheBytesUnchanged) {
    harness::TempDir dir;
    printer_use({PrinterKind::Pipe, "cat >> '" + dir.file("piped.prn") + "'"});
    EXPECT_EQ(printer_port_status(), 0x90);
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    printer_port_write(bytes.data(), bytes.size());
    printer_port_write("tail", 4);
    printer_port_close();  // the job ends: the command has all of it
    EXPECT_EQ(dir.read("piped.prn"), bytes + "tail");
    printer_port_write("next job", 8);
    printer_port_close();
    EXPECT_EQ(dir.read("piped.prn"), bytes + "tail" + "next job");
}

// The programs' standard output and error are the full-screen terminal: what
// the command says there (lp's "request id is ...", its complaints) would
// scribble over the display, while the bytes still reach where it sends them.
TEST(TermPrinter, CommandSaysNothingOnTheTerminal) {
    harness::TempDir dir;
    int screen = open(dir.file("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(screen, 0);
    (void)std::fflush(nullptr);
    int old_out = dup(STDOUT_FILENO), old_err = dup(STDERR_FILENO);
    dup2(screen, STDOUT_FILENO);
    dup2(screen, STDERR_FILENO);
    close(screen);
    printer_use({PrinterKind::Pipe, "echo 'request id is office-42 (1 file(s))'; echo oops >&2; cat > '" +
                                        dir.file("job.prn") + "'"});
    printer_port_write("REPORT", 6);
    printer_port_close();
    dup2(old_out, STDOUT_FILENO);
    dup2(old_err, STDERR_FILENO);
    close(old_out);
    close(old_err);
    EXPECT_EQ(dir.read("screen"), "");
    EXPECT_EQ(dir.read("job.prn"), "REPORT");
}

TEST(TermPrinter, CommandThatCannotBeStartedIsNotReady) {
    printer_use({PrinterKind::Pipe, "no-such-printer-command-here -o raw"});
    EXPECT_NE(printer_port_status(), 0x90);
    printer_use({PrinterKind::Pipe, "if true; then cat"});  // the shell cannot parse it
    EXPECT_NE(printer_port_status(), 0x90);
    printer_use({PrinterKind::Pipe, "/tmp"});  // a directory is no program
    EXPECT_NE(printer_port_status(), 0x90);
    printer_use({PrinterKind::Pipe, "   "});
    EXPECT_NE(printer_port_status(), 0x90);
    printer_use({PrinterKind::Pipe, "/no/such/dir/lp"});
    EXPECT_NE(printer_port_status(), 0x90);
    printer_use({PrinterKind::Pipe, "LPDEST=office no-such-printer-command-here"});
    EXPECT_NE(printer_port_status(), 0x90);
    printer_use({PrinterKind::Pipe, "LPDEST=office"});
    EXPECT_NE(printer_port_status(), 0x90);
}

// Variables set in front of the command belong to the shell: the program
// after them is what must be found.
TEST(TermPrinter, CommandAfterVariableSettingsIsReady) {
    harness::TempDir dir;
    printer_use({PrinterKind::Pipe, "LPDEST=office LANG=C cat > '" + dir.file("env.prn") + "'"});
    EXPECT_EQ(printer_port_status(), 0x90);
    printer_port_write("REPORT", 6);
    printer_port_close();
    EXPECT_EQ(dir.read("env.prn"), "REPORT");
}

// Whatever the command's first word, the shell starts it: builtins, a
// subshell, a group, a quoted name, a compound command.
TEST(TermPrinter, CommandsTheShellStartsAreReadyAndPrint) {
    const char* const forms[] = {
        "exec cat > '%s'", "(cat > '%s')", "cd / && cat > '%s'",           "VAR=1 cat > '%s'",
        "{ cat > '%s'; }", "'cat' > '%s'", "if true; then cat > '%s'; fi", "command cat > '%s'",
    };
    for (const char* form : forms) {
        harness::TempDir dir;
        char cmd[512];
        (void)std::snprintf(cmd, sizeof cmd, form, dir.file("out.prn").c_str());
        printer_use({PrinterKind::Pipe, cmd});
        EXPECT_EQ(printer_port_status(), 0x90) << form;
        printer_port_write("REPORT\f\n", 8);
        printer_port_close();
        EXPECT_EQ(dir.read("out.prn"), "REPORT\f\n") << form;
    }
}

TEST(TermPrinter, DeviceWithoutStatusCallIsReady) {
    printer_use({PrinterKind::Device, "/dev/null"});
    EXPECT_EQ(printer_port_status(), 0x90);
    printer_port_write("x", 1);
    printer_port_close();
    printer_use({PrinterKind::Device, "/dev/no-such-printer"});
    EXPECT_NE(printer_port_status(), 0x90);
}

// A printer that stops taking bytes mid-report (out of paper, jammed) costs
// one stall, not one per line: the rest of that job is dropped, so a printer
// that comes back prints no mangled tail, and the next job starts afresh.
TEST(TermPrinter, DeviceThatStallsLosesTheRestOfTheJobOnly) {
    harness::TempDir dir;
    std::string fifo = dir.file("lp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader =
        open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // the device's far end, never reading while printing
    ASSERT_GE(reader, 0);
    auto drain = [&] {
        std::string got;
        char buf[65536];
        for (ssize_t r; (r = read(reader, buf, sizeof buf)) > 0;)
            got.append(buf, static_cast<std::size_t>(r));
        return got;
    };
    printer_use({PrinterKind::Device, fifo});
    ASSERT_EQ(printer_port_status(), 0x90);
    std::string first(1 << 20, 'A');  // more than the line holds: the write stalls
    auto start = std::chrono::steady_clock::now();
    printer_port_write(first.data(), first.size());
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(bound_ms + slack_ms));  // given up at the bound
    EXPECT_NE(printer_port_status(), 0x90);                             // still no room: busy, error 2
    std::string taken = drain();
    EXPECT_GT(taken.size(), 0u);
    EXPECT_LT(taken.size(), first.size());
    printer_port_write("TAIL", 4);  // the device has room again, but the job is lost
    EXPECT_EQ(drain(), "");
    printer_port_close();
    printer_port_write("NEXT JOB", 8);
    printer_port_close();
    EXPECT_EQ(drain(), "NEXT JOB");
    close(reader);
}

TEST(TermPrinter, DeviceStatusLinesMapToThePcStatusByte) {
    struct Case {
        const char* what;
        int lp;
        int pc;
    } cases[] = {
        {"parallel port, ready", LP_PBUSY | LP_PACK | LP_PSELECD | LP_PERRORP, 0x90},
        {"USB printer, ready", LP_PSELECD | LP_PERRORP, 0x90},
        {"out of paper", LP_PSELECD | LP_PERRORP | LP_POUTPA, 0x30},
        {"off line", LP_PERRORP, 0x00},
        {"error", LP_PSELECD, 0x18},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_printer_status(c.lp), c.pc) << c.what;
}

// Only a device that has no status call counts as a ready printer; a printer
// whose driver cannot get its status (hung, unplugged) keeps the error loop.
TEST(TermPrinter, DeviceThatCannotTellItsStatusIsNotReady) {
    struct Case {
        const char* what;
        int err;
        bool ready;
    } cases[] = {
        {"no such call (/dev/null, serial line)", ENOTTY, true},
        {"call not taken", EINVAL, true},
        {"USB printer not answering", EIO, false},
        {"USB printer unplugged", ENODEV, false},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_status_without_answer(c.err) == 0x90, c.ready) << c.what;
}

// A PATH holding only a stand-in lpstat that prints the given text (or
// hangs), and a stand-in lp that keeps its arguments (one a line) in
// "lp.args" and its input in "lp.in".
struct FakeLpstat {
    harness::TempDir dir;
    std::string old_path;
    explicit FakeLpstat(const std::string& script) {
        const char* p = std::getenv("PATH");
        old_path = p ? p : "";
        if (!script.empty()) {
            dir.write("lpstat", "#!/bin/sh\n" + script + "\n");
            chmod(dir.file("lpstat").c_str(), 0755);
        }
        dir.write("lp", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir.file("lp.args") + "'\ncat > '" +
                            dir.file("lp.in") + "'\n");
        chmod(dir.file("lp").c_str(), 0755);
        setenv("PATH", (dir.path + ":/usr/bin:/bin").c_str(), 1);
    }
    ~FakeLpstat() { setenv("PATH", old_path.c_str(), 1); }
};

TEST(TermPrinter, SpoolerDefaultComesFromLpstat) {
    {
        FakeLpstat f("echo 'system default destination: office'");
        EXPECT_TRUE(spooler_has_default());
    }
    {
        FakeLpstat f("echo 'no system default destination'");
        EXPECT_FALSE(spooler_has_default());
    }
    {
        FakeLpstat f("echo 'lpstat: Bad file descriptor' >&2; exit 1");
        EXPECT_FALSE(spooler_has_default());
    }
    {
        FakeLpstat f("exec sleep 30");  // a spooler that does not answer is no printer
        EXPECT_FALSE(spooler_has_default());
    }
}

// Without TORVELA_PRINTER and without a spooler, a report lands in TVL2.PRN
// in the working directory. Run in a child: the choice is made once a process.
TEST(TermPrinter, WithoutSettingOrSpoolerReportsGoToTvl2Prn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing chosen yet
    harness::TempDir dir;
    dir.write("TVL2.PRN", "old\n");
    EXPECT_EXIT(
        {
            unsetenv("TORVELA_PRINTER");
            setenv("PATH", dir.path.c_str(), 1);  // no lpstat anywhere
            if (chdir(dir.path.c_str()) != 0) _exit(2);
            if (printer_port_status() != 0x90) _exit(3);
            printer_port_write("report\f", 7);
            printer_port_close();
            _exit(dir.read("TVL2.PRN") == "old\nreport\f" ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TermPrinter, SettingIsReadFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    harness::TempDir dir;
    EXPECT_EXIT(
        {
            setenv("TORVELA_PRINTER", ("|cat > '" + dir.file("env.prn") + "'").c_str(), 1);
            if (printer_port_status() != 0x90) _exit(3);
            printer_port_write("via env", 7);
            printer_port_close();
            _exit(dir.read("env.prn") == "via env" ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- the spooler's text form ---------------------------------------------

std::string as_text(std::initializer_list<std::string> pieces) {
    SpoolerText st;
    std::string out;
    for (const std::string& p : pieces) spooler_text(p.data(), p.size(), st, out);
    return out;
}

TEST(SpoolerText, GlyphsInUtf8AndTheControlsTheTextFilterKnows) {
    struct Case {
        const char* what;
        std::initializer_list<std::string> in;
        std::string out;
    } cases[] = {
        {"ASCII and CR LF as they are", {"Date: 08 APR\r\n\n"}, "Date: 08 APR\r\n\n"},
        {"frame characters", {"\xDA\xC4\xBF\xB3\xC0\xD9"}, "┌─┐│└┘"},
        {"other codes above 127", {"\x82\x84\xE1\xF8"}, "éäß°"},
        {"controls that would move the filter's lines", {"\x1B\x09\x08\x0B\x7F"}, "←○◘♂⌂"},
        {"the line feed after the last form feed", {"\xD9\x0C\n"}, "┘\f"},
        {"held back across writes, then dropped", {"\xD9", "\x0C", "\n"}, "┘\f"},
        {"given back when more follows", {"page 1\x0C", "\n", "page 2"}, "page 1\f\npage 2"},
        {"a line feed elsewhere is kept", {"a\n\x0C\r\n"}, "a\n\f\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(as_text(c.in), c.out) << c.what;
}

// The report as the module sends it: unchanged bytes for the other forms.
std::string grayexp_report() {
    harness::TempDir dir;
    script::Options opt;
    opt.year = 1993, opt.month = 4, opt.day = 8;
    harness::Run run = harness::run(grayexp::main, harness::Script().key(F3), dir.path, opt);
    return run.r.printer;
}

// With no setting and a spooler default, the report goes to lp as UTF-8 text
// for its text filter: no raw mode, the glyphs spelled out, the page ended by
// its form feed without the line feed that would print an empty page.
TEST(TermPrinter, SpoolerDefaultGetsTheReportAsUtf8Text) {
    const std::string report = grayexp_report();
    ASSERT_EQ(report.substr(report.size() - 2), "\x0C\n");
    ASSERT_NE(report.find("\xDA Exposure Times \xBF"), std::string::npos);
    FakeLpstat spooler("echo 'system default destination: office'");
    printer_use(printer_target(nullptr, spooler_has_default()));  // what an unset TORVELA_PRINTER chooses
    ASSERT_EQ(printer_port_status(), 0x90);
    printer_port_write(report.data(), report.size());
    printer_port_close();
    EXPECT_EQ(spooler.dir.read("lp.args"), "-o\ndocument-format=text/plain\n");
    std::string text = spooler.dir.read("lp.in");
    EXPECT_NE(text.find("    ┌ Exposure Times ┐\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    └────────────────┘\f"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 1), "\f");
    // Nothing else changed: back in code page 437 it is the report less its last line feed.
    EXPECT_EQ(harness::cp437(text), report.substr(0, report.size() - 1));
}

// A setting keeps the exact bytes even where the spooler has a default.
TEST(TermPrinter, SettingKeepsCodePage437BesideASpoolerDefault) {
    const std::string report = grayexp_report();
    FakeLpstat spooler("echo 'system default destination: office'");
    printer_use(printer_target("|lp -d office -o raw", spooler_has_default()));
    ASSERT_EQ(printer_port_status(), 0x90);
    printer_port_write(report.data(), report.size());
    printer_port_close();
    EXPECT_EQ(spooler.dir.read("lp.args"), "-d\noffice\n-o\nraw\n");
    EXPECT_EQ(spooler.dir.read("lp.in"), report);
}

// ---- every wait is bounded -----------------------------------------------

// Runs body in a fresh process that an alarm ends after limit_s: a printer
// that freezes fails the test by the signal instead of hanging it.
template <typename F>
void bounded(int limit_s, F body, int code = 0) {
    GTEST_FLAG_SET(death_test_style, "fast");  // a fork: the test's directories stay the same
    EXPECT_EXIT(
        {
            alarm(static_cast<unsigned>(limit_s));
            body();
            _exit(0);
        },
        ::testing::ExitedWithCode(code), "");
}

long ms_since(std::chrono::steady_clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

pid_t read_pid(const harness::TempDir& dir) {
    for (int i = 0; i < 1000 && dir.read("pid").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return static_cast<pid_t>(std::strtol(dir.read("pid").c_str(), nullptr, 10));
}

// A command that never reads (|sleep 60): the job, its stalled writes and
// the wait for the command's end take one bound, not the command's minute;
// while the command runs on, the printer is busy; once it ends, ready again.
TEST(PrinterBound, CommandThatDoesNotReadReturnsWithinTheBound) {
    harness::TempDir dir;
    bounded(40, [&] {
        printer_use({PrinterKind::Pipe, "echo $$ > '" + dir.file("pid") + "'; exec sleep 60"});
        if (printer_port_status() != 0x90) _exit(3);
        std::string report(1 << 20, 'R');  // more than a pipe holds
        auto start = std::chrono::steady_clock::now();
        printer_port_write(report.data(), report.size());
        printer_port_close();
        if (ms_since(start) > bound_ms + slack_ms) _exit(4);
        if (printer_port_status() == 0x90) _exit(5);  // the command still runs: busy
        pid_t pid = read_pid(dir);
        if (pid <= 0 || kill(pid, SIGKILL) != 0) _exit(6);
        for (int i = 0; i < 1000 && printer_port_status() != 0x90; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (printer_port_status() != 0x90) _exit(7);
    });
}

// A FIFO as the printer file with nobody reading: not ready at once, and
// printing to it holds nothing; with a reader it prints.
TEST(PrinterBound, FifoWithoutReaderIsNotReadyAndNeverBlocks) {
    harness::TempDir dir;
    std::string fifo = dir.file("printer.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    bounded(20, [&] {
        printer_use({PrinterKind::File, fifo});
        if (printer_port_status() == 0x90) _exit(3);
        printer_port_write("lost", 4);
        printer_port_close();
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader < 0) _exit(4);
        if (printer_port_status() != 0x90) _exit(5);
        printer_port_write("REPORT", 6);
        printer_port_close();
        char buf[16] = {};
        if (read(reader, buf, sizeof buf) != 6 || std::string(buf) != "REPORT") _exit(6);
    });
}

// While the printer waits, the watched descriptor (the signals) is served:
// a signal that ends the program ends it then, not after the wait.
std::string sleeper_pid;
std::chrono::steady_clock::time_point watch_start;
void end_on_watch() {
    std::ifstream in(sleeper_pid);
    pid_t pid = 0;
    in >> pid;
    if (pid > 0) kill(pid, SIGKILL);
    _exit(ms_since(watch_start) < 2000 ? 43 : 44);  // at once, not at the job's bound
}

TEST(PrinterBound, WatchedDescriptorIsServedWhileAJobWaits) {
    harness::TempDir dir;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    bounded(
        40,
        [&] {
            sleeper_pid = dir.file("pid");
            printer_watch(p[0], end_on_watch);
            printer_use({PrinterKind::Pipe, "echo $$ > '" + dir.file("pid") + "'; exec sleep 60"});
            printer_port_write("REPORT", 6);
            if (read_pid(dir) <= 0) _exit(3);
            watch_start = std::chrono::steady_clock::now();
            if (write(p[1], "T", 1) != 1) _exit(4);  // what a signal handler writes
            printer_port_close();                    // waits for the command: the byte ends it
            _exit(5);
        },
        43);
    close(p[0]);
    close(p[1]);
}

}  // namespace
