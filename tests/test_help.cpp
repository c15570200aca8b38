// Help files: the section index, the help window over the screen, and the
// help key inside the keyboard routine.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "support/harness.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

using harness::Script;

namespace {

// The program body a forked test runs; set before harness::run.
std::function<int()> body;
int run_body() { return body(); }

harness::Run run(const Script& s, const harness::TempDir& dir, script::Options opt = {}) {
    return harness::run(run_body, s, dir.path, std::move(opt), 30);
}

std::string lines(int n, const char* prefix) {
    std::string s;
    for (int i = 1; i <= n; i++) {
        char buf[32];
        (void)snprintf(buf, sizeof buf, "%s %02d\n", prefix, i);
        s += buf;
    }
    return s;
}

// A screen full of varied characters and attributes, so a restore is seen cell for cell.
void paint_pattern() {
    for (int y = 0; y < 25; y++)
        for (int x = 0; x < 80; x++)
            vpoke(0xB800, y * 160 + x * 2, ((x * 7 + y * 3) % 200 + 33) | (((x + y) % 127 + 1) << 8));
}

// Shows help for topic at (x, y) over the pattern, then returns the first key
// the program itself receives.
int show_topic(const char* file, const char* topic, int x, int y) {
    paint_pattern();
    load_help(file);
    set_help(topic, x, y);
    return get_char();
}

const char* kFile =
    "This comment stands before the first header\n"
    "<short   >\n"
    "fifteen chars!!\n"
    "<three   >\n"
    "line one\n"
    "line two is longer\n"
    "line three\n"
    "<percent >\n"
    "100% %s %d %n %%\n"
    "<end>\n"
    "<after   >\n"
    "not indexed\n";

std::string expect_hint(int width) { return std::string("[F1] to exit from HELP").substr(0, width - 2); }

TEST(HelpIndex, SectionSizesAndNames) {
    harness::TempDir dir;
    dir.write("index.hlp", kFile);
    load_help(dir.file("index.hlp").c_str());
    ASSERT_EQ(hp, 3);
    struct {
        const char* name;
        int h, w;
    } want[] = {
        {"short   ", 4, 18},  // 15 visible characters: 15 + 3
        {"three   ", 6, 21},  // 3 lines + 3; "line two is longer" is 18
        {"percent ", 4, 19},
    };
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(hps[i].hname, want[i].name);
        EXPECT_EQ(hps[i].h, want[i].h) << want[i].name;
        EXPECT_EQ(hps[i].w, want[i].w) << want[i].name;
    }
    // The text position is just after the header line.
    EXPECT_EQ(hps[0].hptr,
              static_cast<long>(strlen("This comment stands before the first header\n<short   >\n")));
    // No section is current until one is selected; unknown names select none.
    EXPECT_EQ(ch, hp);
    set_help("three   ", 4, 5);
    EXPECT_EQ(ch, 1);
    EXPECT_EQ(hx, 4);
    EXPECT_EQ(hy, 5);
    set_help("after   ", 7, 8);
    EXPECT_EQ(ch, hp);
    EXPECT_EQ(hx, 7);
    set_help(nullptr, 0, 0);
    EXPECT_EQ(ch, hp);
    EXPECT_EQ(helpkey, F1);
    EXPECT_EQ(helpfunc, &help);
}

TEST(HelpIndex, CarriageReturnsAndEndMarkAreTextMode) {
    harness::TempDir dir;
    dir.write("dos.hlp", "<one     >\r\nabc\r\n<two     >\r\nxy\r\n\x1a<three   >\r\nz\r\n");
    load_help(dir.file("dos.hlp").c_str());
    ASSERT_EQ(hp, 2);
    EXPECT_EQ(hps[0].w, 18);
    EXPECT_EQ(hps[1].h, 4);
}

// Each section's text position is the byte just after its header line, with
// carriage returns, lines longer than a read and a header some blocks into
// the file counted.
TEST(HelpIndex, TextPositionsAreByteOffsetsAfterEachHeader) {
    harness::TempDir dir;
    std::string f = "comment\r\n<one     >\r\nabc\r\n" + std::string(200, 'x') + "\n<two     >\nxy\r\n";
    for (int k = 0; k < 200; ++k) f += "a line of the second section, forty-odd\r\n";
    f += "<three   >\n";
    dir.write("pos.hlp", f);
    load_help(dir.file("pos.hlp").c_str());
    ASSERT_EQ(hp, 3);
    const char* headers[] = {"<one     >\r\n", "<two     >\n", "<three   >\n"};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(hps[i].hptr, static_cast<long>(f.find(headers[i]) + strlen(headers[i]))) << headers[i];
}

TEST(HelpIndex, AtMostTwentyFiveSections) {
    harness::TempDir dir;
    std::string f;
    for (int i = 1; i <= 27; i++) {
        char buf[40];
        (void)snprintf(buf, sizeof buf, "<s%02d     >\ntext %d\n", i, i);
        f += buf;
    }
    dir.write("many.hlp", f);
    load_help(dir.file("many.hlp").c_str());
    EXPECT_EQ(hp, 25);
    set_help("s25     ", 0, 0);
    EXPECT_EQ(ch, 24);
    set_help("s26     ", 0, 0);
    EXPECT_EQ(ch, hp);
}

TEST(HelpIndex, SameNameIsNotReadAgain) {
    harness::TempDir dir;
    dir.write("same.hlp", kFile);
    std::string name = dir.file("same.hlp");
    load_help(name.c_str());
    ASSERT_EQ(hp, 3);
    dir.write("same.hlp", "<only    >\nx\n");
    load_help(name.c_str());
    EXPECT_EQ(hp, 3);
    EXPECT_STREQ(hps[2].hname, "percent ");
}

int open_fds() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (readdir(d)) n++;
    closedir(d);
    return n;
}

TEST(HelpIndex, SwitchingFilesManyTimesClosesEachOne) {
    harness::TempDir dir;
    dir.write("a.hlp", kFile);
    dir.write("b.hlp", "<only    >\nx\n");
    std::string a = dir.file("a.hlp"), b = dir.file("b.hlp");
    load_help(a.c_str());
    int before = open_fds();
    for (int i = 0; i < 3000; i++) {
        load_help(b.c_str());
        ASSERT_EQ(hp, 1);
        load_help(a.c_str());
        ASSERT_EQ(hp, 3);
    }
    EXPECT_EQ(open_fds(), before);
    set_help("percent ", 0, 0);
    EXPECT_EQ(ch, 2);
}

TEST(HelpIndex, MissingFileLeavesHelpRegisteredButEmpty) {
    harness::TempDir dir;
    load_help(dir.file("none.hlp").c_str());
    EXPECT_EQ(hp, 0);
    EXPECT_EQ(helpfp, nullptr);
    EXPECT_EQ(helpkey, F1);
    set_help("short   ", 0, 0);
    EXPECT_EQ(ch, hp);
}

// The window of a section: where it stands, its rows and the exit hint.
TEST(HelpWindow, NarrowSectionCutsTheExitHint) {
    harness::TempDir dir;
    dir.write("t.hlp", kFile);
    body = [] { return show_topic("t.hlp", "short   ", 10, 5); };
    auto r = run(Script().key(F1).snap().key(F1).key('q'), dir);
    auto s = r.screen(0);
    // 4 rows (5..8), 18 columns (10..27).
    EXPECT_EQ(s.ch(10, 5), 0xDA);
    EXPECT_EQ(s.ch(27, 8), 0xD9);
    EXPECT_EQ(s.text(11, 6, 16), "fifteen chars!! ");
    EXPECT_EQ(s.text(11, 7, 16), expect_hint(18));
    EXPECT_EQ(s.ch(27, 7), 0xB3);
    EXPECT_EQ(s.attr(11, 6), 0x3F);
    EXPECT_EQ(s.attr(10, 5), 0x3F);
    EXPECT_EQ(r.r.status, 'q');
}

TEST(HelpWindow, ThreeLinesTakeSixRows) {
    harness::TempDir dir;
    dir.write("t.hlp", kFile);
    body = [] { return show_topic("t.hlp", "three   ", 20, 3); };
    auto r = run(Script().key(F1).snap().key(F1).key('q'), dir);
    auto s = r.screen(0);
    EXPECT_EQ(s.ch(20, 3), 0xDA);
    EXPECT_EQ(s.ch(20, 8), 0xC0);  // bottom frame on row 3 + 5
    EXPECT_EQ(s.text(21, 4, 19), "line one           ");
    EXPECT_EQ(s.text(21, 5, 19), "line two is longer ");
    EXPECT_EQ(s.text(21, 6, 19), "line three         ");
    EXPECT_EQ(s.text(21, 7, 19), expect_hint(21));
}

TEST(HelpWindow, LongSectionScrollsToItsLastLines) {
    harness::TempDir dir;
    dir.write("long.hlp", "<long    >\n" + lines(30, "a longer help text line") + "<end>\n");
    body = [] { return show_topic("long.hlp", "long    ", 5, 10); };
    auto r = run(Script().key(F1).snap().key(F1).key('q'), dir);
    auto s = r.screen(0);
    // 33 rows asked, 25 given, pulled up to row 0; 23 inside rows: lines 9..30 and the hint.
    EXPECT_EQ(s.ch(5, 0), 0xDA);
    EXPECT_EQ(s.ch(5, 24), 0xC0);
    EXPECT_EQ(s.text(6, 1, 26), "a longer help text line 09");
    EXPECT_EQ(s.text(6, 22, 26), "a longer help text line 30");
    EXPECT_EQ(s.text(6, 23, 22), "[F1] to exit from HELP");
}

TEST(HelpWindow, PercentSignsAreShownUnchanged) {
    harness::TempDir dir;
    dir.write("t.hlp", kFile);
    body = [] { return show_topic("t.hlp", "percent ", 0, 0); };
    auto r = run(Script().key(F1).snap().key(F1).key('q'), dir);
    EXPECT_EQ(r.screen(0).text(1, 1, 16), "100% %s %d %n %%");
}

TEST(HelpWindow, OtherKeysRingTheBellAndHelpStays) {
    harness::TempDir dir;
    dir.write("t.hlp", kFile);
    body = [] { return show_topic("t.hlp", "short   ", 10, 5); };
    auto r = run(Script().key(F1).key('x').key(ENTER).key(F2).key(ESC).snap().key(F1).snap().key('q'), dir);
    EXPECT_EQ(r.r.bells, 4);
    EXPECT_EQ(r.screen(0).text(11, 6, 15), "fifteen chars!!");
    // After F1 the screen is the program's again, and only 'q' reached it.
    EXPECT_NE(r.screen(1).text(11, 6, 15), "fifteen chars!!");
    EXPECT_EQ(r.r.status, 'q');
}

TEST(HelpWindow, UnknownTopicShowsNothingAndSwallowsTheKey) {
    harness::TempDir dir;
    dir.write("t.hlp", kFile);
    for (const char* topic : {"nosuch  ", "short", "after   "}) {
        body = [topic] { return show_topic("t.hlp", topic, 10, 5); };
        auto r = run(Script().snap().key(F1).snap().key('z'), dir);
        for (int i = 0; i < 25 * 80; i++)
            ASSERT_EQ(r.screen(0).s.cells[i], r.screen(1).s.cells[i]) << topic << " cell " << i;
        EXPECT_EQ(r.r.status, 'z') << topic;
        EXPECT_EQ(r.r.bells, 0) << topic;
    }
}

TEST(HelpWindow, MissingHelpFileMakesTheKeyDoNothing) {
    harness::TempDir dir;
    body = [] { return show_topic("none.hlp", "short   ", 10, 5); };
    auto r = run(Script().snap().key(F1).snap().key('z'), dir);
    for (int i = 0; i < 25 * 80; i++) ASSERT_EQ(r.screen(0).s.cells[i], r.screen(1).s.cells[i]) << i;
    EXPECT_EQ(r.r.status, 'z');
}

// The help window and its shadow put back every cell they covered, wherever they stand.
TEST(HelpWindow, ScreenRestoredCellForCell) {
    harness::TempDir dir;
    dir.write("t.hlp", kFile);
    dir.write("long.hlp", "<long    >\n" + lines(30, "a longer help text line") + "<end>\n");
    struct {
        const char* file;
        const char* topic;
        int x, y;
    } cases[] = {
        {"t.hlp", "three   ", 20, 3},
        {"t.hlp", "three   ", 79, 24},   // pulled back to the bottom-right corner
        {"long.hlp", "long    ", 0, 0},  // full height: the shadow row is off the screen
    };
    for (auto& c : cases) {
        body = [c] { return show_topic(c.file, c.topic, c.x, c.y); };
        auto r = run(Script().snap().key(F1).snap().key(F1).snap().key('q'), dir);
        ASSERT_EQ(r.snaps(), 4u) << c.topic;
        int differ = 0;
        for (int i = 0; i < 25 * 80; i++) {
            ASSERT_EQ(r.screen(0).s.cells[i], r.screen(2).s.cells[i]) << c.topic << " cell " << i;
            differ += r.screen(0).s.cells[i] != r.screen(1).s.cells[i];
        }
        EXPECT_GT(differ, 0) << c.topic;
        EXPECT_EQ(r.screen(0).s.cur_x, r.screen(2).s.cur_x);
        EXPECT_EQ(r.screen(0).s.cur_y, r.screen(2).s.cur_y);
    }
}

TEST(HelpWindow, ShadowAndMonochromeColours) {
    harness::TempDir dir;
    dir.write("t.hlp", kFile);
    body = [] { return show_topic("t.hlp", "short   ", 10, 5); };
    script::Options mono;
    mono.monochrome = true;
    auto r = run(Script().key(F1).snap().key(F1).key('q'), dir, mono);
    auto s = r.screen(0);
    EXPECT_EQ(s.attr(10, 5), 0x70);
    EXPECT_EQ(s.attr(15, 6), 0x70);
    // Shadow: row 9 from column 11 to 28, column 28 from row 6 to 8, attribute 7.
    for (int x = 11; x <= 28; x++) EXPECT_EQ(s.attr(x, 9), 0x07) << x;
    for (int y = 6; y <= 8; y++) EXPECT_EQ(s.attr(28, y), 0x07) << y;
    EXPECT_NE(s.attr(10, 9), 0x07);
    EXPECT_NE(s.attr(28, 5), 0x07);
}

}  // namespace

// Of a section longer than the window only its last lines stay in view: the
// window shows exactly the rows scrolling every line through it would leave.
TEST(HelpWindow, SectionsOfEveryLengthShowTheirLastLines) {
    for (int n : {1, 21, 22, 23, 24, 45, 300}) {
        SCOPED_TRACE(n);
        harness::TempDir dir;
        dir.write("long.hlp", "<long    >\n" + lines(n, "line") + "<next    >\nother\n<end>\n");
        body = [] { return show_topic("long.hlp", "long    ", 3, 0); };
        auto r = run(Script().key(F1).snap().key(F1).key('q'), dir);
        auto s = r.screen(0);
        int rows = n + 3 > 25 ? 25 : n + 3;
        int visible = rows - 3;  // text rows above the hint
        int first = n > visible ? n - visible + 1 : 1;
        for (int k = 0; k < visible; ++k) {
            char want[32];
            if (first + k <= n)
                (void)snprintf(want, sizeof want, "line %02d        ", first + k);
            else
                (void)snprintf(want, sizeof want, "%-15s", "");
            EXPECT_EQ(s.text(4, 1 + k, 15), std::string(want).substr(0, 15)) << "row " << 1 + k;
        }
        EXPECT_EQ(s.text(4, rows - 2, 16), "[F1] to exit fro");
        EXPECT_EQ(s.ch(3, rows - 1), 0xC0);
    }
}

// Two million lines: the window still shows the last of them, read from the
// index's tail position rather than through every line.
TEST(HelpWindow, HugeSectionShowsItsLastLines) {
    harness::TempDir dir;
    std::string text = "<huge    >\n";
    text.reserve(2'000'000 * 5 + 64);
    for (int i = 0; i < 2'000'000; ++i) text += i % 1000 == 999 ? "end\n" : "ab\n";
    text += "last line\n<end>\n";
    dir.write("huge.hlp", text);
    body = [] { return show_topic("huge.hlp", "huge    ", 0, 0); };
    auto r = run(Script().key(F1).snap().key(F1).key('q'), dir);
    auto s = r.screen(0);
    EXPECT_EQ(s.text(1, 22, 9), "last line");
    EXPECT_EQ(s.text(1, 21, 3), "end");  // line 2,000,000: the thousandth of its kind
    EXPECT_EQ(s.text(1, 20, 3), "ab ");
    EXPECT_EQ(s.text(1, 23, 16), "[F1] to exit fro");  // 18 columns: the narrowest window
    EXPECT_EQ(r.r.status, 'q');
}

// A help file that is no regular file counts as missing: a FIFO would hold
// the open for ever, and /dev/zero never ends.
TEST(HelpIndex, SpecialFilesCountAsMissing) {
    for (const char* kind : {"fifo", "dev-zero link", "directory"}) {
        SCOPED_TRACE(kind);
        harness::TempDir dir;
        std::string path = dir.file("special.hlp");
        if (std::strcmp(kind, "fifo") == 0)
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (std::strcmp(kind, "directory") == 0)
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        else
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        body = [path] {
            load_help(path.c_str());
            return hp == 0 && helpfp == nullptr ? 'y' : 'n';
        };
        auto r = run(Script(), dir);
        EXPECT_EQ(r.signal, 0) << "held up";
        EXPECT_EQ(r.r.status, 'y');
    }
}
