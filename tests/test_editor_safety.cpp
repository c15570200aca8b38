// The parameter file against what else happens to it: saves killed part-way,
// another program's save meanwhile, special files in its place, and links
// that another user planted.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "support/launcher_fixture.h"

using namespace launcher_test;

namespace {

constexpr uid_t OTHER_USER = 65534;

// Records "P0" .. "Pn-1".
std::string numbered(int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += rec("P" + std::to_string(k));
    return out;
}

double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Loads path, puts "X" at the start and keeps half the records beyond the
// buffer, and saves: a new text of another length than the old.
void edit_and_save(const std::string& path) {
    if (!tvl2::load_file(path.c_str())) _exit(2);
    tvl2::bf[0] = 'X';
    tvl2::overflow.resize(tvl2::overflow.size() / 2);
    _exit(tvl2::save_file(path.c_str()) == tvl2::SAVED ? 0 : 1);
}

// The text edit_and_save makes of old, derived from the file's layout.
std::string edited(const std::string& old) {
    std::string lines = old.substr(0, tvl2::BUFFER_SIZE), rest = old.substr(tvl2::BUFFER_SIZE);
    lines[0] = 'X';
    return lines + rest.substr(0, rest.size() / 2);
}

// ---- Saves killed part-way ---------------------------------------------------

struct KillCase {
    const char* name;
    bool hard_link;          // a second name: the save must go in place
    bool copy_away = false;  // the name beside the file is taken: the copy goes to the suite directory
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class EditorKilled : public ::testing::TestWithParam<KillCase> {};

// The parameter file of a kill test: the old text of 600 lines and `kept`
// records, the text the save makes of it, and the file laid out anew.
struct Killed {
    const KillCase& c;
    const std::string old, want;
    TempDir dir;
    const std::string file = dir.file("tvl2.txt"), twin = dir.file("papers.lnk");
    Killed(const KillCase& kc, int kept)
        : c(kc), old(numbered(tvl2::BUFFER_LINES + kept)), want(edited(old)) {}
    bool fresh() const {
        std::filesystem::remove(file);
        std::filesystem::remove(twin);
        dir.write("tvl2.txt", old);
        return !c.hard_link || link(file.c_str(), twin.c_str()) == 0;
    }
};

// A child saves a 7 MB file and is killed with SIGKILL at delays spread over
// the time one whole save takes; after the next start's recovery, the file
// holds the old text or the new one, every time.
TEST_P(EditorKilled, LeavesTheOldTextOrTheNewAfterTheNextStart) {
    const KillCase& c = GetParam();
    Killed kt(c, 100000);
    const std::string &old = kt.old, &want = kt.want, &file = kt.file;
    const TempDir& dir = kt.dir;
    auto fresh = [&] { ASSERT_TRUE(kt.fresh()); };
    // Waits until the copy of the old text is whole: its size is the text's
    // and a 32-byte trailer.
    auto copy_whole = [&] {
        struct stat cs;
        for (double until = now_s() + 10; now_s() < until;) {
            if (stat(dir.file(".tvl2.txt.old").c_str(), &cs) == 0 &&
                static_cast<std::size_t>(cs.st_size) == old.size() + 32)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    };
    // One whole save, timed, as the scale of the delays: in place, the time
    // from the copy being whole to the end.
    fresh();
    double t0 = now_s();
    pid_t pid = fork();
    if (pid == 0) edit_and_save(file);
    if (c.hard_link) {
        copy_whole();
        t0 = now_s();
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    double whole = now_s() - t0;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(dir.read("tvl2.txt"), want);

    // In place, the kills are spread over the time from the copy being whole
    // to the end, where the file itself is written; by rename, over the
    // whole save.
    constexpr int KILLS = 60;
    int torn_before_recovery = 0;
    for (int k = 0; k < KILLS; ++k) {
        fresh();
        pid = fork();
        if (pid == 0) edit_and_save(file);
        if (c.hard_link) copy_whole();
        double delay = whole * 1.2 * k / KILLS;
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::string left = dir.read("tvl2.txt");
        if (left != old && left != want) ++torn_before_recovery;
        tvl2::Recovery r = tvl2::recover_file(file.c_str());
        EXPECT_NE(r, tvl2::RECOVERY_FAILED) << "kill " << k;
        std::string after = dir.read("tvl2.txt");
        EXPECT_TRUE(after == old || after == want)
            << "kill " << k << " after " << delay << " s: " << after.size() << " bytes";
        if (c.hard_link) {
            EXPECT_EQ(dir.read("papers.lnk"), after) << "kill " << k;
        }
        EXPECT_FALSE(dir.exists(".tvl2.txt.old")) << "kill " << k << ": the copy stays after recovery";
    }
    // Only in place can the file itself be caught part-way.
    if (!c.hard_link) {
        EXPECT_EQ(torn_before_recovery, 0);
    }
    RecordProperty("torn_before_recovery", torn_before_recovery);
    std::printf("%d of %d kills caught the file part-way\n", torn_before_recovery, KILLS);
}

#if defined(__x86_64__)
// The calls of a save that change a file or a name.
bool changes_files(long call) {
    switch (call) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_fsync:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlinkat: return true;
    default: return false;
    }
}

// Runs a save in a traced child and kills it with SIGKILL as it enters its
// n-th call that changes a file (never, for n = 0): the calls made.
int save_killed_at(const std::string& file, int n) {
    pid_t pid = fork();
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(3);  // not traceable: skipped
        (void)raise(SIGSTOP);
        edit_and_save(file);
    }
    int status = 0, calls = 0;
    waitpid(pid, &status, 0);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    bool entering = true;
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        if (entering) {
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            if (changes_files(static_cast<long>(regs.orig_rax)) && ++calls == n) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
        }
        entering = !entering;
    }
    return calls;
}

class EditorKilledAtCall : public ::testing::TestWithParam<KillCase> {};

// The same, at every boundary between the calls of a save: killed as it
// enters each of them in turn, the next start finds the old text or the new.
TEST_P(EditorKilledAtCall, LeavesTheOldTextOrTheNew) {
    const KillCase& c = GetParam();
    Killed kt(c, 2000);
    const std::string &old = kt.old, &want = kt.want, &file = kt.file;
    const TempDir& dir = kt.dir;
    auto fresh = [&] { ASSERT_TRUE(kt.fresh()); };
    // A suite directory of the test's own; a directory where the copy would
    // go beside the file.
    std::filesystem::create_directory(dir.file("suite"));
    const char* was = std::getenv("TORVELA_HOME");
    std::string suite_before = was ? was : "";
    setenv("TORVELA_HOME", dir.file("suite").c_str(), 1);
    if (c.copy_away) std::filesystem::create_directory(dir.file(".tvl2.txt.old"));
    auto copies_left = [&] {
        return !c.copy_away ? dir.exists(".tvl2.txt.old") : !std::filesystem::is_empty(dir.file("suite"));
    };
    fresh();
    int calls = save_killed_at(file, 0);
    ASSERT_EQ(dir.read("tvl2.txt"), want);
    int torn = 0;
    for (int n = 1; calls > 0 && n <= calls; ++n) {
        fresh();
        save_killed_at(file, n);
        std::string left = dir.read("tvl2.txt");
        if (left != old && left != want) ++torn;
        EXPECT_NE(tvl2::recover_file(file.c_str()), tvl2::RECOVERY_FAILED) << "call " << n;
        std::string after = dir.read("tvl2.txt");
        EXPECT_TRUE(after == old || after == want) << "killed at call " << n << " of " << calls;
        EXPECT_FALSE(copies_left()) << "call " << n;
    }
    if (was)
        setenv("TORVELA_HOME", suite_before.c_str(), 1);
    else
        unsetenv("TORVELA_HOME");
    if (calls == 0) GTEST_SKIP() << "the save cannot be traced here (ptrace refused)";
    // In place, the text lines are written before the records beyond them:
    // between the two the file itself holds neither text.
    if (c.hard_link) {
        EXPECT_GT(torn, 0) << "no kill fell inside the writing in place";
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, EditorKilledAtCall,
                         ::testing::Values(KillCase{"ByRename", false}, KillCase{"InPlaceForAHardLink", true},
                                           KillCase{"InPlaceWithTheCopyInTheSuiteDirectory", true, true}),
                         [](const auto& p) { return std::string(p.param.name); });
#endif

INSTANTIATE_TEST_SUITE_P(Saves, EditorKilled,
                         ::testing::Values(KillCase{"ByRename", false},
                                           KillCase{"InPlaceForAHardLink", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- The copy of an interrupted save, at the next start -----------------------

void put64(std::string& out, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) out += static_cast<char>(v >> (8 * k));
}

// A copy as a save in place leaves it: the text, then the mark "TVL2OLD1",
// the text's length and the device and inode of its file, eight bytes each,
// little-endian.
std::string copy_file(const std::string& text, const struct stat& of) {
    std::string out = text + "TVL2OLD1";
    put64(out, text.size());
    put64(out, of.st_dev);
    put64(out, of.st_ino);
    return out;
}

struct CopyCase {
    const char* name;
    int cut;            // bytes cut off the copy's end
    bool other_inode;   // the copy names another file
    bool restored;      // the file gets the copy's text back
    bool copy_remains;  // the copy is still there afterwards
    const char* message;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class EditorCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(EditorCopy, IsPutBackOnlyWhenWholeAndOfThisFile) {
    const CopyCase& c = GetParam();
    TempDir dir;
    const std::string old = records({"PARAMETER FILE", "VERSION 2.0", "PAPER A"});
    const std::string torn = records({"XARAMETER FILE", "VERSION 2.0"}) + "PAP";  // the new text, cut off
    dir.write("tvl2.txt", torn);
    struct stat st;
    ASSERT_EQ(stat(dir.file("tvl2.txt").c_str(), &st), 0);
    if (c.other_inode) st.st_ino += 1;
    std::string copy = copy_file(old, st);
    dir.write(".tvl2.txt.old", copy.substr(0, copy.size() - static_cast<std::size_t>(c.cut)));

    Script s;
    s.snap().key(ENTER).snap().key(F2);
    harness::Run r = harness::run(tvl2::main, s, dir.path);
    ASSERT_GE(r.snaps(), 2u);
    EXPECT_EQ(dir.read("tvl2.txt"), c.restored ? old : torn);
    EXPECT_EQ(dir.exists(".tvl2.txt.old"), c.copy_remains);
    if (c.message)
        EXPECT_NE(r.screen(0).row(19).find(c.message), std::string::npos) << r.screen(0).dump();
    else
        EXPECT_EQ(r.screen(0).row(19).find("Parameter file"), std::string::npos) << r.screen(0).dump();
    EXPECT_EQ(r.screen(1).row(19).find("Parameter file"), std::string::npos)
        << "a key takes the message away";
    EXPECT_EQ(r.r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AtStart, EditorCopy,
    ::testing::Values(CopyCase{"WholeCopyIsPutBack", 0, false, true, false,
                               "Parameter file restored: a save had been cut off"},
                      CopyCase{"CopyCutShortGoesAndTheFileStays", 5, false, false, false, nullptr},
                      CopyCase{"CopyWithoutItsTrailerGoes", 32, false, false, false, nullptr},
                      CopyCase{"CopyOfAnotherFileIsLeftAlone", 0, true, false, true, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Another program's save meanwhile ------------------------------------------

struct ChangeCase {
    const char* name;
    void (*change)(const TempDir& dir);  // what the other program does meanwhile
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class EditorChanged : public ::testing::TestWithParam<ChangeCase> {};

const std::string original = records({"PARAMETER FILE", "VERSION 2.0"});
const std::string theirs = records({"THEIR EDIT", "VERSION 2.0"});

// Sets the file's modification time to a given second and nanosecond.
void set_mtime(const std::string& path, long ns) {
    struct timespec t[2] = {{1700000000, ns}, {1700000000, ns}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
}

TEST_P(EditorChanged, SaveLeavesTheOtherProgramsFileUnlessToldToSaveOverIt) {
    TempDir dir;
    const std::string path = dir.file("tvl2.txt");
    dir.write("tvl2.txt", original);
    set_mtime(path, 100);
    ASSERT_TRUE(tvl2::load_file(path.c_str()));
    tvl2::bf[0] = 'M';
    GetParam().change(dir);
    const std::string after_change = dir.read("tvl2.txt");
    EXPECT_EQ(tvl2::save_file(path.c_str()), tvl2::SAVE_CHANGED);
    EXPECT_EQ(dir.read("tvl2.txt"), after_change);
    EXPECT_EQ(tvl2::save_file(path.c_str(), true), tvl2::SAVED);
    EXPECT_EQ(dir.read("tvl2.txt"), records({"MARAMETER FILE", "VERSION 2.0"}));
    // Saved: the file is now the editor's own again.
    tvl2::bf[1] = 'Y';
    EXPECT_EQ(tvl2::save_file(path.c_str()), tvl2::SAVED);
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, EditorChanged,
    ::testing::Values(ChangeCase{"ReplacedByRename",
                                 [](const TempDir& d) {
                                     d.write("other.tmp", theirs);
                                     set_mtime(d.file("other.tmp"), 100);
                                     std::filesystem::rename(d.file("other.tmp"), d.file("tvl2.txt"));
                                 }},
                      ChangeCase{"WrittenInPlaceSameSizeWithinOneSecond",
                                 [](const TempDir& d) {
                                     int fd = open(d.file("tvl2.txt").c_str(), O_WRONLY);
                                     ASSERT_GE(fd, 0);
                                     ASSERT_EQ(pwrite(fd, theirs.data(), theirs.size(), 0),
                                               static_cast<ssize_t>(theirs.size()));
                                     close(fd);
                                     set_mtime(d.file("tvl2.txt"), 101);
                                 }},
                      ChangeCase{"GrownAtItsEnd",
                                 [](const TempDir& d) {
                                     d.write("tvl2.txt", original + rec("PAPER B"));
                                     set_mtime(d.file("tvl2.txt"), 100);
                                 }},
                      ChangeCase{"Removed",
                                 [](const TempDir& d) { std::filesystem::remove(d.file("tvl2.txt")); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorChanged, AFileMadeWhereNoneWasLoadedIsNotSavedOver) {
    TempDir dir;
    const std::string path = dir.file("tvl2.txt");
    ASSERT_TRUE(tvl2::load_file(path.c_str()));
    tvl2::bf[0] = 'M';
    dir.write("tvl2.txt", theirs);
    EXPECT_EQ(tvl2::save_file(path.c_str()), tvl2::SAVE_CHANGED);
    EXPECT_EQ(dir.read("tvl2.txt"), theirs);
}

// Two editors at once, and the menu a changed file brings, are tried in
// real terminals by smoke_editors.sh.

// ---- Special files in the parameter file's place -------------------------------

// Runs f in a child with an alarm: a call that blocks ends it by SIGALRM.
template <class F>
int in_child(F f) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct SpecialCase {
    const char* name;
    void (*make)(const std::string& path);
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class EditorSpecial : public ::testing::TestWithParam<SpecialCase> {};

const SpecialCase specials[] = {
    {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    {"LinkToDevZero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    {"LinkToFifo",
     [](const std::string& p) {
         ASSERT_EQ(mkfifo((p + ".fifo").c_str(), 0644), 0);
         ASSERT_EQ(symlink((p + ".fifo").c_str(), p.c_str()), 0);
     }},
};

// The editor loads only a regular file, without waiting and without growing.
TEST_P(EditorSpecial, IsNotLoadedAndNotWritten) {
    TempDir dir;
    std::string path = dir.file("tvl2.txt");
    GetParam().make(path);
    int got = in_child([&] {
        bool ok = tvl2::load_file(path.c_str());
        return ok ? 1 : tvl2::overflow.empty() ? 0 : 2;
    });
    EXPECT_EQ(got, 0) << "1: loaded, 2: read something, 142: blocked";
    got = in_child([&] {
        tvl2::loaded = tvl2::FileId{};
        (void)tvl2::load_file(path.c_str());
        tvl2::bf[0] = 'X';
        return tvl2::save_file(path.c_str(), true) == tvl2::SAVE_FAILED ? 0 : 1;
    });
    EXPECT_EQ(got, 0) << "1: written, 142: blocked";
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "replaced by a file";
}

// The launcher shows error 4 at once instead of waiting for ever.
TEST_P(EditorSpecial, TheLauncherShowsErrorFour) {
    TempDir dir;
    GetParam().make(dir.file("tvl2.txt"));
    Script s;
    s.snap().key(F2);
    harness::Run r = harness::run(tvl2::main, s, dir.path, {}, 20);
    EXPECT_EQ(r.signal, 0) << "the launcher was stuck";
    ASSERT_GE(r.snaps(), 1u);
    EXPECT_NE(r.screen(0).row(19).find("Can not open Paramreter File. [F2] to return to DOS."),
              std::string::npos)
        << r.screen(0).dump();
}

INSTANTIATE_TEST_SUITE_P(InPlace, EditorSpecial, ::testing::ValuesIn(specials),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Links planted by another user -----------------------------------------------

// A sticky, world-writable directory shared by two users; the victim (root
// here) owns the file a link of the other user's points at.
struct SharedDir {
    TempDir top;
    std::string shared = top.file("shared"), victim = top.file("victim.txt");
    SharedDir() {
        std::filesystem::create_directory(shared);
        chmod(shared.c_str(), 01777);
        chmod(top.path.c_str(), 0755);
        top.write("victim.txt", original);
    }
};

TEST(EditorLinks, AnotherUsersLinkIsNeverWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another uid (lchown)";
    SharedDir d;
    std::string link = d.shared + "/tvl2.txt";
    ASSERT_EQ(symlink(d.victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), OTHER_USER, OTHER_USER), 0);
    struct stat before;
    ASSERT_EQ(stat(d.victim.c_str(), &before), 0);
    Script s;
    s.key(UP).key(ENTER).snap().keys("EVIL").key(ESC).snap().key('q').key(F2);
    harness::Run r = harness::run(tvl2::main, s, d.shared);
    ASSERT_GE(r.snaps(), 2u);
    EXPECT_EQ(shown_line(r.screen(0), 0), rec("PARAMETER FILE")) << "the text is shown";
    EXPECT_NE(r.screen(1).row(19).find("Parameter file not saved, the link belongs to another user"),
              std::string::npos)
        << r.screen(1).dump();
    EXPECT_EQ(d.top.read("victim.txt"), original);
    struct stat after, l;
    ASSERT_EQ(stat(d.victim.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_EQ(lstat(link.c_str(), &l), 0);
    EXPECT_TRUE(S_ISLNK(l.st_mode)) << "the link stays";
}

// A chain whose first link is the user's own and whose second is another's.
TEST(EditorLinks, AnotherUsersLinkFurtherAlongTheChainCountsToo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another uid (lchown)";
    SharedDir d;
    std::string mine = d.shared + "/tvl2.txt", theirs_link = d.shared + "/papers.lnk";
    ASSERT_EQ(symlink(d.victim.c_str(), theirs_link.c_str()), 0);
    ASSERT_EQ(lchown(theirs_link.c_str(), OTHER_USER, OTHER_USER), 0);
    ASSERT_EQ(symlink("papers.lnk", mine.c_str()), 0);
    ASSERT_TRUE(tvl2::load_file(mine.c_str()));
    tvl2::bf[0] = 'E';
    EXPECT_EQ(tvl2::save_file(mine.c_str(), true), tvl2::SAVE_FOREIGN);
    EXPECT_EQ(d.top.read("victim.txt"), original);
}

// The user's own link is saved through: the file it names gets the text and
// the link stays a link.
TEST(EditorLinks, TheUsersOwnLinkIsSavedThrough) {
    TempDir d;
    d.write("papers.txt", original);
    ASSERT_EQ(symlink("papers.txt", d.file("tvl2.txt").c_str()), 0);
    ASSERT_TRUE(tvl2::load_file(d.file("tvl2.txt").c_str()));
    tvl2::bf[0] = 'O';
    EXPECT_EQ(tvl2::save_file(d.file("tvl2.txt").c_str()), tvl2::SAVED);
    EXPECT_EQ(d.read("papers.txt"), records({"OARAMETER FILE", "VERSION 2.0"}));
    struct stat l;
    ASSERT_EQ(lstat(d.file("tvl2.txt").c_str(), &l), 0);
    EXPECT_TRUE(S_ISLNK(l.st_mode));
}

// A link swapped for another after the load: the save sees a different file
// and writes nothing without being told.
TEST(EditorLinks, ALinkSwappedAfterTheLoadIsNotSavedOver) {
    TempDir d;
    d.write("a.txt", original);
    d.write("b.txt", theirs);
    ASSERT_EQ(symlink("a.txt", d.file("tvl2.txt").c_str()), 0);
    ASSERT_TRUE(tvl2::load_file(d.file("tvl2.txt").c_str()));
    tvl2::bf[0] = 'S';
    std::filesystem::remove(d.file("tvl2.txt"));
    ASSERT_EQ(symlink("b.txt", d.file("tvl2.txt").c_str()), 0);
    EXPECT_EQ(tvl2::save_file(d.file("tvl2.txt").c_str()), tvl2::SAVE_CHANGED);
    EXPECT_EQ(d.read("a.txt"), original);
    EXPECT_EQ(d.read("b.txt"), theirs);
}

}  // namespace
