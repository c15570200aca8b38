// The main program of every printing module end to end: its start-up screen,
// the selection marker, keys without an action, help, the error window over
// the main screen, the function-key boxes, and the hand-over to the launcher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/form.h"
#include "module/module.h"
#include "module/report.h"
#include "module/services.h"
#include "support/harness.h"
#include "support/modscreen.h"
#include "support/module_cases.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace {

using harness::Screen;
using harness::Script;
using modcase::Module;
using modcase::padded;

const char* const FKEY_LABELS[6] = {"  HELP", " RETURN", " PRINT", " BLANK", "  READ", "  SAVE"};

// ---- Start-up screen -------------------------------------------------------

void expect_form(const Module& m, const Screen& s) {
    // Main window: double frame, title centred in the top line.
    EXPECT_EQ(s.ch(0, 0), 0xC9);
    EXPECT_EQ(s.ch(79, 0), 0xBB);
    EXPECT_EQ(s.ch(0, 21), 0xC8);
    EXPECT_EQ(s.ch(79, 21), 0xBC);
    const int title_len = static_cast<int>(std::strlen(m.title));
    const int title_x = (80 - title_len) / 2;
    EXPECT_EQ(s.text(title_x, 0, title_len), m.title);
    EXPECT_EQ(s.ch(title_x - 1, 0), 0xCD);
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
        {17, " " + B + " " + B + m.last_label},
        {18, harness::cp437(" └─┘")},
        {19, m.row18_label ? m.row18_label : ""},
        {20, ""},
    };
    for (auto& r : rows) {
        // A window of the module's own may cover the rest of rows 14 to 18.
        const int width = r.row >= 14 && r.row <= 18 ? std::min(59, m.own_window_x - 1) : 59;
        EXPECT_EQ(s.text(1, r.row, width), padded(r.text, width)) << "row " << r.row;
    }
    EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{5});
    modscreen::expect_selection_box(s);
}

MODULE_SUITE(Startup);

TEST_P(Startup, ColourAndMonochromeScreens) {
    const Module& m = GetParam();
    struct {
        bool mono;
        int times, form, fkeys;
    } displays[] = {
        {false, 0x3F, 0x1F, 0x4F},  // bright white on blue, on cyan, on red
        {true, 0x0F, 0x0F, 0x70},   // the default colours
    };
    for (auto& d : displays) {
        SCOPED_TRACE(d.mono ? "monochrome" : "colour");
        harness::TempDir dir;
        script::Options opt;
        opt.monochrome = d.mono;
        harness::Run run = modcase::run(m, Script().snap().key(F2), dir, opt);
        ASSERT_GE(run.snaps(), 2u);
        Screen s = run.screen(0);
        SCOPED_TRACE(s.dump());
        expect_form(m, s);
        modscreen::expect_times_window(s, d.times);
        for (int y = 1; y < 21; ++y) EXPECT_EQ(s.attr(30, y), d.form) << y;
        EXPECT_EQ(s.attr((80 - static_cast<int>(std::strlen(m.title))) / 2, 0), d.form);
        for (int k = 0; k < 6; ++k)
            modscreen::expect_fkey(s, {k + 1, m.fkey_col[k], FKEY_LABELS[k]}, d.fkeys);
        modscreen::expect_fkey(s, {7, m.fkey_col[6], " STRIP"}, d.fkeys);  // the test strip
        EXPECT_EQ(s.s.cur_shape, CURSOR_HIDDEN);
    }
}

TEST_P(Startup, DateTextOnTheFifth) {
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
        harness::Run run = modcase::run(GetParam(), Script().snap().key(F2), dir, opt);
        EXPECT_EQ(run.screen(0).text(28, 3, 12), std::string(c.want) + " ");
    }
}

// ---- The marker -------------------------------------------------------------

MODULE_SUITE(Marker);

TEST_P(Marker, MovesAndWrapsWithExactlyOneBlock) {
    struct {
        std::vector<int> keys;
        int position;
    } cases[] = {
        {{UP}, 7},        // from Negative ID to the last entry
        {{UP, DOWN}, 1},  // and back round
        {{DOWN}, 2},
        {{DOWN, DOWN, DOWN}, 4},
        {{DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 7},
        {{DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 1},  // from 7 down to 1
        {{UP, UP}, 6},
        {{UP, UP, UP}, 5},
        {{UP, UP, UP, UP, UP, UP, UP}, 1},
        {{UP, LEFT, RIGHT, DOWN, DOWN}, 2},
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        Script sc;
        for (int k : c.keys) sc.key(k);
        harness::Run run = modcase::run(GetParam(), sc.snap().key(F2), dir);
        Screen s = run.screen(0);
        EXPECT_EQ(modscreen::marker_rows(s), std::vector<int>{modscreen::marker_row(c.position)})
            << c.position << "\n"
            << s.dump();
        modscreen::expect_selection_box(s);
        EXPECT_EQ(run.r.next_program, "");  // the module ended on F2 only
        EXPECT_FALSE(run.r.ran_out);
    }
}

TEST_P(Marker, KeysWithoutAnActionChangeNothing) {
    const int all[] = {'a',  'Z', '7',  'b',  'Q', '0', ' ', ESC, F9,        F10,    LEFT, RIGHT,
                       HOME, END, PGUP, PGDN, TAB, BS,  INS, DEL, SHIFT_TAB, CTRL_B, ALT_D};
    std::vector<int> keys;
    for (int k : all)
        if (k != GetParam().own_key) keys.push_back(k);
    harness::TempDir dir;
    Script sc;
    sc.snap();
    for (int k : keys) sc.key(k).snap();
    harness::Run run = modcase::run(GetParam(), sc.key(F2), dir);
    ASSERT_EQ(run.snaps(), keys.size() + 2);  // every key was read, F2 ended it
    for (std::size_t n = 1; n <= keys.size(); ++n)
        EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(n)), "") << "key " << keys[n - 1];
}

// ---- Help -------------------------------------------------------------------

MODULE_SUITE(Help);

TEST_P(Help, F1ShowsTheMainScreenTopicOfItsOwnFileAndClosesAgain) {
    const Module& m = GetParam();
    struct {
        const char* file;
        std::vector<std::string> lines;
    } cases[] = {
        {"a comment line\n<negid   >\nNot this one\n<bwval   >\nThe values of one negative\n"
         "Up and Down move the marker\n<end>\n",
         {"The values of one negative", "Up and Down move the marker"}},
        {"<bwval   >\nThe values of one slide\n<end>\n", {"The values of one slide"}},
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        for (const Module& other : modcase::modules)
            if (std::strcmp(other.name, m.name) != 0)
                dir.write(other.help_file, "<bwval   >\nThe wrong module\n<end>\n");
        dir.write(m.help_file, c.file);
        harness::Run run =
            modcase::run(m, Script().snap().key(F1).snap().key('x').snap().key(F1).snap().key(F2), dir);
        ASSERT_EQ(run.snaps(), 5u);
        Screen help = run.screen(1);
        SCOPED_TRACE(help.dump());
        EXPECT_EQ(help.ch(1, 1), 0xDA);  // the help window at column 1, row 1
        int row = 2;
        for (const std::string& line : c.lines)
            EXPECT_EQ(help.text(2, row++, static_cast<int>(line.size())), line);
        EXPECT_EQ(help.text(2, row, 22), "[F1] to exit from HELP");
        EXPECT_EQ(modscreen::diff(run.screen(1), run.screen(2)), "");  // other keys leave it
        EXPECT_EQ(run.r.bells, 1);
        EXPECT_EQ(modscreen::diff(run.screen(0), run.screen(3)), "");  // restored cell for cell
        EXPECT_EQ(run.r.next_program, "");
    }
}

// ---- The error window over the main screen ------------------------------------

// What the error program shows: set before each run, the child gets a copy.
const Module* program_module;
int error_number;
int error_marker;

// The main screen as the module paints it, then one error window.
int error_program() {
    const Module& m = *program_module;
    module_setup(*m.desc);
    load_help(m.help_file);
    int mode = 0;  // the adapter's mode: no printing module uses it
    detect_adapter(&mod.graphdriver, &mode);
    bool mono = module_mono();
    mod.wnd_main = form_window(m.title, mono);
    function_key(1, 1, "  HELP");
    function_key(1, 2, " RETURN");
    function_key(1, 6, "  SAVE");
    int* sha;
    mod.wnd_ET = times_window(mono, &sha);
    selection_box(mod.wnd_main, error_marker);
    get_char();
    tvl_error(error_number);
    set_help("bwval   ", 1, 1);
    get_char();
    return 0;
}

MODULE_SUITE(ErrorWindow);

// Enter closes every error; F2 closes only error 2, where it gives up the
// report (a printer that never becomes ready must not hold the user).
TEST_P(ErrorWindow, CentredOverTheMainScreenClosedByEnterOrPrinterF2) {
    struct {
        int n;
        int blanks;
        const char* msg;
        bool mono;
        int marker;  // 7: the marker stands under the window
        int close_key;
    } cases[] = {
        {9, 1, "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.", false, 1, ENTER},
        {6, 15, "No File Name Entry. [ENTER] to Go Back.", false, 1, ENTER},
        {2, 14, "Printer Not Ready. [ENTER] to Try Again.", true, 1, ENTER},
        {2, 14, "Printer Not Ready. [ENTER] to Try Again.", false, 1, F2},
        {1, 1, "Exposure Time Entry Not Within Usable Range. [ENTER] to Try Again.", false, 1, ENTER},
        {9, 1, "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.", false, 7, ENTER},
        {6, 15, "No File Name Entry. [ENTER] to Go Back.", false, 7, ENTER},
        {5, 9, "Can Not Find Requested Record. [ENTER] to Go Back.", false, 7, ENTER},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.n);
        SCOPED_TRACE(c.close_key);
        program_module = &GetParam();
        error_number = c.n;
        error_marker = c.marker;
        harness::TempDir dir;
        script::Options opt;
        opt.monochrome = c.mono;
        Script sc;
        sc.snap().key('x').snap().key(ESC);
        if (c.n != 2) sc.key(F2);
        sc.key('q').key('n').key(' ').snap().key(c.close_key).snap().key('y');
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

TEST_P(ErrorWindow, HelpKeyShowsTheErrorTopicThenTheModuleTopicsReturn) {
    const Module& m = GetParam();
    struct {
        int n;
        const char* errors;  // bwerr.hlp
        const char* topic;
        const char* below;  // the start of the error window's line, still there under the help
        const char* module_topic;
    } cases[] = {
        {9, "<err8    >\nWrong one\n<err9    >\nThe time left the dial\n<end>\n", "The time left the dial",
         " Entry Resulted in a", "The values of one negative"},
        {4, "<err4    >\nThe data file did not open\n<end>\n", "The data file did not open",
         "        Can Not Open", "The values of one slide"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.n);
        program_module = &m;
        error_number = c.n;
        error_marker = 1;
        harness::TempDir dir;
        dir.write("bwerr.hlp", c.errors);
        dir.write(m.help_file, std::string("<bwval   >\n") + c.module_topic + "\n<end>\n");
        Script sc;
        sc.key('x').key(F1).snap().key(F1).key(ENTER).key(F1).snap().key(F1).key('y');
        harness::Run run = harness::run(error_program, sc, dir.path);
        ASSERT_EQ(run.snaps(), 3u);
        const std::string topic = c.topic, module_topic = c.module_topic;
        EXPECT_EQ(run.screen(0).text(2, 2, static_cast<int>(topic.size())), topic) << run.screen(0).dump();
        EXPECT_EQ(run.screen(0).text(6, 18, 20), c.below);
        EXPECT_EQ(run.screen(1).text(2, 2, static_cast<int>(module_topic.size())), module_topic)
            << run.screen(1).dump();
    }
}

TEST_P(ErrorWindow, OverTheRealMainScreenRestoresItCellForCell) {
    // Saving a record without a time raises error 3 over the whole main screen.
    harness::TempDir dir;
    Script sc;
    sc.snap().key(F6).snap().key(ESC).key(F2).key('a').key(F1).key(F1).snap().key(ENTER).snap().key(F2);
    harness::Run run = modcase::run(GetParam(), sc, dir);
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

// ---- Function-key boxes -----------------------------------------------------------

// F7 created, F3 hidden and shown again, F1 and F5 deleted, calls outside the states and keys ignored; the screen is
// snapped after each group.
int fkey_program() {
    module_setup(*program_module->desc);
    int mode = 0;  // the adapter's mode: no printing module uses it
    detect_adapter(&mod.graphdriver, &mode);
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
    function_key(0, 5, nullptr);
    function_key(0, 9, nullptr);  // never created
    get_char();
    return mod.fkey[4] == nullptr ? 0 : 2;
}

MODULE_SUITE(FunctionKeys);

TEST_P(FunctionKeys, StatesCreateHideShowAndDelete) {
    const Module& m = GetParam();
    program_module = &m;
    harness::TempDir dir;
    harness::Run run = harness::run(
        fkey_program, Script().snap().key('a').snap().key('b').snap().key('c').snap().key('d'), dir.path);
    ASSERT_EQ(run.snaps(), 5u);
    EXPECT_EQ(run.r.status, 0);
    const modscreen::Fkey f1{1, m.fkey_col[0], "  HELP"}, f3{3, m.fkey_col[2], " PRINT"},
        f5{5, m.fkey_col[4], "  READ"}, f7{7, m.fkey_col[6], " EXTRA"};
    // Right of F5: the F7 box, and nothing between them.
    auto expect_right_of_f5 = [&](const Screen& s) {
        modscreen::expect_fkey(s, f7, 0x4F);
        const int x = m.fkey_col[4] + 10;
        for (int y = 22; y < 25; ++y) EXPECT_EQ(s.text(x, y, f7.col - x), padded("", f7.col - x)) << y;
    };
    Screen all = run.screen(0);
    SCOPED_TRACE(all.dump());
    for (const auto& k : {f1, f3, f5}) modscreen::expect_fkey(all, k, 0x4F);
    expect_right_of_f5(all);
    Screen hidden = run.screen(1);
    EXPECT_EQ(hidden.text(0, 23, 33), padded("", 33)) << hidden.dump();  // F1 deleted, F3 hidden
    modscreen::expect_fkey(hidden, f5, 0x4F);
    expect_right_of_f5(hidden);  // hiding F6, which has no box, hid nothing else
    Screen shown = run.screen(2);
    modscreen::expect_fkey(shown, f3, 0x4F);  // the same box and label again
    EXPECT_EQ(shown.text(0, 23, 11), padded("", 11));
    expect_right_of_f5(shown);
    for (int y = 22; y < 25; ++y)
        EXPECT_EQ(shown.text(33, y, m.fkey_col[4] - 33), padded("", m.fkey_col[4] - 33)) << y;
    EXPECT_EQ(shown.text(11, 22, 11), padded("", 11));
    Screen deleted = run.screen(3);
    for (int y = 22; y < 25; ++y)
        EXPECT_EQ(deleted.text(m.fkey_col[4], y, 10), padded("", 10)) << y << "\n" << deleted.dump();
    modscreen::expect_fkey(deleted, f3, 0x4F);
    expect_right_of_f5(deleted);
}

// ---- Handlers left at once ----------------------------------------------------

MODULE_SUITE(Loop);

TEST_P(Loop, HandlersNeverEndTheModule) {
    // Each handler is opened and left at once (F2 where it has a way back;
    // the menus, which have none, with a choice; save with its error); the
    // main screen must be back with the marker where it stood, and only the
    // next F2 ends the module.
    const Module& m = GetParam();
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
        {"the last entry", {UP, ENTER, m.last_leave_key}, 7, !m.last_changes_form},
        {"read", {F5, F2}, 1, true},
        {"lens opening", {DOWN, DOWN, ENTER, ENTER}, 3, false},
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
        harness::Run ref = modcase::run(m, moved.snap().key(F2), dir);
        harness::Run run = modcase::run(m, sc.snap().key(F2).key('x'), dir);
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

// ---- Leaving the module -------------------------------------------------------

MODULE_SUITE(Exit);

TEST_P(Exit, F2StartsTheLauncherWhenItIsThere) {
    const Module& m = GetParam();
    struct {
        const char* file;
        const char* next;
        int status;
        int move;  // the marker stands elsewhere
    } cases[] = {
        {"tvl2", "tvl2", 0, DOWN}, {"TVL2.EXE", "TVL2.EXE", 0, DOWN},
        {nullptr, "", 1, DOWN},  // no launcher: the module ends by itself
        {"tvl2", "tvl2", 0, UP},   {nullptr, "", 1, UP},
    };
    for (auto& c : cases) {
        harness::TempDir dir;
        if (c.file) dir.program(c.file);
        harness::Run run = modcase::run(m, Script().key(c.move).key(F2).key('x'), dir);
        EXPECT_EQ(run.r.next_program, c.next);
        EXPECT_EQ(run.r.status, c.status);
        EXPECT_FALSE(run.r.ran_out);  // F2 ended the loop: the 'x' was never read
        Screen s = run.final_screen();
        EXPECT_TRUE(modscreen::blank_screen(s)) << s.dump();
        EXPECT_EQ(s.s.cur_shape, m.exit_cursor);
    }
}

}  // namespace
