// The working directory of a user's start: where tvl2.txt is, else the suite
// directory, made and given the shipped tvl2.txt at the first start.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "files/dosfile.h"
#include "files/workdir.h"
#include "script.h"
#include "support/harness.h"

namespace {

const char* const shipped = "SHIPPED PARAMETER FILE\nVERSION RECORD\n";

// Each case runs in a scratch tree: start/ (the directory the program is
// started in), home/ (HOME), and an installed suite, install/bin beside
// install/share/torvela holding the shipped tvl2.txt and a help file. The
// environment and the current directory are put back afterwards.
class WorkDir : public ::testing::Test {
protected:
    harness::TempDir dir;
    std::string old_cwd;
    std::optional<std::string> old_home, old_suite;

    static std::optional<std::string> get(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void put(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_cwd = buf;
        old_home = get("HOME");
        old_suite = get("TORVELA_HOME");
        for (const char* d :
             {"start", "home", "install", "install/bin", "install/share", "install/share/torvela"})
            ASSERT_EQ(mkdir(dir.file(d).c_str(), 0755), 0) << d;
        dir.write("install/share/torvela/tvl2.txt", shipped);
        dir.write("install/share/torvela/tvl2.hlp", "<mainmen >\nhelp\n<end>\n");
        script::Options opt;
        opt.self_dir = dir.file("install/bin");
        script::setup(opt, {});
        setenv("HOME", dir.file("home").c_str(), 1);
        unsetenv("TORVELA_HOME");
        ASSERT_EQ(chdir(dir.file("start").c_str()), 0);
    }
    void TearDown() override {
        put("HOME", old_home);
        put("TORVELA_HOME", old_suite);
        script::setup(script::Options{}, {});
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    }

    // Runs the rule; what it said on err goes to said.
    static bool enter(std::string& said) {
        char* buf = nullptr;
        std::size_t len = 0;
        FILE* err = open_memstream(&buf, &len);
        bool ok = enter_work_dir("tvl2", err);
        EXPECT_EQ(std::fclose(err), 0);
        said.assign(buf, len);
        std::free(buf);
        return ok;
    }
    static std::string cwd() {
        std::error_code ec;
        return std::filesystem::current_path(ec).string();
    }
    std::size_t entries(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.file(name))) n += e.exists() ? 1 : 0;
        return n;
    }
    std::string real(const std::string& name) const {
        std::error_code ec;
        return std::filesystem::canonical(dir.file(name), ec).string();
    }
};

TEST_F(WorkDir, ADirectoryHoldingTheParameterFileInAnyCaseIsWorkedIn) {
    for (const char* name : {"tvl2.txt", "TVL2.TXT", "Tvl2.Txt"}) {
        dir.write(std::string("start/") + name, "MINE\n");
        std::string said;
        EXPECT_TRUE(enter(said)) << name;
        EXPECT_EQ(said, "") << name;
        EXPECT_EQ(cwd(), real("start")) << name;
        EXPECT_FALSE(dir.exists("home/torvela")) << name << ": the suite directory was made";
        EXPECT_EQ(dir.read(std::string("start/") + name), "MINE\n");
        std::filesystem::remove(dir.file(std::string("start/") + name));
    }
}

TEST_F(WorkDir, ADirectoryNamedLikeTheParameterFileDoesNotCount) {
    ASSERT_EQ(mkdir(dir.file("start/tvl2.txt").c_str(), 0755), 0);
    std::string said;
    EXPECT_TRUE(enter(said));
    EXPECT_EQ(cwd(), real("home/torvela"));
}

TEST_F(WorkDir, FirstStartMakesTheSuiteDirectoryWithTheShippedParameterFileOnly) {
    std::string said;
    ASSERT_TRUE(enter(said)) << said;
    EXPECT_EQ(said, "");
    EXPECT_EQ(cwd(), real("home/torvela"));
    EXPECT_EQ(dir.read("home/torvela/tvl2.txt"), shipped);
    EXPECT_EQ(entries("home/torvela"), 1u) << "help files are not copied";
    // The copy is the user's own file: writable, mode from the umask.
    struct stat st;
    ASSERT_EQ(stat(dir.file("home/torvela/tvl2.txt").c_str(), &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(WorkDir, AParameterFileInTheSuiteDirectoryIsNeverOverwritten) {
    ASSERT_EQ(mkdir(dir.file("home/torvela").c_str(), 0755), 0);
    dir.write("home/torvela/TVL2.TXT", "EDITED BY THE USER\n");
    std::string said;
    ASSERT_TRUE(enter(said));
    EXPECT_EQ(said, "");
    EXPECT_EQ(dir.read("home/torvela/TVL2.TXT"), "EDITED BY THE USER\n");
    EXPECT_EQ(entries("home/torvela"), 1u) << "a second parameter file was added";
    // A suite directory that lost its parameter file gets the shipped one again.
    std::filesystem::remove(dir.file("home/torvela/TVL2.TXT"));
    ASSERT_EQ(chdir(dir.file("start").c_str()), 0);
    ASSERT_TRUE(enter(said));
    EXPECT_EQ(dir.read("home/torvela/tvl2.txt"), shipped);
}

// What is there already under the name is looked at: a FIFO or a device is
// no parameter file, is told, and is left as it is (the programs then refuse
// it with their error instead of waiting on it).
TEST_F(WorkDir, SeedingTellsASpecialFileInTheSuiteDirectoryAndKeepsIt) {
    ASSERT_EQ(mkdir(dir.file("home/torvela").c_str(), 0755), 0);
    const std::string fifo = dir.file("home/torvela/tvl2.txt");
    for (bool link : {false, true}) {
        if (link)
            ASSERT_EQ(symlink("/dev/zero", fifo.c_str()), 0);
        else
            ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        ASSERT_EQ(chdir(dir.file("start").c_str()), 0);
        std::string said;
        EXPECT_TRUE(enter(said)) << link;
        EXPECT_EQ(cwd(), real("home/torvela")) << link;
        EXPECT_NE(said.find("tvl2.txt is there but is no regular file"), std::string::npos) << said;
        struct stat st;
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
        EXPECT_EQ(link ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode), true) << "replaced";
        std::filesystem::remove(fifo);
    }
}

TEST_F(WorkDir, TorvelaHomeIsTheSuiteDirectoryAndIsMadeWithItsParents) {
    setenv("TORVELA_HOME", dir.file("dark/room/suite").c_str(), 1);
    std::string said;
    ASSERT_TRUE(enter(said)) << said;
    EXPECT_EQ(cwd(), real("dark/room/suite"));
    EXPECT_EQ(dir.read("dark/room/suite/tvl2.txt"), shipped);
    EXPECT_FALSE(dir.exists("home/torvela"));
    // Set but empty counts as not set.
    setenv("TORVELA_HOME", "", 1);
    EXPECT_EQ(suite_dir(), dir.file("home") + "/torvela");
}

TEST_F(WorkDir, TheHomeDirectoryComesFromHomeElseFromThePasswordEntry) {
    setenv("HOME", (dir.file("home") + "/").c_str(), 1);
    EXPECT_EQ(suite_dir(), dir.file("home") + "/torvela");
    setenv("HOME", "/", 1);
    EXPECT_EQ(suite_dir(), "/torvela");
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    std::string expected = std::string(pw->pw_dir) == "/" ? "/torvela" : std::string(pw->pw_dir) + "/torvela";
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        if (home)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(suite_dir(), expected) << (home ? "HOME empty" : "HOME unset");
    }
}

// The user lookup: root's entry as the password file states it (read here
// by hand), and nothing for a uid that has no entry.
TEST_F(WorkDir, TheUserLookupGivesTheEntrysHomeAndNothingForAnUnknownUid) {
    FILE* fp = std::fopen("/etc/passwd", "r");
    ASSERT_NE(fp, nullptr);
    char line[4096];
    std::string root_home;
    while (root_home.empty() && std::fgets(line, sizeof line, fp)) {
        std::string text(line);
        if (text.rfind("root:", 0) != 0) continue;
        std::size_t at = 0;
        for (int field = 0; field < 5; ++field) at = text.find(':', at) + 1;
        root_home = text.substr(at, text.find(':', at) - at);
    }
    (void)std::fclose(fp);
    ASSERT_FALSE(root_home.empty()) << "no root line in /etc/passwd";
    EXPECT_EQ(user_home(0), root_home);
    unsigned unknown = 3999999;
    while (getpwuid(unknown)) ++unknown;
    EXPECT_EQ(user_home(unknown), "");
}

// A suite directory that cannot be made or entered: one line naming the
// program, the directory and why; the current directory stays.
TEST_F(WorkDir, ADirectoryThatCannotBeMadeOrEnteredIsToldInOneLine) {
    dir.write("plainfile", "x");
    struct Case {
        std::string suite;
        const char* starts;
    };
    const Case cases[] = {
        {dir.file("plainfile/sub"), "tvl2: cannot make the directory "},
        {dir.file("plainfile"), "tvl2: cannot enter the directory "},
    };
    for (const Case& c : cases) {
        setenv("TORVELA_HOME", c.suite.c_str(), 1);
        std::string said;
        EXPECT_FALSE(enter(said)) << c.suite;
        EXPECT_EQ(said.rfind(c.starts + c.suite + ": ", 0), 0u) << said;
        EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
        EXPECT_EQ(cwd(), real("start"));
    }
}

TEST_F(WorkDir, WithoutAShippedParameterFileTheDirectoryIsStillEntered) {
    std::filesystem::remove(dir.file("install/share/torvela/tvl2.txt"));
    if (!shipped_file_path("tvl2.txt").empty()) GTEST_SKIP() << "an installed suite provides tvl2.txt";
    std::string said;
    EXPECT_TRUE(enter(said));
    EXPECT_EQ(cwd(), real("home/torvela"));
    EXPECT_FALSE(dir.exists("home/torvela/tvl2.txt"));
    EXPECT_NE(said.find("no shipped tvl2.txt"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
}

}  // namespace
