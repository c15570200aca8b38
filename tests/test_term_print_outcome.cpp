// The terminal back end's printer says where each job went and why one
// failed: a spooler that refuses the job, a command that ends non-zero, a
// device or file that cannot take the bytes, a file-size limit, and a
// printer file that another user's link names. The spooler is stood in for
// by scripts on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printer.h"
#include "support/harness.h"

namespace {

// A PATH with stand-ins for lp and lpstat (either may be left out).
struct FakeSpooler {
    harness::TempDir dir;
    std::string old_path;
    FakeSpooler(const std::string& lp, const std::string& lpstat) {
        const char* p = std::getenv("PATH");
        old_path = p ? p : "";
        for (auto [name, body] : {std::pair{"lp", lp}, std::pair{"lpstat", lpstat}}) {
            if (body.empty()) continue;
            dir.write(name, "#!/bin/sh\n" + body + "\n");
            chmod(dir.file(name).c_str(), 0755);
        }
        setenv("PATH", (dir.path + ":/usr/bin:/bin").c_str(), 1);
    }
    ~FakeSpooler() { setenv("PATH", old_path.c_str(), 1); }
};

PrintOutcome print(const PrinterTarget& t, const std::string& bytes) {
    printer_use(t);
    printer_port_write(bytes.data(), bytes.size());
    return printer_port_done();
}

const PrinterTarget SPOOLER{PrinterKind::Spooler, "lp -o document-format=text/plain"};

TEST(PrintOutcome, SpoolerRequestIdOrItsRefusal) {
    {
        FakeSpooler f("cat >/dev/null; echo \"request id is office-12 (1 file(s))\"", "");
        PrintOutcome o = print({PrinterKind::Spooler, "lp"}, "REPORT\r\n");
        EXPECT_EQ(o.kind, PRINT_SPOOLER);
        EXPECT_FALSE(o.failed);
        EXPECT_STREQ(o.text, "office-12");
    }
    {
        FakeSpooler f(
            "cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; echo second >&2; exit 1",
            "");
        PrintOutcome o = print(SPOOLER, "REPORT\r\n");
        EXPECT_EQ(o.kind, PRINT_SPOOLER);
        EXPECT_TRUE(o.failed);
        EXPECT_STREQ(o.text, "lp: The printer or class does not exist.");
    }
    {
        FakeSpooler f("cat >/dev/null; exit 2", "");  // refused without a word
        PrintOutcome o = print(SPOOLER, "REPORT\r\n");
        EXPECT_TRUE(o.failed);
        EXPECT_STREQ(o.text, "lp ended with status 2");
    }
    // Nothing printed since the last answer: nothing to say.
    EXPECT_EQ(printer_port_done().kind, PRINT_NOTHING);
}

// The spooler speaks the session's language; its answers are asked for in
// the C locale, so a German session still finds the default printer and
// the request ID.
TEST(PrintOutcome, DefaultPrinterAndRequestIdInAnyLanguage) {
    const char* translated =
        "if [ \"$LC_ALL\" = C ]; then echo 'system default destination: office';"
        " else echo 'Standardziel des Systems: office'; fi";
    const char* lp =
        "cat >/dev/null; if [ \"$LC_ALL\" = C ]; then echo 'request id is office-7 (1 file(s))';"
        " else echo 'Anfrage-ID ist office-7 (1 Datei(en))'; fi";
    FakeSpooler f(lp, translated);
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    bool found = spooler_has_default();
    PrintOutcome o = print(SPOOLER, "REPORT");
    unsetenv("LC_ALL");
    unsetenv("LANGUAGE");
    unsetenv("LANG");
    EXPECT_TRUE(found);
    EXPECT_FALSE(o.failed);
    EXPECT_STREQ(o.text, "office-7");
}

TEST(PrintOutcome, CommandEndingNonZeroIsAFailureWithItsFirstLine) {
    (void)signal(SIGPIPE, SIG_IGN);  // as the terminal back end has it
    harness::TempDir dir;
    struct {
        std::string command;
        bool failed;
        const char* text;
    } cases[] = {
        {"cat > '" + dir.file("ok.prn") + "'", false, nullptr},
        {"cat >/dev/null; echo 'no paper in tray 2' >&2; exit 1", true, "no paper in tray 2"},
        {"cat >/dev/null; exit 3", true, nullptr},
        {"exec 0<&-; echo 'closed early' >&2; exit 4", true, "closed early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        PrintOutcome o = print({PrinterKind::Pipe, c.command}, std::string(100000, 'R'));
        EXPECT_EQ(o.kind, PRINT_COMMAND);
        EXPECT_EQ(o.failed, c.failed);
        if (c.text) {
            EXPECT_STREQ(o.text, c.text);
        } else if (c.failed) {
            EXPECT_EQ(std::string(o.text), c.command + " ended with status 3");
        } else {
            EXPECT_EQ(std::string(o.text), c.command);
        }
    }
    EXPECT_EQ(dir.read("ok.prn"), std::string(100000, 'R'));
}

TEST(PrintOutcome, FileSaysItsFullPath) {
    harness::TempDir dir;
    PrintOutcome o = print({PrinterKind::File, dir.file("out.prn")}, "REPORT");
    EXPECT_EQ(o.kind, PRINT_FILE);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(std::string(o.text), dir.file("out.prn"));
    EXPECT_EQ(dir.read("out.prn"), "REPORT");
}

TEST(PrintOutcome, DeviceThatCannotTakeTheBytesFails) {
    PrintOutcome o = print({PrinterKind::Device, "/dev/full"}, "REPORT");
    EXPECT_EQ(o.kind, PRINT_FILE);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(std::string(o.text), std::string("/dev/full: ") + std::strerror(ENOSPC));
}

// Past the file-size limit a write fails with EFBIG (the program is not
// ended by SIGXFSZ), and the file keeps exactly what it held before.
TEST(PrintOutcome, FileSizeLimitFailsAndKeepsTheFileAsItWas) {
    harness::TempDir dir;
    dir.write("TVL2.PRN", "earlier job\n");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            rlimit lim;
            lim.rlim_cur = lim.rlim_max = 4096;
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(2);
            PrintOutcome o = print({PrinterKind::File, dir.file("TVL2.PRN")}, std::string(10000, 'R'));
            if (!o.failed) _exit(3);
            if (std::string(o.text) != dir.file("TVL2.PRN") + ": " + std::strerror(EFBIG)) _exit(4);
            _exit(dir.read("TVL2.PRN") == "earlier job\n" ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// A full file system: the report fails with ENOSPC and the printer file
// keeps what it held. A small tmpfs in a mount namespace of the child's own.
bool private_tmpfs(const std::string& at) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", at.c_str(), "tmpfs", 0, "size=16k") == 0;
}

bool can_mount_tmpfs() {
    harness::TempDir probe;
    pid_t pid = fork();
    if (pid == 0) _exit(private_tmpfs(probe.path) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PrintOutcome, FullFileSystemFailsAndKeepsTheFileAsItWas) {
    if (!can_mount_tmpfs()) GTEST_SKIP() << "no mount namespace with a small tmpfs on this machine";
    harness::TempDir dir;
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            if (!private_tmpfs(dir.path)) _exit(2);
            dir.write("TVL2.PRN", "earlier job\n");
            dir.write("fill", std::string(64 * 1024, 'F'));  // as much as the file system takes
            PrintOutcome o = print({PrinterKind::File, dir.file("TVL2.PRN")}, std::string(20000, 'R'));
            if (!o.failed) _exit(3);
            if (std::string(o.text) != dir.file("TVL2.PRN") + ": " + std::strerror(ENOSPC)) _exit(4);
            _exit(dir.read("TVL2.PRN") == "earlier job\n" ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// A new printer file that cannot take the report does not stay behind empty.
TEST(PrintOutcome, NewFileThatFailsIsNotLeftBehind) {
    harness::TempDir dir;
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            rlimit lim;
            lim.rlim_cur = lim.rlim_max = 0;
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(2);
            PrintOutcome o = print({PrinterKind::File, dir.file("TVL2.PRN")}, "REPORT");
            if (!o.failed) _exit(3);
            _exit(dir.exists("TVL2.PRN") ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Two users share a sticky, world-writable directory: a TVL2.PRN link that
// another user planted is not followed, neither to an existing file nor to
// one it would create; the user's own link is.
TEST(PrintOutcome, LinkOfAnotherUserIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user (lchown)";
    harness::TempDir dark, home;
    ASSERT_EQ(chmod(dark.path.c_str(), 01777), 0);
    home.write(".profile", "export PATH\n");
    const std::string link = dark.file("TVL2.PRN");
    const uid_t other = 4242;
    struct {
        std::string target;
        const char* what;
    } cases[] = {{home.file(".profile"), "an existing file"},
                 {home.file("new.txt"), "a file it would create"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), other, other), 0);
        printer_use({PrinterKind::File, link});
        EXPECT_NE(printer_port_status(), 0x90);
        PrintOutcome why = printer_port_done();
        EXPECT_TRUE(why.failed);
        EXPECT_EQ(std::string(why.text), link + ": a link of another user, not followed");
        PrintOutcome o = print({PrinterKind::File, link}, "REPORT");
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(home.read(".profile"), "export PATH\n");
        EXPECT_FALSE(home.exists("new.txt"));
        ASSERT_EQ(unlink(link.c_str()), 0);
    }
    // The user's own link is followed.
    ASSERT_EQ(symlink(home.file("mine.prn").c_str(), link.c_str()), 0);
    PrintOutcome o = print({PrinterKind::File, link}, "REPORT");
    EXPECT_FALSE(o.failed) << o.text;
    EXPECT_EQ(home.read("mine.prn"), "REPORT");
}

}  // namespace
