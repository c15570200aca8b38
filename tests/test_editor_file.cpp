// The parameter file on disk: what loading takes from it, and what saving
// keeps of it (rights, owner, links) and leaves behind (temporary files).
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "files/dosfile.h"
#include "support/launcher_fixture.h"

using namespace launcher_test;

namespace {

// ---- Loading -----------------------------------------------------------------

struct Loaded {
    std::string lines;  // the buffer, 42000 characters
    std::string rest;   // records beyond the 600th
};

// The line-by-line reader the editor used before its block reads: records of
// at most 70 characters through the text-mode stream, each cut at a NUL.
Loaded read_line_by_line(const std::string& path) {
    Loaded out{std::string(tvl2::BUFFER_SIZE, ' '), ""};
    FILE* fp = std::fopen(path.c_str(), "r");
    if (!fp) return out;
    char record[REC + 2];
    int n = 0;
    while (dos_fgets(record, REC + 1, fp)) {
        std::size_t len = std::strlen(record);
        if (n < tvl2::BUFFER_LINES) {
            if (len > 0 && record[len - 1] == '\n') record[len - 1] = ' ';
            out.lines.replace(static_cast<std::size_t>(n) * REC, len, record, len);
            ++n;
        } else {
            out.rest.append(record, len);
        }
    }
    (void)std::fclose(fp);
    return out;
}

Loaded load(const std::string& path) {
    EXPECT_TRUE(tvl2::load_file(path.c_str()));
    return Loaded{std::string(tvl2::bf, tvl2::BUFFER_SIZE), tvl2::overflow};
}

// Records "R1" .. "Rn".
std::string numbered(int n) {
    std::string out;
    for (int k = 1; k <= n; ++k) out += rec("R" + std::to_string(k));
    return out;
}

std::string plain(int n, char c) {
    std::string out;
    for (int k = 0; k < n; ++k) out += rec(std::string(1, c) + std::to_string(k));
    return out;
}

struct LoadCase {
    const char* name;
    std::string file;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class EditorLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(EditorLoad, TakesTheSameRecordsAsTheLineByLineReader) {
    TempDir dir;
    dir.write("tvl2.txt", GetParam().file);
    Loaded want = read_line_by_line(dir.file("tvl2.txt"));
    Loaded got = load(dir.file("tvl2.txt"));
    EXPECT_EQ(got.lines, want.lines);
    EXPECT_EQ(got.rest, want.rest);
}

const std::string crlf = [] {
    std::string out;
    for (int k = 0; k < 700; ++k) out += std::string(69, static_cast<char>('a' + k % 26)) + "\r\n";
    return out;
}();

// Files beyond the first block a large file is read in (256 KiB), whose
// lines come from that block while the rest is read on its own.
constexpr std::size_t FIRST_BLOCK = 1 << 18;

// 599 lines padded with carriage returns so that the 600th starts 30 bytes
// before the end of the first block and goes on beyond it.
const std::string last_line_across_the_first_block = [] {
    std::string line = std::string(367, '\r') + std::string(69, 'p') + "\n";
    std::string out(FIRST_BLOCK - 30 - 599 * line.size(), '\r');
    for (int k = 0; k < 599; ++k) out += line;
    return out + std::string(35, 'q') + std::string(100, '\r') + std::string(35, 'r') + plain(50, 'z');
}();

INSTANTIATE_TEST_SUITE_P(
    LargeFiles, EditorLoad,
    ::testing::Values(
        LoadCase{"Plain", plain(5000, 'a')},
        LoadCase{"OddBytesAcrossTheFirstBlock", plain(3700, 'a') + std::string("xy\0z\r\n", 6) + crlf},
        LoadCase{"ByteTwentySixInTheFirstBlock", plain(1000, 'a') + "\x1a" + plain(4000, 'b')},
        LoadCase{"ByteTwentySixBeyondTheFirstBlock", plain(4000, 'a') + "ab\x1a" + plain(100, 'b')},
        LoadCase{"LinesPaddedPastTheFirstBlock",
                 [] {
                     std::string out;
                     for (int k = 0; k < 600; ++k)
                         out += std::string(450, '\r') + std::string(69, 'p') + "\n";
                     return out + plain(100, 'z');
                 }()},
        LoadCase{"LastLineAcrossTheFirstBlock", last_line_across_the_first_block}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TrickyFiles, EditorLoad,
    ::testing::Values(
        LoadCase{"Empty", ""}, LoadCase{"OnlyCarriageReturns", "\r\r\r"},
        LoadCase{"CrLfLinesInTheBufferAndBeyond", crlf},
        LoadCase{"ByteTwentySixInTheBuffer", plain(10, 'a') + "abc\x1a" + "def" + plain(700, 'b')},
        LoadCase{"ByteTwentySixBeyondTheBuffer", plain(650, 'a') + "abc\x1a" + plain(5, 'b')},
        LoadCase{"NulInARecord", std::string("ab\0cd", 5) + std::string(65, 'x') + plain(3, 'n')},
        LoadCase{"NulBeforeALineFeed", std::string("ab\0\ncd\n", 7) + plain(2, 'n')},
        LoadCase{"NulBeyondTheBuffer", plain(605, 'a') + std::string("xy\0z", 4) + plain(700, 'c')},
        LoadCase{"ShortLastRecord", plain(3, 'a') + "tail"},
        LoadCase{"ShortLastRecordBeyondTheBuffer", plain(601, 'a') + "tail"},
        LoadCase{"SeventyCharactersThenALineFeed", std::string(70, 'q') + "\n" + std::string(70, 'r') + "\n"},
        LoadCase{"CarriageReturnAcrossARecordEnd", std::string(69, 'a') + "\r" + "bc" + plain(2, 'z')},
        LoadCase{"BlankLines", "\n\n\nx\n"},
        LoadCase{"LineFeedEveryRecordBeyondTheBuffer", plain(600, 'a') + crlf}),
    [](const auto& p) { return std::string(p.param.name); });

// What the table's rules mean, spelled out for a few records.
TEST(EditorLoad, DropsCarriageReturnsCutsAtNulAndEndsAtByte26) {
    TempDir dir;
    dir.write("tvl2.txt", std::string("ab\r\ncd\0ef\ngh\x1aij", 15));
    Loaded got = load(dir.file("tvl2.txt"));
    EXPECT_EQ(got.lines.substr(0, std::size_t{3} * REC), records({"ab", "cd", "gh"}));
    EXPECT_EQ(got.lines.substr(std::size_t{3} * REC),
              std::string(tvl2::BUFFER_SIZE - std::size_t{3} * REC, ' '));
    EXPECT_EQ(got.rest, "");
}

TEST(EditorLoad, RandomFilesTakeTheSameRecordsAsTheLineByLineReader) {
    const std::string alphabet = std::string("abc  \r\n\n\0", 9);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> size(0, 60000), pick(0, static_cast<int>(alphabet.size()) - 1),
            roll(0, 999);
        std::string file(static_cast<std::size_t>(size(rng)), 'x');
        for (char& c : file) c = roll(rng) < 950 ? 'p' : alphabet[static_cast<std::size_t>(pick(rng))];
        if (seed % 5 == 0) file[file.size() / 2] = '\x1a';
        TempDir dir;
        dir.write("tvl2.txt", file);
        Loaded want = read_line_by_line(dir.file("tvl2.txt"));
        Loaded got = load(dir.file("tvl2.txt"));
        EXPECT_EQ(got.lines, want.lines) << "seed " << seed;
        EXPECT_EQ(got.rest, want.rest) << "seed " << seed;
    }
}

// ---- Rights, owners and links ----------------------------------------------------

// The unprivileged user the saves run as: nobody when the tests run as root,
// else the user running them.
constexpr uid_t NOBODY = 65534;

bool running_as_root() { return geteuid() == 0; }

bool become_user() {
    if (!running_as_root()) return true;
    return setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
}

// Whether a forked child can drop to the unprivileged user at all.
bool can_become_user() {
    pid_t pid = fork();
    if (pid == 0) _exit(become_user() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr int CANNOT_SWITCH = 77;

int main_as_user() { return become_user() ? tvl2::main() : CANNOT_SWITCH; }

uid_t user_uid() { return running_as_root() ? NOBODY : geteuid(); }
gid_t user_gid() { return running_as_root() ? NOBODY : getegid(); }

enum class Owner { USER, ROOT };

struct RightsCase {
    const char* name;
    bool as_user;  // the launcher runs as the unprivileged user, else as root
    Owner dir_owner;
    mode_t dir_mode;
    Owner file_owner;
    mode_t file_mode;
    bool linked;          // a second hard link "papers.lnk" beside it
    const char* message;  // shown after leaving the editor; null: saved
    bool same_file;       // the save wrote into the old file (its inode stays)
};

void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class EditorRights : public ::testing::TestWithParam<RightsCase> {};

void own(const std::string& path, Owner o) {
    if (o == Owner::USER)
        ASSERT_EQ(chown(path.c_str(), user_uid(), user_gid()), 0) << path;
    else
        ASSERT_EQ(chown(path.c_str(), 0, 0), 0) << path;
}

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

TEST_P(EditorRights, KeepsTheFilesRightsOwnerAndLinks) {
    const RightsCase& c = GetParam();
    bool needs_root = !c.as_user || c.dir_owner == Owner::ROOT || c.file_owner == Owner::ROOT;
    if (needs_root && !running_as_root()) GTEST_SKIP() << "needs root to set up the owners";
    if (c.as_user && !can_become_user()) GTEST_SKIP() << "cannot switch to uid " << NOBODY << " here";
    TempDir top;  // the work directory one level down, so its owner can be set
    std::string dir = top.file("work");
    std::filesystem::create_directory(dir);
    ASSERT_EQ(chmod(top.path.c_str(), 0755), 0);
    std::string file = dir + "/tvl2.txt";
    std::string old = records({"PARAMETER FILE", "VERSION 2.0"});
    top.write("work/tvl2.txt", old);
    if (c.linked) {
        ASSERT_EQ(link(file.c_str(), (dir + "/papers.lnk").c_str()), 0);
    }
    own(file, c.file_owner);
    ASSERT_EQ(chmod(file.c_str(), c.file_mode), 0);
    own(dir, c.dir_owner);
    ASSERT_EQ(chmod(dir.c_str(), c.dir_mode), 0);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    std::set<std::string> names = entries(dir);

    Script s;
    s.key(UP).key(ENTER).keys("NEW").key(ESC).snap().key('q').key(F2);
    harness::Run r = harness::run(c.as_user ? main_as_user : tvl2::main, s, dir);
    ASSERT_NE(r.r.status, CANNOT_SWITCH);
    chmod(dir.c_str(), 0755);  // so that the directory can be removed

    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    if (c.message) {
        EXPECT_NE(r.screen(0).row(19).find(c.message), std::string::npos) << r.screen(0).dump();
        EXPECT_EQ(top.read("work/tvl2.txt"), old);
    } else {
        EXPECT_EQ(r.screen(0).row(18).find(" ERROR! "), std::string::npos) << r.screen(0).dump();
        EXPECT_EQ(top.read("work/tvl2.txt"), records({"NEWAMETER FILE", "VERSION 2.0"}));
    }
    if (c.same_file) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    }
    EXPECT_EQ(after.st_uid, before.st_uid) << "owner kept";
    EXPECT_EQ(after.st_gid, before.st_gid) << "group kept";
    EXPECT_EQ(after.st_mode, before.st_mode) << "mode kept";
    EXPECT_EQ(after.st_nlink, before.st_nlink) << "links kept";
    if (c.linked) {
        EXPECT_EQ(top.read("work/papers.lnk"), top.read("work/tvl2.txt"));
    }
    EXPECT_EQ(entries(dir), names) << "no temporary file left";
    EXPECT_EQ(r.r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditorRights,
    ::testing::Values(RightsCase{"WriteProtectedFileIsNotWritten", true, Owner::USER, 0755, Owner::USER, 0444,
                                 false, "Parameter file not saved, the file is write-protected", true},
                      RightsCase{"DirectoryRefusesTheNewFileSoTheOldOneIsWrittenInPlace", true, Owner::USER,
                                 0555, Owner::USER, 0644, false, nullptr, true},
                      RightsCase{"HardLinkedFileIsWrittenInPlace", true, Owner::USER, 0755, Owner::USER, 0644,
                                 true, nullptr, true},
                      RightsCase{"OthersFileThatWeMayWriteKeepsItsOwner", true, Owner::USER, 0755,
                                 Owner::ROOT, 0666, false, nullptr, true},
                      RightsCase{"RootSavingAUsersFileKeepsItsOwnerAndMode", false, Owner::ROOT, 0755,
                                 Owner::USER, 0640, false, nullptr, false},
                      RightsCase{"SetGroupIdModeKept", false, Owner::ROOT, 0755, Owner::USER, 02664, false,
                                 nullptr, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorRights, WriteProtectedFileKeepsTheEditsForAnotherTry) {
    if (!can_become_user()) GTEST_SKIP() << "cannot switch to uid " << NOBODY << " here";
    TempDir top;
    ASSERT_EQ(chmod(top.path.c_str(), 0755), 0);
    std::string dir = top.file("work");
    std::filesystem::create_directory(dir);
    std::string old = records({"PARAMETER FILE", "VERSION 2.0"});
    top.write("work/tvl2.txt", old);
    if (running_as_root()) {
        own(dir, Owner::USER);
        own(dir + "/tvl2.txt", Owner::USER);
    }
    ASSERT_EQ(chmod((dir + "/tvl2.txt").c_str(), 0444), 0);
    Script s;
    s.key(UP).key(ENTER).key(DOWN).keys("EDITED").key(ESC).key('q');
    s.key(UP).key(ENTER).snap().key(ESC).snap().key('q').key(F2);
    harness::Run r = harness::run(main_as_user, s, dir);
    ASSERT_NE(r.r.status, CANNOT_SWITCH);
    ASSERT_EQ(r.snaps(), 3u);
    EXPECT_EQ(shown_line(r.screen(0), 1), rec("EDITEDN 2.0")) << r.screen(0).dump();
    EXPECT_NE(r.screen(1).row(19).find("Parameter file not saved, the file is write-protected"),
              std::string::npos)
        << r.screen(1).dump();
    EXPECT_EQ(top.read("work/tvl2.txt"), old);
}

// ---- Disk full -----------------------------------------------------------------

// A small file system of its own, where the test may mount one.
struct SmallDisk {
    std::string path;
    bool mounted = false;
    explicit SmallDisk(const std::string& where) : path(where) {
        std::filesystem::create_directory(path);
        mounted = mount("tvl2test", path.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

// A file system with 64 KiB of room, the parameter file and a filler file in
// it. The save's text is the buffer's 600 lines and 10 KiB beyond them.
struct FullDisk {
    TempDir top;
    SmallDisk disk{top.file("disk")};
    std::string old;
    FullDisk(const std::string& param, std::size_t filler) : old(param) {
        if (!disk.mounted) return;
        chmod(top.path.c_str(), 0755);
        top.write("disk/tvl2.txt", old);
        top.write("disk/filler", std::string(filler, 'f'));
    }
};

std::string beyond_the_buffer() { return std::string(std::size_t{10} * 1024, 'b'); }

Script edit_and_leave() { return Script().key(UP).key(ENTER).keys("NEW").key(ESC).snap().key('q').key(F2); }

TEST(EditorFile, FullDiskKeepsTheOldFileWhenTheNewOneCannotBeWritten) {
    // 52 KiB of text and 8 KiB of filler: no room for a second copy.
    FullDisk d(numbered(600) + beyond_the_buffer(), std::size_t{8} * 1024);
    if (!d.disk.mounted) GTEST_SKIP() << "cannot mount a small file system here";
    harness::Run r = harness::run(tvl2::main, edit_and_leave(), d.disk.path);
    EXPECT_NE(r.screen(0).row(19).find("Parameter file not saved, the old file is kept"), std::string::npos)
        << r.screen(0).dump();
    EXPECT_EQ(d.top.read("disk/tvl2.txt"), d.old);
    EXPECT_EQ(entries(d.disk.path), (std::set<std::string>{"filler", "tvl2.txt"}))
        << "no temporary file left";
}

TEST(EditorFile, FullDiskRefusesAnInPlaceSaveBeforeTouchingTheOldText) {
    // Lines of one letter and a line feed grow to 70 characters each: the
    // text grows by 40 KiB, with 13 KiB free.
    std::string short_lines;
    for (int k = 0; k < 600; ++k) short_lines += "x\n";
    FullDisk d(short_lines + beyond_the_buffer(), std::size_t{40} * 1024);
    if (!d.disk.mounted) GTEST_SKIP() << "cannot mount a small file system here";
    if (!can_become_user()) GTEST_SKIP() << "cannot switch to uid " << NOBODY << " here";
    // The directory refuses a new file, so the save must go in place.
    own(d.disk.path, Owner::USER);
    own(d.disk.path + "/tvl2.txt", Owner::USER);
    ASSERT_EQ(chmod(d.disk.path.c_str(), 0555), 0);
    harness::Run r = harness::run(main_as_user, edit_and_leave(), d.disk.path);
    chmod(d.disk.path.c_str(), 0755);
    ASSERT_NE(r.r.status, CANNOT_SWITCH);
    EXPECT_NE(r.screen(0).row(19).find("Parameter file not saved, the old file is kept"), std::string::npos)
        << r.screen(0).dump();
    EXPECT_EQ(d.top.read("disk/tvl2.txt"), d.old);
}

// ---- Temporary files of interrupted saves --------------------------------------------

TEST(EditorFile, TemporaryFilesOfInterruptedSavesGoWithTheNextSave) {
    TempDir dir;
    dir.write("tvl2.txt", records({"P", "V"}));
    const std::vector<std::string> stale = {".tvl2.txt.new-Ab12Cd", ".tvl2.txt.new-zzzzzz"};
    const std::vector<std::string> others = {
        ".tvl2.txt.new-Ab12C",    // not six characters
        ".tvl2.txt.new-Ab12Cde",  // seven
        ".tvl2.txt.new-Ab-2Cd",   // not from the temporary-name alphabet
        ".tvl2.txt.backup",      "tvl2.txt.new-Ab12Cd", ".papers.txt.new-Ab12Cd", ".tvl2.txt.swp",
    };
    for (const auto& n : stale) dir.write(n, "part of an interrupted save");
    for (const auto& n : others) dir.write(n, "someone else's");
    std::filesystem::create_directory(dir.file(".tvl2.txt.new-Dir123"));
    // A save still running in another launcher holds the lock on its file.
    const std::string running = ".tvl2.txt.new-Run123";
    dir.write(running, "being written");
    int held = open(dir.file(running).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    Script s;
    s.key(UP).key(ENTER).keys("Q").key(ESC).key(F2);
    harness::run(tvl2::main, s, dir.path);
    close(held);

    EXPECT_EQ(dir.read("tvl2.txt"), records({"Q", "V"}));
    for (const auto& n : stale) EXPECT_FALSE(dir.exists(n)) << n;
    for (const auto& n : others) EXPECT_EQ(dir.read(n), "someone else's") << n;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(".tvl2.txt.new-Dir123")));
    EXPECT_EQ(dir.read(running), "being written");
}

}  // namespace
