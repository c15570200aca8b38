// GRAYEXP's main program end to end: its start-up screen, the selection
// marker, keys without an action, help, the error window over the main
// screen, and the hand-over to the launcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "module.h"
#include "harness.h"
#include "ibmpc.h"
#include "modform.h"
#include "modscreen.h"
#include "thelp.h"
#include "twindow.h"

namespace {

using harness::Screen;
using harness::Script;

harness::Run run_gray(const Script& s, const harness::TempDir& dir, script::Options opt = {}) {
    return harness::run(grayexp::main, s, dir.path, opt);
}

std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// ---- Start-up screen -------------------------------------------------------

void expect_form(const Screen& s) {
    // Main window: double frame, title centred in the top line.
    EXPECT_EQ(s.ch(0, 0), 0xC9);
    EXPECT_EQ(s.ch(79, 0), 0xBB);
    EXPECT_EQ(s.ch(0, 21), 0xC8);
    EXPECT_EQ(s.ch(79, 21), 0xBC);
    EXPECT_EQ(s.text(23, 0, 33), " BLACK AND WHITE PRINTING MODULE ");
    EXPECT_EQ(s.ch(22, 0), 0xCD);
    // Labels (text row r is screen row r + 1), the selection box over their
    // first columns, the marker on Negative ID, today's date.
    const std::string B = harness::cp437("│");
    const std::string M = harness::cp437("█");
    struct {
        int row;
        std::string text;
    } rows[] = {
        {3, "     Date: --------------- 22 DEC 2026"},
        {4, harness::cp437(" ┌─┐")},
        {5, " " + B + M + B + " Negative ID: --------"},
        {6, " " + B + " " + B},
        {7, " " + B + " " + B + " Exposure Time: ------        seconds"},
        {9, " " + B + " " + B + " Lens Opening: -------"},
        {11, " " + B + " " + B + " Negative Size: ------        inches"},
        {13, " " + B + " " + B + " Projection Size: ----        inches"},
        {15, " " + B + " " + B + " Magnification: ------"},
        {17, " " + B + " " + B + " Paper Type: ---------"},
        {18, harness::cp437(" └─┘")},
        {19, "     Contrast Grade: -----"},
        {20, ""},
    };
    for (auto& r : rows) EXPECT_EQ(s.text(1, r.row, 59), padded(r.text, 59)) << "row " << r.row;
    EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{5});
    modscreen::expect_selection_box(s);
}

TEST(GrayexpStartup, ColourScreen) {
    harness::TempDir dir;
    harness::Run run = run_gray(Script().snap().key(F2), dir);
    ASSERT_GE(run.snaps(), 2u);
    Screen s = run.screen(0);
    SCOPED_TRACE(s.dump());
    expect_form(s);
    modscreen::expect_times_window(s, 0x3F);
    for (int y = 1; y < 21; ++y) EXPECT_EQ(s.attr(30, y), 0x1F) << y;  // bright white on blue
    EXPECT_EQ(s.attr(23, 0), 0x1F);
    modscreen::Fkey keys[] = {{1, 0, "  HELP"},  {2, 11, " RETURN"}, {3, 22, " PRINT"},
                              {4, 33, " BLANK"}, {5, 48, "  READ"},  {6, 59, "  SAVE"}};
    for (auto& k : keys) modscreen::expect_fkey(s, k, 0x4F);
    modscreen::expect_fkey(s, {7, 70, " STRIP"}, 0x4F);  // the test strip
    EXPECT_EQ(s.s.cur_shape, CURSOR_HIDDEN);
}

TEST(GrayexpStartup, MonochromeKeepsDefaultColours) {
    harness::TempDir dir;
    script::Options opt;
    opt.monochrome = true;
    harness::Run run = run_gray(Script().snap().key(F2), dir, opt);
    Screen s = run.screen(0);
    SCOPED_TRACE(s.dump());
    expect_form(s);
    modscreen::expect_times_window(s, 0x0F);
    for (int y = 1; y < 21; ++y) EXPECT_EQ(s.attr(30, y), 0x0F) << y;
    modscreen::Fkey keys[] = {{1, 0, "  HELP"},  {2, 11, " RETURN"}, {3, 22, " PRINT"},
                              {4, 33, " BLANK"}, {5, 48, "  READ"},  {6, 59, "  SAVE"}};
    for (auto& k : keys) modscreen::expect_fkey(s, k, 0x70);
}

TEST(GrayexpStartup, DateTextOnTheFifth) {
    struct {
        int year, month, day;
        const char* want;
    } cases[] = {
        {1993, 4, 5, "05 APR 1993"},
        {2026, 12, 22, "22 DEC 2026"},
        {2001, 1, 31, "31 JAN 2001"},
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        script::Options opt;
        opt.year = c.year;
        opt.month = c.month;
        opt.day = c.day;
        harness::Run run = run_gray(Script().snap().key(F2), dir, opt);
        EXPECT_EQ(run.screen(0).text(28, 3, 12), std::string(c.want) + " ");
    }
}

// ---- The marker -------------------------------------------------------------

TEST(GrayexpMarker, MovesAndWrapsWithExactlyOneBlock) {
    struct {
        std::vector<int> keys;
        int position;
    } cases[] = {
        {{UP}, 7},        // from Negative ID to Paper Type
        {{UP, DOWN}, 1},  // from Paper Type back round
        {{DOWN}, 2},
        {{DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 7},
        {{DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 1},  // from 7 down to 1
        {{UP, UP}, 6},
        {{UP, UP, UP, UP, UP, UP, UP}, 1},
        {{UP, LEFT, RIGHT, DOWN, DOWN}, 2},
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        Script sc;
        for (int k : c.keys) sc.key(k);
        harness::Run run = run_gray(sc.snap().key(F2), dir);
        Screen s = run.screen(0);
        EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{modscreen::marker_row(c.position)})
            << c.position << "\n"
            << s.dump();
        modscreen::expect_selection_box(s);
        EXPECT_EQ(run.r.next_program, "");  // the module ended on F2 only
        EXPECT_FALSE(run.r.ran_out);
    }
}

TEST(GrayexpMarker, KeysWithoutAnActionChangeNothing) {
    const int keys[] = {'a',  'Z', '7',  ' ',  ESC, F8,  F9,  F10,       LEFT,   RIGHT,
                        HOME, END, PGUP, PGDN, TAB, BS, INS, DEL, SHIFT_TAB, CTRL_B, ALT_D};
    harness::TempDir dir;
    Script sc;
    sc.snap();
    for (int k : keys) sc.key(k).snap();
    harness::Run run = run_gray(sc.key(F2), dir);
    ASSERT_EQ(run.snaps(), std::size(keys) + 2);  // every key was read, F2 ended it
    for (std::size_t n = 1; n <= std::size(keys); ++n)
        EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(n)), "") << "key " << keys[n - 1];
}

// ---- Help -------------------------------------------------------------------

TEST(GrayexpHelp, F1ShowsTheMainScreenTopicAndClosesAgain) {
    harness::TempDir dir;
    dir.write("grayexp.hlp",
              "a comment line\n<negid   >\nNot this one\n<bwval   >\nThe values of one negative\n"
              "Up and Down move the marker\n<end>\n");
    harness::Run run = run_gray(Script().snap().key(F1).snap().key('x').snap().key(F1).snap().key(F2), dir);
    ASSERT_EQ(run.snaps(), 5u);
    Screen help = run.screen(1);
    SCOPED_TRACE(help.dump());
    EXPECT_EQ(help.ch(1, 1), 0xDA);  // the help window at column 1, row 1
    EXPECT_EQ(help.text(2, 2, 26), "The values of one negative");
    EXPECT_EQ(help.text(2, 3, 27), "Up and Down move the marker");
    EXPECT_EQ(help.text(2, 4, 22), "[F1] to exit from HELP");
    EXPECT_EQ(modscreen::diff(run.screen(1), run.screen(2)), "");  // other keys leave it
    EXPECT_EQ(run.r.bells, 1);
    EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(3)), "");  // restored cell for cell
    EXPECT_EQ(run.r.next_program, "");
}

// ---- The error window over the main screen ------------------------------------

int error_number;

// The main screen as the module paints it, then one error window.
int error_program() {
    module_setup(grayexp::desc);
    load_help("grayexp.hlp");
    detect_adapter(&mod.graphdriver, &mod.graphmode);
    bool mono = module_mono();
    WINDOW* wnd_main = form_window(" BLACK AND WHITE PRINTING MODULE ", mono);
    function_key(1, 1, "  HELP");
    function_key(1, 2, " RETURN");
    int* sha;
    mod.wnd_ET = times_window(mono, &sha);
    selection_box(wnd_main, 1);
    get_char();
    tvl_error(error_number);
    set_help("bwval   ", 1, 1);
    get_char();
    return 0;
}

// Enter closes every error; F2 closes only error 2, where it gives up the
// report (a printer that never becomes ready must not hold the user).
TEST(GrayexpError, CentredOverTheMainScreenClosedByEnterOrPrinterF2) {
    struct {
        int n;
        int blanks;
        const char* msg;
        bool mono;
        int close_key;
    } cases[] = {
        {9, 1, "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.", false, ENTER},
        {6, 15, "No File Name Entry. [ENTER] to Go Back.", false, ENTER},
        {2, 14, "Printer Not Ready. [ENTER] to Try Again.", true, ENTER},
        {2, 14, "Printer Not Ready. [ENTER] to Try Again.", false, F2},
        {1, 1, "Exposure Time Entry Not Within Usable Range. [ENTER] to Try Again.", false, ENTER},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.n);
        SCOPED_TRACE(c.close_key);
        error_number = c.n;
        harness::TempDir dir;
        script::Options opt;
        opt.monochrome = c.mono;
        Script sc;
        sc.snap().key('x').snap().key(ESC);
        if (c.n != 2) sc.key(F2);
        sc.key('q').key(' ').snap().key(c.close_key).snap().key('y');
        harness::Run run = harness::run(error_program, sc, dir.path, opt);
        ASSERT_EQ(run.snaps(), 5u);
        Screen e = run.screen(1);
        SCOPED_TRACE(e.dump());
        EXPECT_EQ(e.ch(5, 17), 0xDA);
        EXPECT_EQ(e.ch(74, 19), 0xD9);
        EXPECT_EQ(e.text(6, 18, 68), padded(std::string(c.blanks, ' ') + c.msg, 68));
        EXPECT_EQ(e.text(31, 17, 17), " ERROR CONDITION ");
        EXPECT_EQ(e.attr(31, 17), c.mono ? 0xF0 : 0xCE);  // blinking title
        EXPECT_EQ(e.attr(5, 17), c.mono ? 0x70 : 0x4E);
        EXPECT_EQ(e.attr(40, 18), c.mono ? 0x70 : 0x4E);
        modscreen::expect_shadow(e, 5, 17, 70, 3);
        // Esc, F2 (but for error 2) and other keys leave it; the closing key removes it and the shadow.
        EXPECT_EQ(modscreen::diff(run.screen(1), run.screen(2)), "");
        EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(3)), "");
        EXPECT_EQ(run.r.status, 0);
    }
}

TEST(GrayexpError, HelpKeyShowsTheErrorTopicThenTheModuleTopicsReturn) {
    error_number = 9;
    harness::TempDir dir;
    dir.write("bwerr.hlp", "<err8    >\nWrong one\n<err9    >\nThe time left the dial\n<end>\n");
    dir.write("grayexp.hlp", "<bwval   >\nThe values of one negative\n<end>\n");
    Script sc;
    sc.key('x').key(F1).snap().key(F1).key(ENTER).key(F1).snap().key(F1).key('y');
    harness::Run run = harness::run(error_program, sc, dir.path);
    ASSERT_EQ(run.snaps(), 3u);
    EXPECT_EQ(run.screen(0).text(2, 2, 22), "The time left the dial") << run.screen(0).dump();
    EXPECT_EQ(run.screen(0).text(6, 18, 20), " Entry Resulted in a");  // the error stays below
    EXPECT_EQ(run.screen(1).text(2, 2, 26), "The values of one negative") << run.screen(1).dump();
}

// ---- Function-key boxes -----------------------------------------------------------

// F7 created, F3 hidden and shown again, F1 deleted, calls outside the
// states and keys ignored; the screen is snapped after each group.
int fkey_program() {
    module_setup(grayexp::desc);
    detect_adapter(&mod.graphdriver, &mod.graphmode);
    clear_screen();
    function_key(1, 1, "  HELP");
    function_key(1, 3, " PRINT");
    function_key(1, 5, "  READ");
    function_key(1, 7, " EXTRA");
    get_char();
    function_key(2, 3, "");
    function_key(2, 6, "");  // never created: nothing to hide
    function_key(0, 1, "");
    get_char();
    function_key(3, 3, "");
    function_key(4, 5, "");       // no such state
    function_key(1, 8, " NONE");  // no such key
    function_key(1, 0, " NONE");
    function_key(2, -3, "");
    get_char();
    return 0;
}

TEST(GrayexpFkeys, StatesCreateHideShowAndDelete) {
    harness::TempDir dir;
    harness::Run run =
        harness::run(fkey_program, Script().snap().key('a').snap().key('b').snap().key('c'), dir.path);
    ASSERT_EQ(run.snaps(), 4u);
    const modscreen::Fkey f1{1, 0, "  HELP"}, f3{3, 22, " PRINT"}, f5{5, 48, "  READ"}, f7{7, 70, " EXTRA"};
    Screen all = run.screen(0);
    for (auto& k : {f1, f3, f5, f7}) modscreen::expect_fkey(all, k, 0x4F);
    Screen hidden = run.screen(1);
    EXPECT_EQ(hidden.text(0, 23, 33), padded("", 33)) << hidden.dump();  // F1 deleted, F3 hidden
    modscreen::expect_fkey(hidden, f5, 0x4F);
    modscreen::expect_fkey(hidden, f7, 0x4F);  // hiding F6, which has no box, hid nothing else
    Screen shown = run.screen(2);
    modscreen::expect_fkey(shown, f3, 0x4F);  // the same box and label again
    EXPECT_EQ(shown.text(0, 23, 11), padded("", 11));
    modscreen::expect_fkey(shown, f7, 0x4F);
    for (int y = 22; y < 25; ++y) EXPECT_EQ(shown.text(33, y, 15), padded("", 15)) << y;
    EXPECT_EQ(shown.text(11, 22, 11), padded("", 11));
}

// ---- Handlers left with F2 ----------------------------------------------------

TEST(GrayexpLoop, HandlersNeverEndTheModule) {
    // Each handler is opened and left at once (F2 where it has a way back;
    // the menus, which have none, with a choice; save with its error); the
    // main screen must be back with the marker where it stood, and only the
    // next F2 ends the module.
    struct {
        const char* what;
        std::vector<int> keys;
        int position;
        bool unchanged;
    } cases[] = {
        {"negative id", {ENTER, F2}, 1, true},
        {"exposure time", {DOWN, ENTER, F2}, 2, true},
        {"negative size", {DOWN, DOWN, DOWN, ENTER, F2}, 4, true},
        {"projection size", {UP, UP, UP, ENTER, F2}, 5, true},
        {"magnification", {UP, UP, ENTER, F2}, 6, true},
        {"read", {F5, F2}, 1, true},
        {"lens opening", {DOWN, DOWN, ENTER, ENTER}, 3, false},
        {"paper", {UP, ENTER, ENTER}, 7, false},
        {"save without a time", {DOWN, F6, ENTER}, 2, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness::TempDir dir;
        dir.copy_data("tvl2.txt");
        Script moved, sc;
        for (int k : c.keys) {
            sc.key(k);
            if (k == UP || k == DOWN) moved.key(k);
        }
        harness::Run ref = run_gray(moved.snap().key(F2), dir);
        harness::Run run = run_gray(sc.snap().key(F2).key('x'), dir);
        ASSERT_EQ(run.snaps(), 2u) << run.final_screen().dump();
        Screen s = run.screen(0);
        if (c.unchanged) {
            EXPECT_EQ(modscreen::diff(ref.screen(0), s), "") << s.dump();
        }
        EXPECT_EQ(s.text(30, 5, 25), padded("", 25)) << s.dump();  // no dialog left over
        EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{modscreen::marker_row(c.position)});
        EXPECT_EQ(run.r.status, 1);  // ended by the next F2, no launcher here
        EXPECT_FALSE(run.r.ran_out);
    }
}

TEST(GrayexpError, OverTheRealMainScreenRestoresItCellForCell) {
    // Saving a record without a time raises error 3 over the whole main screen.
    harness::TempDir dir;
    Script sc;
    sc.snap().key(F6).snap().key(ESC).key(F2).key('a').key(F1).key(F1).snap().key(ENTER).snap().key(F2);
    harness::Run run = run_gray(sc, dir);
    ASSERT_EQ(run.snaps(), 5u);
    Screen e = run.screen(1);
    EXPECT_EQ(e.text(6, 18, 68),
              padded("     Exposure Time or Negative I.D. Missing. [ENTER] to Go Back.", 68))
        << e.dump();
    modscreen::expect_shadow(e, 5, 17, 70, 3);
    EXPECT_EQ(modscreen::diff(run.screen(1), run.screen(2)), "");  // Esc, F2, letters: still there
    EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(3)), "");  // gone without a trace
    EXPECT_EQ(run.r.status, 1);
}

// ---- Leaving the module -------------------------------------------------------

TEST(GrayexpExit, F2StartsTheLauncherWhenItIsThere) {
    struct {
        const char* file;
        const char* next;
        int status;
    } cases[] = {
        {"tvl2", "tvl2", 0},
        {"TVL2.EXE", "TVL2.EXE", 0},
        {nullptr, "", 1},  // no launcher: the module ends by itself
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        if (c.file) dir.program(c.file);
        harness::Run run = run_gray(Script().key(DOWN).key(F2).key('x'), dir);
        EXPECT_EQ(run.r.next_program, c.next);
        EXPECT_EQ(run.r.status, c.status);
        EXPECT_FALSE(run.r.ran_out);  // F2 ended the loop: the 'x' was never read
        Screen s = run.final_screen();
        EXPECT_TRUE(modscreen::blank_screen(s)) << s.dump();
        EXPECT_EQ(s.s.cur_shape, CURSOR_NORMAL);
    }
}

}  // namespace
