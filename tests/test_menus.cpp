// Selection menus (run headless under a key script) and the message window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script.h"
#include "support/harness.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace {

using harness::Script;

// The menu program: four choices at column 10, row 5, started at menu_start;
// the answer and the final _sp go to screen row 0 as "r=.. sp=..".
int menu_start = 1;
// Handed to get_selection as its letters; null means the menu has none. The menu_ settings are
// globals because harness::run takes a program without arguments, so a test must set them before
// the run.
const char* menu_keys = nullptr;
// Puts a line feed after "Four" and makes the window one row taller, so the text ends in an empty
// fifth line that still fits inside the frame.
bool menu_trailing_lf = false;
// How many times menu_prog asks for a selection in the same window before it ends.
int menu_runs = 1;

// Pokes the text into video memory cell by cell: two bytes each, character in the low byte and
// attribute 7 in the high one. The cast to unsigned char keeps a negative char from spilling into
// the attribute.
void show_result(int r, int sp) {
    char line[40];
    (void)std::snprintf(line, sizeof line, "r=%d sp=%d", r, sp);
    for (int k = 0; line[k]; ++k) vpoke(VSG, k * 2, (7 << 8) | static_cast<unsigned char>(line[k]));
}

// The window needs two rows more than the text for its frame, hence height 6 for four choices and
// 7 when the empty fifth line is added.
int menu_prog() {
    WINDOW* w = establish_window(10, 5, menu_trailing_lf ? 7 : 6, 12);
    wprintf(w, menu_trailing_lf ? "One\nTwo\nThree\nFour\n" : "One\nTwo\nThree\nFour");
    display_window(w);
    int r = 0;
    int s = menu_start;
    for (int n = 0; n < menu_runs; ++n) {
        r = get_selection(w, s, menu_keys);
        s = w->_sp;  // start the next run where the last one ended
        // Each run overwrites row 0, so a test with several runs sees the answer of the last one
        // only.
        show_result(r, w->_sp);
    }
    return 0;
}

// One scripted run and the row 0 text it must leave. The result is compared over its own length,
// so whatever follows it on the row is not looked at.
struct MenuCase {
    const char* name;
    int start;
    const char* keys;
    std::vector<int> script;
    std::string result;
};

// Sets all four menu globals, including the two that the cases do not vary, so that a value left
// by another test cannot change the outcome.
harness::Run run_menu(const MenuCase& c, const harness::TempDir& dir) {
    menu_start = c.start;
    menu_keys = c.keys;
    menu_trailing_lf = false;
    menu_runs = 1;
    Script s;
    for (int k : c.script) s.key(k);
    return harness::run(menu_prog, s, dir.path);
}

// In "full circle" the bar goes from 2 through 3, 4 and 1 back to 2. ESC answers 0 but leaves _sp
// on the choice last reached, which is why that case expects r=0 together with sp=3.
TEST(Menu, ArrowsWrapAroundAndEnterOrEscEnds) {
    harness::TempDir dir;
    const MenuCase cases[] = {
        {"up on first wraps to last", 1, nullptr, {UP, ENTER}, "r=4 sp=4"},
        {"down on last wraps to first", 4, nullptr, {DOWN, ENTER}, "r=1 sp=1"},
        {"down twice", 1, nullptr, {DOWN, DOWN, ENTER}, "r=3 sp=3"},
        {"up from third", 3, nullptr, {UP, ENTER}, "r=2 sp=2"},
        {"full circle", 2, nullptr, {DOWN, DOWN, DOWN, DOWN, ENTER}, "r=2 sp=2"},
        {"esc gives 0 and keeps the choice", 2, nullptr, {DOWN, ESC}, "r=0 sp=3"},
        {"other keys ignored", 1, nullptr, {'x', LEFT, RIGHT, PGDN, DOWN, ENTER}, "r=2 sp=2"},
    };
    for (const MenuCase& c : cases) {
        harness::Run r = run_menu(c, dir);
        ASSERT_EQ(r.r.status, 0) << c.name;
        EXPECT_FALSE(r.r.ran_out) << c.name;
        EXPECT_EQ(r.final_screen().text(0, 0, static_cast<int>(c.result.size())), c.result) << c.name;
    }
}

// The answer is the 1-based place of the key in the letters string, and the bar does not follow
// it: 'g' in "ABGD" gives r=3 while sp stays at 1. A letter that occurs twice answers with its
// first place.
TEST(Menu, SelectionLettersInEitherCaseReturnAtOnce) {
    harness::TempDir dir;
    const MenuCase cases[] = {
        {"lower g", 1, "ABGD", {'g'}, "r=3 sp=1"},
        {"upper G", 4, "ABGD", {'G'}, "r=3 sp=4"},
        {"lower letters, upper key", 2, "abgd", {'D'}, "r=4 sp=2"},
        {"after moving", 1, "ABGD", {DOWN, 'a'}, "r=1 sp=2"},
        {"first match wins", 1, "XYXY", {'x'}, "r=1 sp=1"},
        {"no match ignored", 1, "ABGD", {'q', '1', ENTER}, "r=1 sp=1"},
        {"digits as letters", 1, "1234", {'3'}, "r=3 sp=1"},
    };
    for (const MenuCase& c : cases) {
        harness::Run r = run_menu(c, dir);
        ASSERT_EQ(r.r.status, 0) << c.name;
        EXPECT_FALSE(r.r.ran_out) << c.name;
        EXPECT_EQ(r.final_screen().text(0, 0, static_cast<int>(c.result.size())), c.result) << c.name;
    }
}

// The codes run on from F1 = 187, so F5 is 191 and F10 is 196. They lie far above the number of
// choices, which lets a caller tell a function key from a selection in the one return value.
TEST(Menu, FunctionKeysReturnTheirCodeAndKeepTheChoice) {
    harness::TempDir dir;
    const MenuCase cases[] = {
        {"F5", 1, nullptr, {DOWN, F5}, "r=191 sp=2"},
        {"F6", 2, nullptr, {DOWN, F6}, "r=192 sp=3"},
        {"F1 without help", 3, nullptr, {F1}, "r=187 sp=3"},
        {"F2", 4, "ABGD", {UP, F2}, "r=188 sp=3"},
        {"F10", 1, nullptr, {F10}, "r=196 sp=1"},
    };
    for (const MenuCase& c : cases) {
        harness::Run r = run_menu(c, dir);
        ASSERT_EQ(r.r.status, 0) << c.name;
        EXPECT_EQ(r.final_screen().text(0, 0, static_cast<int>(c.result.size())), c.result) << c.name;
    }
}

// DOWN moves to 2 and F3 ends the first run there; the second run starts at 2, so its DOWN reaches
// 3. Had it started at 1 again, the answer would be 2.
TEST(Menu, NextRunStartsWhereTheLastEnded) {
    harness::TempDir dir;
    menu_start = 1;
    menu_keys = nullptr;
    menu_trailing_lf = false;
    menu_runs = 2;
    harness::Run r = harness::run(menu_prog, Script().key(DOWN).key(F3).key(DOWN).key(ENTER), dir.path);
    ASSERT_EQ(r.r.status, 0);
    EXPECT_EQ(r.final_screen().text(0, 0, 8), "r=3 sp=3");
}

TEST(Menu, BarIsAccentWhileWaitingAndNormalAfterwards) {
    harness::TempDir dir;
    menu_start = 2;
    menu_keys = nullptr;
    menu_trailing_lf = false;
    menu_runs = 1;
    harness::Run r = harness::run(menu_prog, Script().snap().key(DOWN).snap().key(ENTER), dir.path);
    // One more than the two snaps the script asks for.
    ASSERT_EQ(r.snaps(), 3u);
    const int bar_row[2] = {7, 8};  // choice 2, then 3 (frame row 5 + choice)
    for (int i = 0; i < 2; ++i) {
        // The window covers columns 10 to 21, so the choices fill columns 11 to 20. Checking every
        // cell there proves that the bar spans the full inner width and that the row it left is
        // back to normal.
        harness::Screen s = r.screen(i);
        for (int y = 6; y <= 9; ++y)
            for (int x = 11; x <= 20; ++x)
                EXPECT_EQ(s.attr(x, y), y == bar_row[i] ? 0x70 : 15) << "snap " << i << " " << x << "," << y;
        EXPECT_EQ(s.attr(10, bar_row[i]), 15) << "frame stays";
        EXPECT_EQ(s.attr(21, bar_row[i]), 15) << "frame stays";
    }
    harness::Screen end = r.final_screen();
    // ENTER must take the bar off without wiping the text beneath it, so both the attributes and
    // the word "Three" are checked.
    for (int y = 6; y <= 9; ++y) EXPECT_EQ(end.attr(15, y), 15) << y;
    EXPECT_EQ(end.text(11, 8, 5), "Three");
}

// The line feed after "Four" counts as the start of a fifth choice. UP from 1 therefore wraps to
// 5, and from 4 it takes two DOWNs to reach 1.
TEST(Menu, TrailingLineFeedGivesAnEmptyExtraChoice) {
    harness::TempDir dir;
    menu_keys = nullptr;
    menu_trailing_lf = true;
    menu_runs = 1;
    menu_start = 1;
    harness::Run up = harness::run(menu_prog, Script().key(UP).snap().key(ENTER), dir.path);
    ASSERT_EQ(up.r.status, 0);
    EXPECT_EQ(up.final_screen().text(0, 0, 8), "r=5 sp=5");
    // Choice 5 stands on screen row 10, the frame row 5 plus the choice.
    EXPECT_EQ(up.screen(0).attr(11, 10), 0x70) << "the empty fifth row is highlighted";
    menu_start = 4;
    harness::Run down = harness::run(menu_prog, Script().key(DOWN).key(DOWN).key(ENTER), dir.path);
    EXPECT_EQ(down.final_screen().text(0, 0, 8), "r=1 sp=1");
}

// Tries two windows that are not in the list, a copy and a deleted one, and reports them on rows 0
// and 1.
int unlisted_prog() {
    WINDOW* w = establish_window(10, 5, 6, 12);
    // The copy holds the same contents as the real window, so only its address can show that it is
    // not the listed one.
    WINDOW fake = *w;
    int r = get_selection(&fake, 2, "ABCD");
    show_result(r, fake._sp);
    delete_window(w);
    r = get_selection(w, 2, "ABCD");  // deleted: no longer in the list
    char line[20];
    (void)std::snprintf(line, sizeof line, "%d", r);
    // Offset 160 is the start of row 1: 80 cells of two bytes.
    for (int k = 0; line[k]; ++k) vpoke(VSG, 160 + k * 2, (7 << 8) | line[k]);
    return 0;
}

// 'A' is the first letter of "ABCD", so a menu that did read it would answer 1. The count of keys
// read shows that it was left alone.
TEST(Menu, WindowNotInTheListGivesZeroWithoutReadingAKey) {
    harness::TempDir dir;
    harness::Run r = harness::run(unlisted_prog, Script().key('A'), dir.path);
    ASSERT_EQ(r.r.status, 0);
    EXPECT_EQ(r.r.keys_read, 0);
    EXPECT_EQ(r.final_screen().text(0, 0, 3), "r=0");
    EXPECT_EQ(r.final_screen().text(0, 1, 1), "0");
}

// ---- the message window ----

struct Messages : ::testing::Test {
    // These tests call the window code directly, without harness::run. The screen is filled with
    // changing letters and colours, so that a cell not put back after a message differs from the
    // saved copy.
    void SetUp() override {
        script::setup(script::Options{}, {});
        close_all();
        for (int k = 0; k < 2000; ++k) vpoke(0xB800, k * 2, (((k % 5) + 1) << 8) | ('A' + k % 26));
        original.assign(screen_cells(), screen_cells() + 2000);
    }
    // Setting the script up again with default options matters after the monochrome test, which
    // would otherwise hand its mode on.
    void TearDown() override {
        clear_message();
        close_all();
        script::setup(script::Options{}, {});
    }
    // The 80 by 25 cells as they were before any message; the tests compare against it to see that
    // a cleared message restored what it covered.
    std::vector<unsigned short> original;
};

// A message length with the left column and the width, frame included, that its window must get.
struct MessageCase {
    int length;
    int x, width;
};

// The width is the length plus 2 for the frame, held between 10 and 80. The window starts at
// column 50 unless it would pass the right edge: 29 characters need 31 columns, so it starts at 80
// - 31 = 49.
TEST_F(Messages, WidthAndPlaceFollowTheMessage) {
    const MessageCase cases[] = {
        {12, 50, 14},                              // "Numbers only"
        {0, 50, 10},  {1, 50, 10},  {8, 50, 10},   // at least 10 wide
        {9, 50, 11},  {28, 50, 30}, {29, 49, 31},  // pulled left past column 79
        {78, 0, 80},  {100, 0, 80},                // cut at 80 columns
    };
    for (const MessageCase& c : cases) {
        std::string msg(static_cast<std::size_t>(c.length), 'm');
        if (c.length == 12) msg = "Numbers only";
        error_message(msg.c_str());
        ASSERT_NE(ewnd, nullptr) << c.length;
        EXPECT_EQ(ewnd, listtail);
        EXPECT_EQ(ewnd->_wx, c.x) << c.length;
        EXPECT_EQ(ewnd->_wy, 18) << c.length;
        EXPECT_EQ(ewnd->_wh, 3) << c.length;
        EXPECT_EQ(ewnd->_ww, c.width) << c.length;
        EXPECT_EQ(ewnd->_wv, 1) << c.length;
        harness::Screen s{};
        std::memcpy(s.s.cells, screen_cells(), sizeof s.s.cells);
        // Two columns belong to the frame, so of 100 characters in an 80-column window 78 can
        // show.
        int shown = c.width - 2 < c.length ? c.width - 2 : c.length;
        EXPECT_EQ(s.text(c.x + 1, 19, shown), msg.substr(0, static_cast<std::size_t>(shown))) << c.length;
        EXPECT_EQ(s.ch(c.x + c.width - 1, 19), 0xB3) << "the text never covers the frame";
        clear_message();
        EXPECT_EQ(ewnd, nullptr);
        EXPECT_EQ(std::vector<unsigned short>(screen_cells(), screen_cells() + 2000), original) << c.length;
    }
}

// "Bad" would need 5 columns but gets the minimum of 10, whose 8 inner columns the title " ERROR!
// " fills exactly.
TEST_F(Messages, ShortMessageTopLineIsExactlyTheTitle) {
    error_message("Bad");
    harness::Screen s{};
    std::memcpy(s.s.cells, screen_cells(), sizeof s.s.cells);
    EXPECT_EQ(s.text(50, 18, 10), "\xDA ERROR! \xBF");
    EXPECT_EQ(s.text(51, 19, 8), "Bad     ");
    EXPECT_EQ(s.text(50, 20, 10), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
}

// The window's colour table and the cells on screen are checked separately: row 19, column 51 is
// message text and row 18, column 50 is the frame corner.
TEST_F(Messages, ColoursAreYellowOnRedExceptOnMonochrome) {
    error_message("Numbers only");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ewnd->wcolor[k], 0x4E) << k;
    EXPECT_EQ(screen_cells()[19 * 80 + 51] >> 8, 0x4E);
    EXPECT_EQ(screen_cells()[18 * 80 + 50] >> 8, 0x4E);
    clear_message();

    script::Options o;
    o.monochrome = true;
    script::setup(o, {});
    error_message("Numbers only");
    const int defaults[4] = {15, 15, 0x70, 15};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ewnd->wcolor[k], defaults[k]) << k;
    EXPECT_EQ(screen_cells()[19 * 80 + 51] >> 8, 15);
}

TEST_F(Messages, ClearMessageIsSafeWithoutAMessage) {
    clear_message();
    clear_message();
    EXPECT_EQ(ewnd, nullptr);
    EXPECT_EQ(std::vector<unsigned short>(screen_cells(), screen_cells() + 2000), original);
}

// The full screen comparison at the end fails if the second message had saved cells of the first
// one as its background.
TEST_F(Messages, ASecondMessageReplacesTheFirst) {
    error_message("A first and longer message");
    error_message("Second");
    int windows = 0;
    for (WINDOW* w = listhead; w; w = w->_nx) ++windows;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(ewnd->_ww, 10);
    clear_message();
    EXPECT_EQ(std::vector<unsigned short>(screen_cells(), screen_cells() + 2000), original);
}

TEST_F(Messages, DeletingTheMessageWindowElsewhereForgetsIt) {
    error_message("Invalid date");
    close_all();
    EXPECT_EQ(ewnd, nullptr);
    WINDOW* other = establish_window(0, 0, 5, 5);
    clear_message();  // must not delete a window that took the old address
    EXPECT_EQ(verify_wnd(other), other);
}

// The exit status tells whether the script's 'x' reached get_char, so a stray key read by the
// messages would show up as a failure.
int message_prog() {
    error_message("Numbers only");
    clear_message();
    error_message("Alphanumeric only");
    return get_char() == 'x' ? 0 : 1;  // the message is on screen while the next key is read
}

// Two messages make two bells; clearing and waiting for a key add none. In the 17 inner columns
// the 8-character title leaves 9, split with 4 on the left and 5 on the right.
TEST(MessageBell, EachMessageRingsTheBellOnce) {
    harness::TempDir dir;
    harness::Run r = harness::run(message_prog, Script().snap().key('x'), dir.path);
    ASSERT_EQ(r.r.status, 0);
    EXPECT_EQ(r.r.bells, 2);
    EXPECT_EQ(r.screen(0).text(51, 19, 17), "Alphanumeric only");
    EXPECT_EQ(r.screen(0).text(50, 18, 19), "\xDA\xC4\xC4\xC4\xC4 ERROR! \xC4\xC4\xC4\xC4\xC4\xBF");
}

}  // namespace
