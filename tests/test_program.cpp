// Program lookup: the DOS names of the suite's programs, found beside the
// running program and, when none is there, in the working directory, as
// executable files only; a working-directory file only when no other user
// can have written it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "tvl2.h"
#include "window/program.h"

namespace {

using harness::Script;
using harness::TempDir;

struct File {
    const char* name;
    bool executable;
    unsigned mode = 0750;  // of an executable one
    int owner = -1;        // another user's uid; -1 for the one running
};

// A user that is not the one running and not root.
constexpr int other_user = 4321;

struct LookupCase {
    const char* name;
    std::vector<File> here;    // in the working directory
    std::vector<File> beside;  // beside the running program
    const char* started;       // the program file started; "" for none
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

void put(const TempDir& dir, const File& f) {
    if (!f.executable) {
        dir.write(f.name, "MZ");  // a DOS program left behind
        return;
    }
    dir.program(f.name);
    const std::string path = dir.file(f.name);
    ASSERT_EQ(chmod(path.c_str(), f.mode), 0) << path;
    if (f.owner >= 0) {
        ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(f.owner), static_cast<gid_t>(-1)), 0) << path;
    }
}

bool needs_root(const std::vector<File>& files) {
    return std::ranges::any_of(files, [](const File& f) { return f.owner >= 0; });
}

// A module leaving for the launcher.
int start_launcher() {
    exec_program("TVL2.EXE");
    return 1;
}

class ProgramLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProgramLookup, StartsOnlyAnExecutableFile) {
    const LookupCase& c = GetParam();
    if (needs_root(c.here) && geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    TempDir here, beside;
    for (const File& f : c.here) put(here, f);
    for (const File& f : c.beside) put(beside, f);
    script::Options opt;
    opt.self_dir = beside.path;
    harness::Run r = harness::run(start_launcher, Script(), here.path, opt);
    EXPECT_EQ(r.r.next_program, c.started);
    EXPECT_EQ(r.r.status, *c.started ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProgramLookup,
    ::testing::Values(
        LookupCase{"StaleDosFileBesideTheProgram", {{"TVL2.EXE", false}, {"tvl2", true}}, {}, "tvl2"},
        LookupCase{"StaleDosFileDoesNotHideTheProgramBesideTheRunningOne",
                   {{"TVL2.EXE", false}},
                   {{"TVL2", true}},
                   "TVL2"},
        LookupCase{"OnlyAStaleDosFile", {{"TVL2.EXE", false}}, {}, ""},
        LookupCase{"ExecutableDosNameIsStarted", {{"TVL2.EXE", true}}, {}, "TVL2.EXE"},
        LookupCase{"InstalledBesideTheRunningOneFirst", {{"tvl2", true}}, {{"TVL2", true}}, "TVL2"},
        LookupCase{"WorkingDirectoryWhenNoneIsInstalled", {{"tvl2", true, 0700}}, {}, "tvl2"},
        LookupCase{"ReadOnlyForAllIsStarted", {{"tvl2", true, 0555}}, {}, "tvl2"},
        LookupCase{"GroupWritableIsNotStarted", {{"tvl2", true, 0770}}, {}, ""},
        LookupCase{"WritableByAllIsNotStarted", {{"tvl2", true, 0757}}, {}, ""},
        LookupCase{"OnlyTheWriteBitsCount", {{"tvl2", true, 0755}}, {}, "tvl2"},
        LookupCase{"AnotherUsersFileIsNotStarted", {{"tvl2", true, 0755, other_user}}, {}, ""},
        LookupCase{"RootsFileIsStarted", {{"tvl2", true, 0755, 0}}, {}, "tvl2"},
        LookupCase{"AnUnsafeFileDoesNotHideASafeSpelling",
                   {{"tvl2", true, 0777}, {"TVL2.EXE", true, 0700}},
                   {},
                   "TVL2.EXE"},
        LookupCase{"BesideTheRunningOneItsModeIsNotAsked",
                   {{"tvl2", true, 0777}},
                   {{"Tvl2.exe", true, 0777}},
                   "Tvl2.exe"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ProgramLookup, DirectoryOfTheNameIsNoProgram) {
    TempDir here;
    std::filesystem::create_directory(here.file("tvl2"));
    std::filesystem::permissions(here.file("tvl2"), std::filesystem::perms::all);
    here.program("Tvl2.Exe");
    harness::Run r = harness::run(start_launcher, Script(), here.path);
    EXPECT_EQ(r.r.next_program, "Tvl2.Exe");
}

// The launcher's menu: a stale "GRAYEXP.EXE" is no module, the real one starts.
TEST(ProgramLookup, LauncherStartsTheModuleBehindAStaleDosFile) {
    const std::string param = std::string(70, ' ') + "VERSION" + std::string(63, ' ');
    struct {
        std::vector<File> files;
        const char* started;
    } cases[] = {
        {{{"GRAYEXP.EXE", false}, {"grayexp", true}}, "grayexp"},
        {{{"GRAYEXP.EXE", false}}, ""},
    };
    for (auto& c : cases) {
        TempDir here;
        here.write("tvl2.txt", param);
        for (const File& f : c.files) put(here, f);
        harness::Run r = harness::run(tvl2::main, Script().key(ENTER).snap().key(F2), here.path);
        EXPECT_EQ(r.r.next_program, c.started);
        if (!*c.started) {
            EXPECT_NE(r.screen(0).row(19).find("No Black and White Printing Module."), std::string::npos)
                << r.screen(0).dump();
        }
    }
}

}  // namespace
