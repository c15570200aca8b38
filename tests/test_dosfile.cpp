// DOS paths matched without regard to case, and text-mode line reading.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/dosfile.h"
#include "support/harness.h"

namespace {

// Runs each case inside a scratch working directory holding DATA/NEGS.BWN and tvl2.txt.
class DosPath : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so files that one test adds do not
    // reach the next.
    harness::TempDir dir;
    std::string old_cwd;
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_cwd = buf;
        ASSERT_EQ(mkdir(dir.file("DATA").c_str(), 0755), 0);
        dir.write("DATA/NEGS.BWN", "x");
        dir.write("tvl2.txt", "y");
        // Done last, when the files are in place. From here on the relative names in the tests
        // refer to the scratch directory.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch
    // directory by the time dir goes away.
    void TearDown() override { ASSERT_EQ(chdir(old_cwd.c_str()), 0); }
    static std::string map(const char* p) {
        char out[4096];
        EXPECT_TRUE(dos_path(p, out, sizeof out)) << p;
        return out;
    }
};

TEST_F(DosPath, RelativeNamesMatchWithoutRegardToCase) {
    // Each part of a path is expected in its spelling on disk if it is found there and as typed if
    // not, with "/" for every "\". The empty name succeeds and stays empty.
    struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"tvl2.txt", "tvl2.txt"},
        {"TVL2.TXT", "tvl2.txt"},
        {"data\\negs.bwn", "DATA/NEGS.BWN"},
        {"Data/Negs.Bwn", "DATA/NEGS.BWN"},
        {"DATA\\new.bwn", "DATA/new.bwn"},      // a new file keeps its typed name
        {"nodir\\New.BWN", "nodir/New.BWN"},    // a missing directory too
        {"data\\\\negs.bwn", "DATA/NEGS.BWN"},  // doubled separator
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(map(c.in), c.want) << c.in;
}

TEST_F(DosPath, ExactMatchWinsOverCaseInsensitiveOne) {
    // The two names differ only in case, so this test needs a file system that keeps them apart.
    dir.write("DATA/negs.bwn", "z");
    EXPECT_EQ(map("data\\negs.bwn"), "DATA/negs.bwn");
    EXPECT_EQ(map("data\\NEGS.BWN"), "DATA/NEGS.BWN");
    // Neither spelling exact: the choice is stable (byte order).
    EXPECT_EQ(map("data\\Negs.bwn"), "DATA/NEGS.BWN");
}

TEST_F(DosPath, DriveLetterMeansRoot) {
    // The scratch directory's own absolute path, typed in DOS form with a drive.
    std::string dos = "c:" + dir.path;
    for (auto& ch : dos)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(map((dos + "\\data\\NEGS.bwn").c_str()), dir.path + "/DATA/NEGS.BWN");
    EXPECT_EQ(map((dos + "\\DATA").c_str()), map((dos + "\\DATA\\").c_str()));
    EXPECT_EQ(map("C:\\"), "/");
    // Means the root even without a backslash, unlike DOS, where a bare drive stands for its
    // current directory.
    EXPECT_EQ(map("C:"), "/");
    EXPECT_EQ(map("\\"), "/");
    EXPECT_EQ(map("C:\\DATA"), "/DATA");
    EXPECT_EQ(map("C:\\DATA"), map("C:\\DATA\\"));
}

TEST_F(DosPath, ResultThatDoesNotFitIsRefused) {
    char buf[16];
    // The filler makes a write past the stated size visible: with a size of 8, buf[8] is the first
    // byte that must stay untouched.
    memset(buf, 'Q', sizeof buf);
    EXPECT_FALSE(dos_path("tvl2.txt", buf, 8));  // needs 9 with its NUL
    // A refused result leaves an empty string, not the cut-off name "tvl2.tx".
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[8], 'Q');
    EXPECT_TRUE(dos_path("tvl2.txt", buf, 9));
    EXPECT_STREQ(buf, "tvl2.txt");
    EXPECT_FALSE(dos_path("tvl2.txt", buf, 0));
}

TEST_F(DosPath, FopenOpensExistingFileAndCreatesWithTypedName) {
    FILE* fp = dos_fopen("DATA\\negs.BWN", "rb");
    ASSERT_NE(fp, nullptr);
    // The "x" written in SetUp shows that the existing file was opened.
    EXPECT_EQ(fgetc(fp), 'x');
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_EQ(dos_fopen("", "rb"), nullptr);
    EXPECT_EQ(dos_fopen("DATA\\none.bwn", "rb"), nullptr);
    // Append mode creates the file: the directory is matched to DATA, while the new name keeps the
    // case it was typed in.
    fp = dos_fopen("data\\Fresh.BWN", "ab");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_TRUE(dir.exists("DATA/Fresh.BWN"));
}

TEST_F(DosPath, HelpFileFoundInWorkingDirectoryWithoutRegardToCase) {
    // The content marks this copy, so reading "local" back proves that the file in the working
    // directory was the one opened.
    dir.write("GRAYEXP.HLP", "local\n");
    FILE* fp = open_help_file("grayexp.hlp");
    ASSERT_NE(fp, nullptr);
    char line[80];
    ASSERT_NE(dos_fgets(line, sizeof line, fp), nullptr);
    EXPECT_STREQ(line, "local\n");
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_EQ(open_help_file("nosuchfile.hlp"), nullptr);
    // A directory that matches the name must be refused. On Linux a plain fopen for reading can
    // succeed on a directory.
    ASSERT_EQ(mkdir(dir.file("dir.hlp").c_str(), 0755), 0);
    EXPECT_EQ(open_help_file("DIR.HLP"), nullptr);
    EXPECT_EQ(open_help_file(""), nullptr);
}

// Reads every line of bytes with a buffer of n.
std::vector<std::string> read_lines(const std::string& bytes, int n) {
    FILE* fp = tmpfile();
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
    // C requires repositioning between writing to a stream and reading from it.
    rewind(fp);
    std::vector<std::string> lines;
    // The buffer is longer than the size passed on, so buf[n] is a guard byte that an overrun
    // would change without leaving the vector.
    std::vector<char> buf(n + 8, 'Q');
    while (dos_fgets(buf.data(), n, fp)) {
        EXPECT_EQ(buf[n], 'Q') << "wrote past the buffer";
        lines.push_back(buf.data());
    }
    EXPECT_EQ(fclose(fp), 0);
    return lines;
}

TEST(DosFgets, TextModeReading) {
    using V = std::vector<std::string>;
    // The size n includes the NUL, so 4 allows three characters a read: "abcdefgh\n" comes as
    // "abc", "def", "gh\n". Carriage returns vanish and 0x1a ends the file, though text before it
    // is still returned. One literal is split because "\x1ae" would be read as a single escape.
    struct {
        std::string in;
        int n;
        V want;
    } cases[] = {
        {"one\r\ntwo\r\n", 80, V{"one\n", "two\n"}},
        {"a\rb\n", 80, V{"ab\n"}},
        {"one\ntwo", 80, V{"one\n", "two"}},
        {"one\n\x1atwo\n", 80, V{"one\n"}},
        {"on\x1a"
         "e\n",
         80, V{"on"}},
        {"\x1a", 80, V{}},
        {"", 80, V{}},
        {"abcdefgh\n", 4, V{"abc", "def", "gh\n"}},
        {"abc\r\n", 4, V{"abc", "\n"}},
        {"\n\n", 80, V{"\n", "\n"}},
    };
    for (auto& c : cases) EXPECT_EQ(read_lines(c.in, c.n), c.want) << c.in;
}

TEST(DosFgets, EndMarkStopsEveryLaterRead) {
    FILE* fp = tmpfile();
    EXPECT_GE(fputs("a\n\x1a"
                    "b\n",
                    fp),
              0);
    rewind(fp);
    char buf[16];
    ASSERT_NE(dos_fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_EQ(dos_fgets(buf, sizeof buf, fp), nullptr);
    // Asked twice, because a reader that merely consumed the mark would return "b\n" on the next
    // call.
    EXPECT_EQ(dos_fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_EQ(fclose(fp), 0);
}

}  // namespace
