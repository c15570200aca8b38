// Record files shared between instances: saves from two processes at once
// lose nothing, a lock held by another process past the bound is error 4 with
// nothing written, a lock released in time is waited for, and the duplicate
// question is asked with no lock held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "records/recfile.h"
#include "slidexp/slidexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using harness::Script;
using harness::TempDir;

namespace {

// Another process holding a lock on the whole file: from when it is built
// until it goes, or for hold_ms after that when hold_ms is not negative.
class Holder {
public:
    Holder(const std::string& path, short type, int hold_ms = -1) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            int fd = ::open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            pollfd pf{release_[0], POLLIN, 0};
            (void)::poll(&pf, 1, hold_ms);
            _exit(0);  // the lock goes with the process
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char ok = 'n';
        held_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~Holder() {
        ::close(release_[1]);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool held() const { return held_; }

private:
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

// Whether another process could take an exclusive lock on the file now.
bool free_for_others(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(path.c_str(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        _exit(fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs body in count forked processes that all start at the same moment;
// true when each of them ended with status 0.
bool all_at_once(int count, const std::function<int(int)>& body) {
    int go[2];
    if (pipe(go) != 0) return false;
    (void)std::fflush(nullptr);  // the children must not write the parent's buffers again
    std::vector<pid_t> pids;
    for (int n = 0; n < count; ++n) {
        pid_t pid = fork();
        if (pid == 0) {
            ::close(go[1]);
            char b;
            (void)!::read(go[0], &b, 1);  // the pipe closing starts everyone
            _exit(body(n));
        }
        pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

std::string bw(const std::string& id, double time) {
    fix::Bw r;
    r.id = id;
    r.time = time;
    r.fs = 3;
    r.paper = "ILFORD MULTIGRADE IV (SPEED 200)";
    return fix::bwn(r);
}

std::string cs(const std::string& id, double time) {
    fix::Cs r;
    r.id = id;
    r.time = time;
    r.pack.mag = 30;
    return fix::cos(r);
}

// A record of each module's size: .BWN 189, .COS 100, .CNG 88 bytes.
std::string record_of(int recsize, const std::string& id, double time) {
    if (recsize == 189) return bw(id, time);
    std::string r = cs(id, time);
    return recsize == 100 ? r : r.substr(0, 76) + std::string(12, '\0');
}

std::string name(char who, int n) {
    char id[8];
    (void)std::snprintf(id, sizeof id, "%c%03d", who, n);
    return id;
}

bool never(void* /*ctx*/) { return false; }

// ---- two instances saving into one file at the same moment ----------------

struct ConcurrentCase {
    const char* what;
    int recsize;
    bool same_ids;     // both save the same identifiers (and decline the replace)
    bool file_exists;  // an empty file, or none yet
};
void PrintTo(const ConcurrentCase& c, std::ostream* os) { *os << c.what; }

class ConcurrentSaves : public ::testing::TestWithParam<ConcurrentCase> {};

TEST_P(ConcurrentSaves, EveryRecordIsStoredWholeAndOnce) {
    const ConcurrentCase& c = GetParam();
    constexpr int per_process = 200;
    TempDir dir;
    const std::string path = dir.file("SHARED.BWN");
    if (c.file_exists) dir.write("SHARED.BWN", "");
    auto record = [&](int who, int n) {
        const std::string id = name(c.same_ids ? 'S' : static_cast<char>('A' + who), n);
        return record_of(c.recsize, id, 1 + who);
    };
    bool ok = all_at_once(2, [&](int who) {
        int failed = 0;
        for (int n = 0; n < per_process; ++n) {
            std::string r = record(who, n);
            const auto* bytes = reinterpret_cast<const unsigned char*>(r.data());
            char id[REC_ID_BYTES + 1];
            get_text(id, REC_ID_BYTES, bytes);
            if (save_record_file_with(path.c_str(), id, bytes, c.recsize, never, nullptr) != 0) ++failed;
        }
        return failed ? 1 : 0;
    });
    EXPECT_TRUE(ok) << "a save failed";

    const std::string file = dir.read("SHARED.BWN");
    const std::size_t expected = c.same_ids ? per_process : 2 * per_process;
    ASSERT_EQ(file.size(), expected * c.recsize) << c.what;
    std::map<std::string, int> seen;
    for (std::size_t at = 0; at < file.size(); at += c.recsize) {
        const std::string got = file.substr(at, c.recsize);
        const std::string id = fix::cstr(got, 0, 30);
        ++seen[id];
        // whole: byte for byte the record one of the two instances wrote
        const int n = std::stoi(id.substr(1));
        const int who = c.same_ids ? (got == record(0, n) ? 0 : 1) : id[0] - 'A';
        EXPECT_EQ(got, record(who, n)) << c.what << ": record at " << at;
    }
    EXPECT_EQ(seen.size(), expected) << c.what;
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << c.what << ": " << id;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConcurrentSaves,
    ::testing::Values(ConcurrentCase{".BWN, different identifiers", 189, false, true},
                      ConcurrentCase{".COS, different identifiers", 100, false, true},
                      ConcurrentCase{"different identifiers into a file not there yet", 189, false, false},
                      ConcurrentCase{"the same identifiers: each stored once", 189, true, true},
                      ConcurrentCase{"the same identifiers into a file not there yet", 100, true, false}));

// The same through whole programs: two instances of a module, each entering
// and saving 200 negatives of its own.
struct ProgramCase {
    const char* what;
    int (*program)();
    const char* file;
    int recsize;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.what; }

class ConcurrentPrograms : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ConcurrentPrograms, TwoInstancesSavingAtOnceLoseNothing) {
    const ProgramCase& c = GetParam();
    constexpr int per_process = 200;
    TempDir dir;
    auto script = [&](int who) {
        form::Form f;
        f.time("01000");
        for (int n = 0; n < per_process; ++n) {
            f.open(form::ID).keys(name(static_cast<char>('A' + who), n)).key(ENTER);
            fix::save_keys(f.s, "", "SHARED");
        }
        return f.s;
    };
    bool ok = all_at_once(2, [&](int who) {
        harness::Run run = harness::run(c.program, script(who), dir.path);
        return run.signal == 0 && run.r.ran_out && !fix::shows(run.final_screen(), "ERROR CONDITION") ? 0 : 1;
    });
    EXPECT_TRUE(ok) << c.what << ": an instance failed or showed an error";

    const std::string file = dir.read(c.file);
    ASSERT_EQ(file.size(), std::size_t(2 * per_process * c.recsize)) << c.what;
    std::set<std::string> ids;
    for (std::size_t at = 0; at < file.size(); at += c.recsize) {
        ids.insert(fix::cstr(file, at, 30));
        EXPECT_EQ(fix::get_f64(file, at + 42), 10.0) << c.what << ": record at " << at;
        EXPECT_EQ(fix::cstr(file, at + 30, 12), "22 DEC 2026") << c.what << ": record at " << at;
    }
    for (int who = 0; who < 2; ++who)
        for (int n = 0; n < per_process; ++n)
            EXPECT_EQ(ids.count(name(static_cast<char>('A' + who), n)), 1u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentPrograms,
                         ::testing::Values(ProgramCase{"grayexp", grayexp::main, "SHARED.BWN", 189},
                                           ProgramCase{"slidexp", slidexp::main, "SHARED.COS", 100},
                                           ProgramCase{"negaexp", negaexp::main, "SHARED.CNG", 88}));

// ---- a lock that another process holds --------------------------------------

struct HeldCase {
    const char* what;
    int (*program)();
    const char* ext;
    int recsize;
    bool save;
    short held;  // F_RDLCK: someone reads; F_WRLCK: someone saves
    bool granted;
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.what; }

class HeldLock : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldLock, PastTheBoundIsErrorFourAndNothingIsWritten) {
    const HeldCase& c = GetParam();
    const std::string src = std::string("NEGS.") + c.ext, out = std::string("OUT.") + c.ext;
    const std::string mine = record_of(c.recsize, "C3", 15);
    const std::string old = record_of(c.recsize, "A1", 10) + record_of(c.recsize, "B2", 20);
    TempDir dir;
    dir.write(src, mine);
    dir.write(out, old);

    // The working record comes from NEGS; the locked file is OUT.
    Script s;
    fix::read_keys(s, "", "NEGS", "C3");
    if (c.save)
        fix::save_keys(s, "", "OUT");
    else
        fix::read_keys(s, "", "OUT", "B2");
    s.snap();

    Holder holder(dir.file(out), c.held);
    ASSERT_TRUE(holder.held()) << c.what;
    harness::Run run = harness::run(c.program, s, dir.path);
    ASSERT_EQ(run.signal, 0) << c.what;
    const harness::Screen sc = run.screen(0);
    const bool error4 = fix::error_line(sc).find("Can Not Open or Create Data File.") != std::string::npos;
    EXPECT_EQ(error4, !c.granted) << c.what << "\n" << sc.dump();
    EXPECT_EQ(dir.read(out), c.granted && c.save ? old + mine : old) << c.what;
    if (!c.save) {
        // the working record is the one read before, or the one read now
        EXPECT_EQ(sc.text(28, 5, 2), c.granted ? "B2" : "C3") << c.what << "\n" << sc.dump();
    }
    EXPECT_TRUE(run.r.ran_out) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldLock,
    ::testing::Values(
        HeldCase{"grayexp F6 while another saves", grayexp::main, "BWN", 189, true, F_WRLCK, false},
        HeldCase{"grayexp F6 while another reads", grayexp::main, "BWN", 189, true, F_RDLCK, false},
        HeldCase{"grayexp F5 while another saves", grayexp::main, "BWN", 189, false, F_WRLCK, false},
        HeldCase{"grayexp F5 while another reads", grayexp::main, "BWN", 189, false, F_RDLCK, true},
        HeldCase{"slidexp F6 while another saves", slidexp::main, "COS", 100, true, F_WRLCK, false},
        HeldCase{"slidexp F5 while another saves", slidexp::main, "COS", 100, false, F_WRLCK, false},
        HeldCase{"slidexp F5 while another reads", slidexp::main, "COS", 100, false, F_RDLCK, true},
        HeldCase{"negaexp F6 while another saves", negaexp::main, "CNG", 88, true, F_WRLCK, false},
        HeldCase{"negaexp F5 while another saves", negaexp::main, "CNG", 88, false, F_WRLCK, false}));

// A lock given back well within the bound is waited for, not failed at once.
TEST(HeldLock, ReleasedWithinTheBoundIsWaitedFor) {
    TempDir dir;
    const std::string path = dir.file("F.BWN");
    const std::string old = bw("A1", 10), mine = bw("B2", 20);
    const auto* bytes = reinterpret_cast<const unsigned char*>(mine.data());
    for (bool save : {false, true}) {
        dir.write("F.BWN", old);
        Holder holder(path, F_WRLCK, 300);
        ASSERT_TRUE(holder.held());
        if (save) {
            EXPECT_EQ(save_record_file_with(path.c_str(), "B2", bytes, 189, never, nullptr), 0);
            EXPECT_EQ(dir.read("F.BWN"), old + mine);
        } else {
            unsigned char rec[189];
            EXPECT_EQ(read_record_file(path.c_str(), "A1", rec, 189), 0);
            EXPECT_EQ(std::string(rec, rec + 189), old);
        }
    }
}

// ---- the duplicate question ---------------------------------------------

// While the question is open the file may be rewritten, or another instance
// may take its lock; the answer "replace" then goes to the record as it
// stands after the question.
struct DupCase {
    const char* what;
    std::string meanwhile;  // the file's contents written while asking ("" = left alone)
    bool held;              // another process takes the lock while asking, past the bound
    std::string after;
    int err;
};
void PrintTo(const DupCase& c, std::ostream* os) { *os << c.what; }

struct Asked {
    const DupCase* c = nullptr;
    std::string path;
    bool free_while_asked = false;
    std::unique_ptr<Holder> holder;
};

bool ask_yes(void* ctx) {
    auto* a = static_cast<Asked*>(ctx);
    a->free_while_asked = free_for_others(a->path);
    if (!a->c->meanwhile.empty()) {
        std::ofstream(a->path, std::ios::binary | std::ios::trunc) << a->c->meanwhile;
    }
    if (a->c->held) a->holder = std::make_unique<Holder>(a->path, F_WRLCK);
    return true;
}

const std::string A1 = bw("A1", 10), B2 = bw("B2", 20), C3 = bw("C3", 30), A1new = bw("A1", 44);

class DuplicateQuestion : public ::testing::TestWithParam<DupCase> {};

TEST_P(DuplicateQuestion, IsAskedUnlockedAndTheReplaceFindsTheRecordAgain) {
    const DupCase& c = GetParam();
    TempDir dir;
    dir.write("F.BWN", A1 + B2);
    Asked a;
    a.c = &c;
    a.path = dir.file("F.BWN");
    const auto* bytes = reinterpret_cast<const unsigned char*>(A1new.data());
    int err = save_record_file_with(a.path.c_str(), "A1", bytes, 189, ask_yes, &a);
    if (c.held) {
        ASSERT_TRUE(a.holder && a.holder->held()) << c.what;
    }
    a.holder.reset();
    EXPECT_TRUE(a.free_while_asked) << c.what << ": the file was locked while the user was asked";
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_EQ(dir.read("F.BWN"), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateQuestion,
    ::testing::Values(DupCase{"file left alone: replaced in place", "", false, A1new + B2, 0},
                      DupCase{"rewritten with the record further on", B2 + C3 + A1, false, B2 + C3 + A1new,
                              0},
                      DupCase{"rewritten without the record: appended", B2, false, B2 + A1new, 0},
                      DupCase{"locked by another past the bound: nothing written", "", true, A1 + B2, 4}));

}  // namespace
