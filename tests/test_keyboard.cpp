// Keys and the mouse through get_char, the help key interception, the cell
// array and the cursor shape, on the headless back end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "codec_render.h"
#include "script.h"
#include "support/harness.h"
#include "window/ibmpc.h"

namespace {

using harness::Script;

// What the program read goes to screen rows as text: row 0 the keys the
// program got, row 1 the keys the help display got.
std::string got_keys, got_help;

// Puts the text into screen memory from column 0 in attribute 7, two bytes a cell, so column k of
// the row lies at row * 160 + k * 2. Text past column 79 is dropped, since it would run on into
// the next row. Nothing is blanked first; that works because note only ever passes a string that
// has grown.
void show(int row, const std::string& text) {
    for (std::size_t k = 0; k < text.size() && k < 80; ++k)
        vpoke(0xB800, row * 160 + static_cast<int>(k) * 2, (7 << 8) | static_cast<unsigned char>(text[k]));
}

// Appends the key as a decimal number and a blank, then redraws the whole row. Reading 13 and then
// 107 leaves "13 107 " on the row, which is the form the case tables compare.
void note(std::string& into, int row, int key) {
    char buf[8];
    (void)std::snprintf(buf, sizeof buf, "%d ", key);
    into += buf;
    show(row, into);
}

// The help display: reads one key for itself, as the real one waits for F1.
void help_display() { note(got_help, 1, get_char()); }

// run_cases sets these two before each harness::run, and key_prog reads them when it starts. They
// are globals because the program body takes no arguments.
int keys_to_read = 1;
bool with_help = false;

int key_prog() {
    got_keys.clear();
    got_help.clear();
    // Both globals are needed for the interception: helpkey names the key and helpfunc what runs
    // on it. Cases without help leave them alone and expect F1 to arrive as an ordinary 187.
    if (with_help) {
        helpkey = F1;
        helpfunc = help_display;
    }
    // A get_char here may run help_display before it returns. The keys help takes do not count as
    // reads of this loop: F1, F1, 'x' with one read gives 187 on row 1 and 120 on row 0.
    for (int n = 0; n < keys_to_read; ++n) note(got_keys, 0, get_char());
    return 0;
}

// One scripted run and the two rows it must leave. The keys end in a blank as note writes it,
// whereas the helps are given without their last blank, which run_cases adds.
struct KeyCase {
    const char* name;
    bool help;
    int reads;
    Script script;
    std::string keys;   // row 0
    std::string helps;  // row 1
    // Comes last with a default, so that only the cases without a mouse need to spell it out.
    bool mouse = true;
};

// Runs each case as a program of its own and reads the results off its last screen. A failed
// status check returns from here at once, so the cases after it in the same table do not run.
void run_cases(const std::vector<KeyCase>& cases) {
    harness::TempDir dir;
    for (const KeyCase& c : cases) {
        with_help = c.help;
        keys_to_read = c.reads;
        script::Options opt;
        opt.mouse = c.mouse;
        harness::Run r = harness::run(key_prog, c.script, dir.path, opt);
        ASSERT_EQ(r.r.status, 0) << c.name << "\n" << r.final_screen().dump();
        EXPECT_EQ(r.final_screen().text(0, 0, static_cast<int>(c.keys.size())), c.keys) << c.name;
        // Row 1 is written only by help_display, so a zero character in its first cell proves that
        // help was not entered.
        if (c.helps.empty())
            EXPECT_EQ(r.final_screen().ch(0, 1), 0) << c.name << ": help never ran";
        else
            EXPECT_EQ(r.final_screen().text(0, 1, static_cast<int>(c.helps.size()) + 1), c.helps + " ")
                << c.name;
    }
}

// The help display's own get_char must not start help again. In the second case the first F1 opens
// help, the second is handed to help as 187, and 'x' reaches the program as 120.
TEST(Keyboard, HelpKeyIsInterceptedOnlyWhenHelpIsRegistered) {
    run_cases({
        {"F1 without help", false, 1, Script().key(F1), "187 ", ""},
        {"F1 opens help, help's own F1 comes back to it", true, 1, Script().key(F1).key(F1).key('x'), "120 ",
         "187"},
        {"help reads any key it likes", true, 2, Script().key(F1).key(ENTER).key(F2).key(F3), "188 189 ",
         "13"},
        {"help twice", true, 1, Script().key(F1).key('a').key(F1).key('b').key('c'), "99 ", "97 98"},
        {"other keys pass", true, 4, Script().key(F2).key(ESC).key(200).key(F10), "188 27 200 196 ", ""},
    });
}

TEST(Keyboard, CodesPassUnchanged) {
    // A keypad character 200 cannot be told from Up: both are 200.
    run_cases({
        {"keypad 200 and up", false, 2, Script().key(200).key(UP), "200 200 ", ""},
        {"control and extended", false, 6,
         Script().key(CTRL_B).key(LF).key(SHIFT_TAB).key(ALT_D).key(DEL).key(CTRL_HOME),
         "2 10 143 160 211 247 ", ""},
        {"printable", false, 3, Script().keys("a Z"), "97 32 90 ", ""},
    });
}

// Button state 1 is the left button, 2 the right and 3 both. A key belongs to a press and not to a
// report: three reports of state 1 and a release give a single 13, after which 'k' is read as 107.
// In the overlapping chord the states run 1, 3, 2, 0, and neither 13 nor 188 may appear, only the
// help key.
TEST(Keyboard, MouseButtonsBecomeKeys) {
    run_cases({
        {"left click is Enter", false, 1, Script().click(1), "13 ", ""},
        {"right click is F2", false, 1, Script().click(2), "188 ", ""},
        {"held over several reports still one key", false, 2,
         Script().mouse(0, 0, 1).mouse(0, 0, 1).mouse(0, 0, 1).mouse(0, 0, 0).key('k'), "13 107 ", ""},
        {"both together open help; while shown they return the help key", true, 1,
         Script().click(3).click(3).key('x'), "120 ", "187"},
        {"overlapping chord counts as both", true, 1,
         Script().mouse(0, 0, 1).mouse(0, 0, 3).mouse(0, 0, 2).mouse(0, 0, 0).key(F1).key('y'), "121 ",
         "187"},
        {"both without help: go on with the keyboard", false, 1, Script().click(3).key('z'), "122 ", ""},
        {"no mouse: clicks ignored", false, 1, Script().click(1).click(2).key('q'), "113 ", "", false},
    });
}

// Movement is measured from a start point that is set anew after each arrow. With (0,10), (0,4),
// (6,4) the first report is 80 units down and gives 208, the next 48 up and gives 200, the last 48
// right and gives 205. Five cells are exactly 40 units, which does not exceed the threshold.
TEST(Keyboard, MouseMovementBecomesArrows) {
    // One cell is 8 driver units, so 6 cells exceed the 40-unit threshold and 5 do not.
    run_cases({
        {"down", false, 1, Script().mouse(0, 6), "208 ", ""},
        {"down and right together: only Down, the right part is spent", false, 2,
         Script().mouse(6, 6).key('x'), "208 120 ", ""},
        {"right after a fresh start", false, 2, Script().mouse(6, 6).mouse(12, 6), "208 205 ", ""},
        {"five cells are not enough", false, 1, Script().mouse(5, 5).mouse(0, 0).key('x'), "120 ", ""},
        {"up and left from the new start", false, 3, Script().mouse(0, 10).mouse(0, 4).mouse(6, 4),
         "208 200 205 ", ""},
        {"left", false, 3, Script().mouse(0, 10).mouse(10, 10).mouse(4, 10), "208 205 203 ", ""},
        {"near the top no Up without overflow", false, 1, Script().mouse(0, 4).mouse(0, 0).key('x'), "120 ",
         ""},
        {"no mouse: movement ignored", false, 1, Script().mouse(0, 20).key('q'), "113 ", "", false},
    });
}

TEST(Screen, VpeekReturnsWhatVpokeStored) {
    script::setup(script::Options{}, {});
    const int cells[] = {0x0741, 0x70DA, 0xFFFF, 0x0000, 0x8F20, 0x4E00};
    const int offsets[] = {0, 2, 158, 160, 1998, 3998};
    for (int seg : {0xB000, 0xB800})
        for (int off : offsets)
            for (int cell : cells) {
                // Both segments lead to the same cell array, and offsets count bytes: 3998 is cell
                // 1999, the last of the 80 by 25 screen.
                vpoke(seg, off, cell);
                EXPECT_EQ(vpeek(seg, off), cell) << std::hex << seg << " " << off << " " << cell;
                EXPECT_EQ(screen_cells()[off / 2], cell);
            }
    // Offsets beyond the screen are ignored rather than written past it.
    vpoke(0xB800, 4000, 0x1234);
    // A negative offset needs its own check, as a test against the upper end alone would let it
    // through.
    vpoke(0xB800, -2, 0x1234);
    EXPECT_EQ(vpeek(0xB800, 4000), 0);
    EXPECT_EQ(vpeek(0xB800, -2), 0);
}

// Each get_char holds the program at one cursor state until the script sends the next key, so the
// script can take a picture of every state in turn.
int cursor_prog() {
    set_cursor_type(CURSOR_HIDDEN);
    cursor(3, 4);
    get_char();
    set_cursor_type(CURSOR_NORMAL);
    get_char();
    set_cursor_type(CURSOR_NEAR_BLOCK);
    // Row 25 is one below the last visible row, 24. The test expects it to be kept as given and
    // not pulled back to the screen.
    cursor(0, 25);
    get_char();
    return 0;
}

TEST(Screen, CursorShapeAndPlaceReachTheFrame) {
    harness::TempDir dir;
    harness::Run r =
        harness::run(cursor_prog, Script().snap().key('a').snap().key('b').snap().key('c'), dir.path);
    ASSERT_EQ(r.r.status, 0);
    ASSERT_GE(r.snaps(), 3u);
    // The shapes are compared as plain numbers and not by the constants cursor_prog uses, so a
    // change to a constant's value shows up here.
    EXPECT_EQ(r.screen(0).s.cur_shape, 0x2B2C);
    EXPECT_EQ(r.screen(0).s.cur_x, 3);
    EXPECT_EQ(r.screen(0).s.cur_y, 4);
    EXPECT_EQ(r.screen(1).s.cur_shape, 0x0B0C);
    EXPECT_EQ(r.screen(2).s.cur_shape, 0x0106);
    EXPECT_EQ(r.screen(2).s.cur_y, 25);
}

int bell_prog() {
    cursor(0, 2);
    // Two bells go through con_puts and a third through con_putc, so both output paths are
    // covered. The letters around the first bell must end up side by side, as "abcd" in columns 0
    // to 3.
    con_puts("ab\acd\a");
    con_putc(7);
    return 0;
}

TEST(Screen, BellCharacterRingsAndIsNotWritten) {
    harness::TempDir dir;
    harness::Run r = harness::run(bell_prog, Script(), dir.path);
    ASSERT_EQ(r.r.status, 0);
    EXPECT_EQ(r.r.bells, 3);
    EXPECT_EQ(r.final_screen().text(0, 2, 4), "abcd");
    EXPECT_EQ(r.final_screen().ch(4, 2), 0) << "the bell takes no cell";
}

// What the terminal is told after set_cursor_type: each step renders from the
// state the previous one left.
TEST(Screen, CursorShapesShowAndHideTheTerminalCursor) {
    struct Step {
        int shape;
        const char* must;      // sequence that must be sent
        const char* must_not;  // and one that must not
    };
    const Step steps[] = {
        {CURSOR_HIDDEN, "\x1b[?25l", "\x1b[?25h"},    {CURSOR_NORMAL, "\x1b[?25h", "\x1b[?25l"},
        {CURSOR_NEAR_BLOCK, "\x1b[2 q", "\x1b[?25l"}, {CURSOR_THIN, "\x1b[4 q", "\x1b[?25l"},
        {CURSOR_HIDDEN, "\x1b[?25l", "\x1b[?25h"},    {CURSOR_TALL_BLOCK, "\x1b[2 q", "\x1b[?25l"},
    };
    TermCaps caps;
    TermState st;
    cursor(10, 5);
    set_cursor_type(CURSOR_NORMAL);
    Frame first{screen_cells(), 10, 5, cursor_shape()};
    // Draws everything once, so that st describes a terminal with the normal cursor before the
    // first step is compared.
    render_full(first, caps, st);
    for (const Step& step : steps) {
        set_cursor_type(step.shape);
        EXPECT_EQ(cursor_shape(), step.shape);
        Frame f{screen_cells(), 10, 5, cursor_shape()};
        // The previous frame passed in stays the first one at every step; only st carries the
        // cursor on from step to step. The second CURSOR_HIDDEN step therefore has to send the
        // hide sequence again, after the steps between have shown the cursor.
        std::string out = render_frame(&first, f, caps, st);
        EXPECT_NE(out.find(step.must), std::string::npos) << std::hex << step.shape;
        EXPECT_EQ(out.find(step.must_not), std::string::npos) << std::hex << step.shape;
    }
}

}  // namespace
