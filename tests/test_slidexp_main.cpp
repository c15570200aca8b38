// SLIDEXP's main program end to end: its start-up screen with the filter
// pack window, the selection marker, keys without an action, help, the error
// window over the main screen, and the hand-over to the launcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "ibmpc.h"
#include "modform.h"
#include "modscreen.h"
#include "slidexp/slidexp.h"
#include "module.h"
#include "thelp.h"
#include "twindow.h"

namespace {

using harness::Screen;
using harness::Script;

// Runs the real module inside the test's temporary directory, so help files and programs a test
// puts there are the ones the module finds. The error-window and function-key tests hand a small
// program of their own to harness::run instead.
harness::Run run_slide(const Script& s, const harness::TempDir& dir, script::Options opt = {}) {
    return harness::run(slidexp::main, s, dir.path, opt);
}

// Cuts as well as pads, because resize sets the exact length. The date row in expect_form has 38
// characters, so at width 36 its date is compared as "22 DEC 20". The length counts bytes, so box
// characters must already be converted to CP437, one byte per cell.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Key number, first column and label of a box. F7 is left out and checked by itself where a test
// needs it.
const modscreen::Fkey keys[] = {{1, 0, "  HELP"},  {2, 11, " RETURN"}, {3, 22, " PRINT"},
                                {4, 33, " BLANK"}, {5, 49, "  READ"},  {6, 60, "  SAVE"}};

// ---- Start-up screen -------------------------------------------------------

void expect_form(const Screen& s) {
    // 0xC9 and 0xBC are the top left and bottom right corners of a double frame, so these two
    // cells pin the form to columns 0 to 79 and rows 0 to 21.
    EXPECT_EQ(s.ch(0, 0), 0xC9);
    EXPECT_EQ(s.ch(79, 21), 0xBC);
    EXPECT_EQ(s.text(25, 0, 29), " COLOR SLIDE PRINTING MODULE ");
    const std::string B = harness::cp437("│");
    const std::string M = harness::cp437("█");
    // Up to column 36: the filter pack window covers the rest of rows 14 to 18.
    struct {
        int row;
        std::string text;
    } rows[] = {
        {3, "     Date: --------------- 22 DEC 2026"},
        {4, harness::cp437(" ┌─┐")},
        {5, " " + B + M + B + " Negative ID: --------"},
        {7, " " + B + " " + B + " Exposure Time: ------        seconds"},
        {9, " " + B + " " + B + " Lens Opening: -------"},
        {11, " " + B + " " + B + " Negative Size: ------        inches"},
        {13, " " + B + " " + B + " Projection Size: ----        inches"},
        {15, " " + B + " " + B + " Magnification: ------"},
        {17, " " + B + " " + B + " Filter Pack: ------------------"},
        {18, harness::cp437(" └─┘")},
        {19, ""},  // no Contrast Grade row
        {20, ""},
    };
    // Reading 36 cells from column 1 ends at column 36, just short of the filter window. A row
    // listed as "" must be blank over that whole width.
    for (auto& r : rows) EXPECT_EQ(s.text(1, r.row, 36), padded(r.text, 36)) << "row " << r.row;
    // Comparing the whole list, not just looking at row 5, also fails when a second marker block
    // is on the screen.
    EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{5});
    modscreen::expect_selection_box(s);
}

// The colour is a parameter because the layout is the same on both kinds of display. The corners
// give a box of 40 by 5 cells, which leaves 38 cells of text per row; the 20-character title is
// centred, as 37 + (40 - 20) / 2 = 47.
void expect_filter_window(const Screen& s, int attr) {
    EXPECT_EQ(s.ch(37, 14), 0xDA);
    EXPECT_EQ(s.ch(76, 18), 0xD9);
    EXPECT_EQ(s.text(47, 14, 20), " Filter Pack Values ");
    EXPECT_EQ(s.text(38, 15, 38), padded(" Magenta --            Red ----", 38));
    EXPECT_EQ(s.text(38, 16, 38), padded(" Cyan -----            Green --", 38));
    EXPECT_EQ(s.text(38, 17, 38), padded(" Yellow ---            Blue ---", 38));
    // Border, title and text must share one attribute, so the whole box is walked and not just its
    // inside.
    for (int y = 14; y <= 18; ++y)
        for (int x = 37; x < 77; ++x) EXPECT_EQ(s.attr(x, y), attr) << x << "," << y;
    modscreen::expect_shadow(s, 37, 14, 40, 5);
}

TEST(SlidexpStartup, ColourScreen) {
    harness::TempDir dir;
    // The picture has to be taken before F2, which ends the module. snaps() comes out one higher
    // than the number of snap() steps, here 2 for a single step.
    harness::Run run = run_slide(Script().snap().key(F2), dir);
    ASSERT_GE(run.snaps(), 2u);
    Screen s = run.screen(0);
    SCOPED_TRACE(s.dump());
    expect_form(s);
    modscreen::expect_times_window(s, 0x3F);
    expect_filter_window(s, 0x3F);
    // Column 30 lies left of the filter window, so it shows the form's own colour on the rows
    // inside the frame. 0x1F is bright white on blue.
    for (int y = 1; y < 21; ++y) EXPECT_EQ(s.attr(30, y), 0x1F) << y;
    for (auto& k : keys) modscreen::expect_fkey(s, k, 0x4F);
    modscreen::expect_fkey(s, {7, 70, " STRIP"}, 0x4F);  // the test strip
    EXPECT_EQ(s.s.cur_shape, CURSOR_HIDDEN);
}

TEST(SlidexpStartup, MonochromeKeepsDefaultColours) {
    harness::TempDir dir;
    script::Options opt;
    opt.monochrome = true;
    // The same form is expected as in colour, and just the attributes differ: 0x0F is bright white
    // on black, and 0x70 is reverse video for the key boxes.
    harness::Run run = run_slide(Script().snap().key(F2), dir, opt);
    Screen s = run.screen(0);
    SCOPED_TRACE(s.dump());
    expect_form(s);
    modscreen::expect_times_window(s, 0x0F);
    expect_filter_window(s, 0x0F);
    for (int y = 1; y < 21; ++y) EXPECT_EQ(s.attr(30, y), 0x0F) << y;
    for (auto& k : keys) modscreen::expect_fkey(s, k, 0x70);
}

TEST(SlidexpStartup, DateTextOnTheFifth) {
    harness::TempDir dir;
    script::Options opt;
    opt.year = 1993;
    opt.month = 4;
    opt.day = 5;
    harness::Run run = run_slide(Script().snap().key(F2), dir, opt);
    // A day below ten keeps its leading zero, so the date stays 11 characters wide. The twelfth
    // cell must be blank, which shows that nothing trails the year.
    EXPECT_EQ(run.screen(0).text(28, 3, 12), "05 APR 1993 ");
}

// ---- The marker -------------------------------------------------------------

TEST(SlidexpMarker, MovesAndWrapsWithExactlyOneBlock) {
    // Positions run from 1 to 7 and the module starts at 1. Three times UP goes 7, 6, 5; seven
    // times DOWN passes 7 and comes round to 1.
    struct {
        std::vector<int> keys;
        int position;
    } cases[] = {
        {{UP}, 7},  // from Negative ID to Filter Pack
        {{UP, DOWN}, 1},   {{DOWN, DOWN, DOWN}, 4}, {{DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 1},
        {{UP, UP, UP}, 5},
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        Script sc;
        for (int k : c.keys) sc.key(k);
        harness::Run run = run_slide(sc.snap().key(F2), dir);
        Screen s = run.screen(0);
        // A block left behind at an earlier position would add a second row to the list and fail
        // the comparison.
        EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{modscreen::marker_row(c.position)})
            << c.position << "\n"
            << s.dump();
        modscreen::expect_selection_box(s);
        EXPECT_FALSE(run.r.ran_out);
    }
}

TEST(SlidexpMarker, KeysWithoutAnActionChangeNothing) {
    // UP, DOWN, ENTER, F1 to F7, "+" and "-" must stay out of this list, since they do something
    // on the main screen.
    const int idle_keys[] = {'b', 'Q', '0', ESC, F8, F9, F10, LEFT, RIGHT, HOME, END, PGUP, PGDN, TAB, DEL};
    harness::TempDir dir;
    Script sc;
    sc.snap();
    for (int k : idle_keys) sc.key(k).snap();
    harness::Run run = run_slide(sc.key(F2), dir);
    // One reference picture, one after each of the 15 keys and the extra one make 17. The check
    // comes first so that the loop below can't ask for a picture that was not taken.
    ASSERT_EQ(run.snaps(), std::size(idle_keys) + 2);
    // Screen 0 is the reference, so key n - 1 belongs to screen n. Comparing with the reference
    // and not with the previous picture keeps small changes from adding up unnoticed.
    for (std::size_t n = 1; n <= std::size(idle_keys); ++n)
        EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(n)), "") << "key " << idle_keys[n - 1];
}

// ---- Help -------------------------------------------------------------------

TEST(SlidexpHelp, F1ShowsTheMainScreenTopicFromItsOwnFile) {
    harness::TempDir dir;
    // Both files hold a topic of the same name with different text, so the line on the screen
    // tells which file was read.
    dir.write("grayexp.hlp", "<bwval   >\nThe wrong module\n<end>\n");
    dir.write("slidexp.hlp", "<bwval   >\nThe values of one slide\n<end>\n");
    // The second F1 closes help again; the picture after it must equal the one before help was
    // opened.
    harness::Run run = run_slide(Script().snap().key(F1).snap().key(F1).snap().key(F2), dir);
    ASSERT_EQ(run.snaps(), 4u);
    EXPECT_EQ(run.screen(1).text(2, 2, 23), "The values of one slide") << run.screen(1).dump();
    EXPECT_EQ(run.screen(1).text(2, 3, 22), "[F1] to exit from HELP");
    EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(2)), "");
}

// ---- The error window over the main screen ------------------------------------

int error_number;

// The main screen with its two shadowed windows, then one error window.
int error_program() {
    // harness::run takes a function without arguments, so the error to show comes in through
    // error_number, which a test must set before the run.
    module_setup(slidexp::desc);
    load_help("slidexp.hlp");
    detect_adapter(&mod.graphdriver, &mod.graphmode);
    bool mono = module_mono();
    mod.wnd_main = form_window(" COLOR SLIDE PRINTING MODULE ", mono);
    function_key(1, 1, "  HELP");
    function_key(1, 6, "  SAVE");
    int* sha;
    mod.wnd_ET = times_window(mono, &sha);
    selection_box(mod.wnd_main, 7);
    // Holds the main screen until the script's first key, so that a picture without the error
    // window can be taken for comparison.
    get_char();
    tvl_error(error_number);
    // While the error window is up, F1 shows the error's own topic. This puts the main screen's
    // topic back for the get_char below. The name is filled with blanks to eight characters, like
    // the tag in the help file.
    set_help("bwval   ", 1, 1);
    get_char();
    return 0;
}

TEST(SlidexpError, CentredOverTheMainScreenClosedByEnterOnly) {
    struct {
        int n;
        int blanks;
        const char* msg;
    } cases[] = {
        {9, 1, "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back."},
        {6, 15, "No File Name Entry. [ENTER] to Go Back."},
        {5, 9, "Can Not Find Requested Record. [ENTER] to Go Back."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.n);
        error_number = c.n;
        harness::TempDir dir;
        Script sc;
        // The 'x' answers the first get_char and brings up the error. Esc, F2 and 'n' must then
        // leave it standing, ENTER closes it, and 'y' answers the last get_char so that the
        // program ends.
        sc.snap().key('x').snap().key(ESC).key(F2).key('n').snap().key(ENTER).snap().key('y');
        harness::Run run = harness::run(error_program, sc, dir.path);
        ASSERT_EQ(run.snaps(), 5u);
        Screen e = run.screen(1);
        // The leading blanks are half of the free cells in the 68, rounded up: a message of 39
        // characters leaves 29, so 15 blanks; one of 50 leaves 18, so 9.
        EXPECT_EQ(e.text(6, 18, 68), padded(std::string(c.blanks, ' ') + c.msg, 68)) << e.dump();
        EXPECT_EQ(e.attr(40, 18), 0x4E);
        modscreen::expect_shadow(e, 5, 17, 70, 3);
        EXPECT_EQ(modscreen::diff(run.screen(1), run.screen(2)), "");
        // Closing must bring back what lay under the window and under its shadow, including the
        // parts of the two windows it covered.
        EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(3)), "");
    }
}

TEST(SlidexpError, ModuleHelpReturnsAfterTheErrorWindow) {
    error_number = 4;
    harness::TempDir dir;
    dir.write("bwerr.hlp", "<err4    >\nThe data file did not open\n<end>\n");
    dir.write("slidexp.hlp", "<bwval   >\nThe values of one slide\n<end>\n");
    Script sc;
    // F1 is pressed in pairs, to open help and to close it. The first pair falls inside the error
    // window and the second after ENTER, while the last get_char waits, so the two pictures show
    // two different topics.
    sc.key('x').key(F1).snap().key(F1).key(ENTER).key(F1).snap().key(F1).key('y');
    harness::Run run = harness::run(error_program, sc, dir.path);
    ASSERT_EQ(run.snaps(), 3u);
    EXPECT_EQ(run.screen(0).text(2, 2, 26), "The data file did not open") << run.screen(0).dump();
    EXPECT_EQ(run.screen(1).text(2, 2, 23), "The values of one slide") << run.screen(1).dump();
}

// ---- Function-key boxes -----------------------------------------------------------

int fkey_program() {
    module_setup(slidexp::desc);
    detect_adapter(&mod.graphdriver, &mod.graphmode);
    clear_screen();
    // A first argument of 1 draws a box and 0 takes it away; the label is not needed for that,
    // hence the nullptr further down.
    function_key(1, 5, "  READ");
    function_key(1, 8, " NONE");  // no such box
    function_key(1, 0, " NONE");
    get_char();
    function_key(0, 5, nullptr);
    function_key(0, 9, nullptr);
    // The table counts from 0, so F5 is entry 4, and it must be null once the box is gone. The
    // result travels back to the test as the exit status.
    return mod.fkey[4] == nullptr ? 0 : 2;
}

TEST(SlidexpFkeys, OnAndOffForKeysOneToSevenOnly) {
    harness::TempDir dir;
    harness::Run run = harness::run(fkey_program, Script().snap().key('x'), dir.path);
    EXPECT_EQ(run.r.status, 0);
    modscreen::expect_fkey(run.screen(0), {5, 49, "  READ"}, 0x4F);
    // Nothing but the F5 box was drawn, and it is gone again.
    for (int y = 22; y < 25; ++y) {
        // The F5 box fills columns 49 to 58. The 49 cells before it and the 21 from column 59 on
        // make up the rest of the 80, so a box drawn for number 8 or 0 would show here.
        EXPECT_EQ(run.screen(0).text(0, y, 49), padded("", 49)) << y;
        EXPECT_EQ(run.screen(0).text(59, y, 21), padded("", 21)) << y;
    }
    EXPECT_TRUE(modscreen::blank_screen(run.final_screen())) << run.final_screen().dump();
}

// ---- Handlers left at once ---------------------------------------------------

TEST(SlidexpLoop, HandlersNeverEndTheModule) {
    // Each handler opened and left at once (F2 where it has a way back, the
    // lens opening menu with a choice, save with its error): the main screen
    // is back with the marker where it stood, and only the next F2 ends.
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
        {"filter pack", {UP, ENTER, F2}, 7, true},
        {"read", {F5, F2}, 1, true},
        {"lens opening", {DOWN, DOWN, ENTER, ENTER}, 3, false},
        {"save without a time", {DOWN, F6, ENTER}, 2, true},
    };
    // Two runs per case: one with just the marker keys gives the expected screen, the other also
    // goes through the handler.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness::TempDir dir;
        Script moved, sc;
        for (int k : c.keys) {
            sc.key(k);
            // Picks out the marker moves. This works because the arrows in the table come before
            // the key that opens the handler; an arrow meant for a dialog would move the marker in
            // the reference run.
            if (k == UP || k == DOWN) moved.key(k);
        }
        harness::Run ref = run_slide(moved.snap().key(F2), dir);
        // The picture follows the handler's last key, so it shows the main screen only if the
        // module is still running. The 'x' after F2 should be left unread.
        harness::Run run = run_slide(sc.snap().key(F2).key('x'), dir);
        ASSERT_EQ(run.snaps(), 2u) << run.final_screen().dump();
        Screen s = run.screen(0);
        if (c.unchanged) {
            EXPECT_EQ(modscreen::diff(ref.screen(0), s), "") << s.dump();
        }
        // These cells lie right of the Negative ID field. They are checked for the lens opening
        // too, where the screen as a whole may differ.
        EXPECT_EQ(s.text(30, 5, 25), padded("", 25)) << s.dump();
        EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{modscreen::marker_row(c.position)});
        // The directory holds no launcher program, and leaving without one gives status 1.
        EXPECT_EQ(run.r.status, 1);
        EXPECT_FALSE(run.r.ran_out);
    }
}

TEST(SlidexpError, OverTheRealMainScreenRestoresItCellForCell) {
    // Saving a record without a time raises error 3 over the whole main screen.
    harness::TempDir dir;
    Script sc;
    sc.snap().key(F6).snap().key(ESC).key(F2).key('a').key(F1).key(F1).snap().key(ENTER).snap().key(F2);
    harness::Run run = run_slide(sc, dir);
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

TEST(SlidexpExit, F2StartsTheLauncherAndLeavesTheCursorAlone) {
    struct {
        const char* file;
        const char* next;
        int status;
    } cases[] = {
        {"tvl2", "tvl2", 0},
        {nullptr, "", 1},
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        // The launcher exists only as a file in the directory. With it the module names it as the
        // next program and returns 0; without it the name stays empty and the status is 1.
        if (c.file) dir.program(c.file);
        harness::Run run = run_slide(Script().key(UP).key(F2).key('x'), dir);
        EXPECT_EQ(run.r.next_program, c.next);
        EXPECT_EQ(run.r.status, c.status);
        EXPECT_FALSE(run.r.ran_out);
        Screen s = run.final_screen();
        // The module must clear its screen on the way out but leave the cursor hidden.
        EXPECT_TRUE(modscreen::blank_screen(s)) << s.dump();
        EXPECT_EQ(s.s.cur_shape, CURSOR_HIDDEN);
    }
}

}  // namespace
