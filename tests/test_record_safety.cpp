// Record files under attack: special files in place of a record file, a
// full file system, and links planted by another user in a directory that
// everyone may write to. Each save that cannot be done is error 4 with the
// directory as it was; nothing is written through another user's link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "grayexp/grayexp.h"
#include "records/recfile.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using harness::Script;
using harness::TempDir;

namespace {

constexpr uid_t OTHER_UID = 4321;  // a user who is not the one running the test

std::string bw(const std::string& id, double time) {
    fix::Bw r;
    r.id = id;
    r.time = time;
    r.fs = 3;
    return fix::bwn(r);
}

const std::string ERROR4 = "Can Not Open or Create Data File.";

bool error4(const harness::Run& r) { return fix::error_line(r.screen(0)).find(ERROR4) != std::string::npos; }

// Reads C3 from NEGS.BWN in dir, then saves it into target (a path or DOS
// name), and shows the screen after the save.
harness::Run read_then_save(const TempDir& dir, const std::string& target) {
    Script s;
    fix::read_keys(s, "", "NEGS", "C3");
    fix::save_keys(s, "", target);
    s.snap();
    harness::Run r = harness::run(grayexp::main, s, dir.path, {}, 20);
    EXPECT_EQ(r.signal, 0) << "held up or crashed";
    return r;
}

// ---- special files --------------------------------------------------------

// A FIFO would hold the open (or the reads) for ever and /dev/zero never
// ends: in place of a record file both are error 4 at once, for F5 and F6.
TEST(RecordSafety, SpecialFilesInPlaceOfARecordFileAreErrorFour) {
    for (const char* kind : {"fifo", "dev-zero link"}) {
        for (bool save : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (save ? ", F6" : ", F5"));
            TempDir dir;
            dir.write("NEGS.BWN", bw("C3", 15));
            std::string path = dir.file("OUT.BWN");
            if (std::strcmp(kind, "fifo") == 0)
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            else
                ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
            Script s;
            fix::read_keys(s, "", "NEGS", "C3");
            if (save)
                fix::save_keys(s, "", "OUT");
            else
                fix::read_keys(s, "", "OUT", "C3");
            s.snap();
            harness::Run r = harness::run(grayexp::main, s, dir.path, {}, 20);
            ASSERT_EQ(r.signal, 0) << "held up";
            EXPECT_TRUE(error4(r)) << r.screen(0).dump();
            struct stat st;
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_EQ(std::strcmp(kind, "fifo") == 0 ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true);
        }
    }
}

// ---- a full file system -----------------------------------------------------

// A small file system of its own, filled to the last block; unmounted when it goes.
struct FullDisk {
    TempDir dir;
    bool mounted = false;
    std::string why;
    FullDisk() {
        if (::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=128k,mode=0755") != 0) {
            why = std::string("cannot mount a small file system here: ") + std::strerror(errno);
            return;
        }
        mounted = true;
    }
    // Fills what is left; false when the file system never said it was full.
    bool fill() const {
        int fd = ::open(dir.file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return false;
        static const char block[4096] = {};
        for (int k = 0; k < 1000; ++k) {
            if (::write(fd, block, sizeof block) < 0) {
                bool full = errno == ENOSPC;
                // Some bytes may still fit in the last block: take them too.
                while (full && ::write(fd, block, 1) == 1) {}
                ::close(fd);
                return full;
            }
        }
        ::close(fd);
        return false;
    }
    ~FullDisk() {
        if (mounted) (void)::umount2(dir.path.c_str(), MNT_DETACH);
    }
};

TEST(RecordSafety, SaveOnAFullDiskIsErrorFourAndLeavesTheDirectoryAsItWas) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "into an existing file" : "into a new file");
        FullDisk disk;
        if (!disk.mounted) GTEST_SKIP() << disk.why;
        // 21 records are 3969 bytes: the new one must take a block of its own.
        std::string old;
        for (int k = 0; k < 21; ++k) old += bw("A" + std::to_string(k), 10 + k);
        disk.dir.write("NEGS.BWN", bw("C3", 15));
        if (existing) disk.dir.write("OUT.BWN", old);
        ASSERT_TRUE(disk.fill()) << "the file system never filled up";
        harness::Run r = read_then_save(disk.dir, "OUT");
        EXPECT_TRUE(error4(r)) << r.screen(0).dump();
        if (existing)
            EXPECT_EQ(disk.dir.read("OUT.BWN"), old);
        else
            EXPECT_FALSE(disk.dir.exists("OUT.BWN")) << "an empty file was left behind";
        // A later F5 of the new file says that it cannot be opened, not that the record is missing.
        Script s;
        fix::read_keys(s, "", "OUT", "C3").snap();
        harness::Run again = harness::run(grayexp::main, s, disk.dir.path, {}, 20);
        EXPECT_EQ(error4(again), !existing) << again.screen(0).dump();
    }
}

// ---- links planted by another user -------------------------------------------

// A sticky directory that everyone may write to, as a shared darkroom
// directory is, and a victim's file somewhere else.
struct SharedDir {
    TempDir dir, home;
    std::string victim;
    SharedDir() {
        (void)::chmod(dir.path.c_str(), 01777);
        victim = home.file("profile");
        home.write("profile", "export PATH=/usr/bin\n");
    }
    // A link at name in the shared directory, owned by owner; false when it cannot be made so.
    bool plant(const std::string& name, const std::string& to, uid_t owner) const {
        std::string at = dir.file(name);
        return ::symlink(to.c_str(), at.c_str()) == 0 && ::lchown(at.c_str(), owner, owner) == 0;
    }
};

TEST(RecordSafety, AnotherUsersLinkIsNotWrittenThrough) {
    SharedDir shared;
    shared.dir.write("NEGS.BWN", bw("C3", 15));
    if (!shared.plant("OUT.BWN", shared.victim, OTHER_UID))
        GTEST_SKIP() << "cannot give a link another owner here (needs root): " << std::strerror(errno);
    harness::Run r = read_then_save(shared.dir, "OUT");
    EXPECT_TRUE(error4(r)) << r.screen(0).dump();
    EXPECT_EQ(shared.home.read("profile"), "export PATH=/usr/bin\n");
}

TEST(RecordSafety, ADanglingLinkIsNotCreatedThrough) {
    for (uid_t owner : {OTHER_UID, ::geteuid()}) {
        SCOPED_TRACE(owner == OTHER_UID ? "another user's link" : "our own link");
        SharedDir shared;
        shared.dir.write("NEGS.BWN", bw("C3", 15));
        std::string target = shared.home.file("created");
        if (!shared.plant("OUT.BWN", target, owner))
            GTEST_SKIP() << "cannot give a link another owner here (needs root): " << std::strerror(errno);
        harness::Run r = read_then_save(shared.dir, "OUT");
        EXPECT_TRUE(error4(r)) << r.screen(0).dump();
        EXPECT_FALSE(shared.home.exists("created"));
    }
}

// Our own link (or root's) to a record file elsewhere is followed as ever.
TEST(RecordSafety, OurOwnLinkIsFollowed) {
    SharedDir shared;
    shared.dir.write("NEGS.BWN", bw("C3", 15));
    const std::string old = bw("A1", 10);
    shared.home.write("ARCHIVE.BWN", old);
    ASSERT_TRUE(shared.plant("OUT.BWN", shared.home.file("ARCHIVE.BWN"), ::geteuid()));
    harness::Run r = read_then_save(shared.dir, "OUT");
    EXPECT_FALSE(error4(r)) << r.screen(0).dump();
    EXPECT_EQ(shared.home.read("ARCHIVE.BWN"), old + bw("C3", 15));
}

// ---- a failed first save beside a good one ----------------------------------

bool never(void* /*ctx*/) { return false; }

// Two instances save into a file not there yet, at the same moment; one of
// them cannot write (its file-size limit is below a record) and removes the
// file it may have created. The other's record must never go with it.
TEST(RecordSafety, AFailedFirstSaveNeverTakesAnotherInstancesRecord) {
    const std::string good = bw("G1", 10), bad = bw("B1", 20);
    for (int round = 0; round < 100; ++round) {
        TempDir dir;
        const std::string path = dir.file("NEW.BWN");
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t pids[2];
        for (int who = 0; who < 2; ++who) {
            pids[who] = fork();
            if (pids[who] == 0) {
                ::close(go[1]);
                if (who == 1) {
                    (void)signal(SIGXFSZ, SIG_IGN);
                    rlimit limit{100, 100};
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                char c;
                (void)!::read(go[0], &c, 1);  // both start together
                const std::string& r = who == 0 ? good : bad;
                int err = save_record_file_with(path.c_str(), who == 0 ? "G1" : "B1",
                                                reinterpret_cast<const unsigned char*>(r.data()), 189, never,
                                                nullptr);
                _exit(err);
            }
        }
        ::close(go[0]);
        ::close(go[1]);  // end of file for both: go
        int status[2];
        for (int who = 0; who < 2; ++who) ASSERT_EQ(waitpid(pids[who], &status[who], 0), pids[who]);
        ASSERT_TRUE(WIFEXITED(status[0]) && WIFEXITED(status[1])) << "round " << round;
        EXPECT_EQ(WEXITSTATUS(status[0]), 0) << "round " << round;
        EXPECT_EQ(WEXITSTATUS(status[1]), 4) << "round " << round;
        ASSERT_EQ(dir.read("NEW.BWN"), good) << "round " << round;
    }
}

}  // namespace
