// The terminal back end's printer: which target a setting names, files and
// commands as printers, the device status bits, and the default when nothing
// is set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "printer.h"

namespace {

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
        {nullptr, true, PrinterKind::Pipe, "lp -o raw"},
        {"", true, PrinterKind::Pipe, "lp -o raw"},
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
    printer_port_write(first.data(), first.size());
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

// A PATH holding only a stand-in lpstat that prints the given text (or hangs).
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

}  // namespace
