// The darkroom palette: red and black only, applied by the screen layer to
// what it presents; Ctrl-R switches it at any key prompt of any program and
// never reaches the program; TORVELA_DISPLAY sets the default, and the
// setting goes with every program change.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/palette.h"

namespace {

using harness::Screen;
using harness::Script;
using harness::TempDir;

constexpr const auto& dark = palette::darkroom_table;

// Red or black only: red or bright red text on black, black on red, or nothing.
bool red_and_black(int attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    if (bg == 4) return fg == 0;
    return bg == 0 && (fg == 0 || fg == 4 || fg == 12);
}

// The screen as the darkroom palette shows it.
Screen darkened(const Screen& s) {
    Screen out = s;
    for (auto& cell : out.s.cells) cell = static_cast<unsigned short>((dark[cell >> 8] << 8) | (cell & 0xFF));
    return out;
}

// Empty when the screens agree cell for cell, else where they first differ.
std::string differ(const Screen& a, const Screen& b) {
    for (int k = 0; k < 25 * 80; ++k)
        if (a.s.cells[k] != b.s.cells[k]) {
            char buf[80];
            (void)std::snprintf(buf, sizeof buf, "cell (%d, %d): %04x vs %04x", k % 80, k / 80, a.s.cells[k],
                                b.s.cells[k]);
            return buf;
        }
    return "";
}

// The first cell that is not red or black, or "".
std::string off_palette(const Screen& s) {
    for (int k = 0; k < 25 * 80; ++k)
        if (!red_and_black(s.s.cells[k] >> 8)) {
            char buf[64];
            (void)std::snprintf(buf, sizeof buf, "cell (%d, %d) attribute %02x", k % 80, k / 80,
                                s.s.cells[k] >> 8);
            return buf;
        }
    return "";
}

// A working directory with the shipped parameter and help files.
void fill(const TempDir& dir) {
    for (const char* f : {"tvl2.txt", "tvl2.hlp", "grayexp.hlp", "slidexp.hlp", "negaexp.hlp", "bwerr.hlp"})
        dir.copy_data(f);
}

script::Options display(const std::string& setting, bool mono = false) {
    script::Options o;
    o.display = setting;
    o.monochrome = mono;
    return o;
}

using Main = int (*)();

// ---- the palette itself ---------------------------------------------------

TEST(DarkroomPalette, EveryAttributeBecomesRedOrBlackAndKeepsItsBlink) {
    for (int a = 0; a < 256; ++a) {
        EXPECT_TRUE(red_and_black(dark[a] & 0x7F)) << std::hex << a << " -> " << int(dark[a]);
        EXPECT_EQ(dark[a] & 0x80, a & 0x80) << std::hex << a;
        // Text stays visible exactly where it was: only text the ground hid is hidden.
        bool hidden = (a & 0x0F) == ((a >> 4) & 7);
        EXPECT_EQ((dark[a] & 0x7F) == 0, hidden) << std::hex << a;
    }
}

TEST(DarkroomPalette, SuiteColours) {
    struct {
        const char* where;
        int attr, want;
    } cases[] = {
        {"main forms, bright white on blue", 0x1F, 0x0C},
        {"times, filter pack, help and version windows, bright white on cyan", 0x3F, 0x0C},
        {"dialogs and menus, black on white", 0x70, 0x40},
        {"their accent, the function-key boxes: bright white on red", 0x4F, 0x0C},
        {"error and message windows, bright brown on red", 0x4E, 0x0C},
        {"the error window's blinking title", 0xCE, 0x8C},
        {"the launcher's mouse window, blue on white", 0x71, 0x40},
        {"default windows (the editor's prompts), bright white on black", 0x0F, 0x0C},
        {"shadows, light grey on black", 0x07, 0x04},
        {"the screen around the windows and the blank screen", 0x00, 0x00},
        {"dark grey is dimmer than light grey: plain red", 0x08, 0x04},
    };
    for (const auto& c : cases) EXPECT_EQ(dark[c.attr], c.want) << c.where;
}

TEST(DarkroomPalette, EachWindowsAccentStaysApartFromItsText) {
    struct {
        const char* window;
        int normal, accent;
    } cases[] = {
        {"entry dialogs (the field being edited)", 0x70, 0x4F},
        {"main menu, paper, contrast and lens menus (the bar)", 0x70, 0x4F},
        {"file dialog and duplicate record menu", 0x70, 0x4F},
        {"error window (its title)", 0x4E, 0xCE},
        {"default colours (the library's accent)", 0x0F, 0x70},
        {"a dialog over the main form", 0x1F, 0x70},
        {"a shadow over the main form", 0x1F, 0x07},
        {"the launcher's mouse window over its main window", 0x1F, 0x71},
        {"function-key boxes on the bare rows below the form", 0x00, 0x4F},
    };
    for (const auto& c : cases) EXPECT_NE(dark[c.normal], dark[c.accent]) << c.window;
}

// ---- whole screens ----------------------------------------------------------

struct ScreenCase {
    const char* program;
    Main main;
    Script script;  // snapshots of the screens to compare
};

std::vector<ScreenCase> screen_cases() {
    form::Form gray;
    gray.snap().key(F1).snap().key(F1).open(form::TIME).snap().keys("00001").key(ENTER).snap().key(ENTER);
    gray.open(form::FSTOP).snap().key(ENTER).key(F4).snap().key('x').snap();
    form::Form paper;
    paper.keys("").open(form::ID).keys("R1").key(ENTER).time("01000").fstop(0, 4);
    paper.open(form::LAST).snap().key(DOWN).key(ENTER).snap().key(ENTER).key(F6).snap().key(F2);
    form::Form slide;
    slide.snap().open(form::LAST).snap().key(F2).key(F5).snap().key(F2).key(F1).snap().key(F1);
    Script launcher = Script().snap().key(F1).snap().key(F1).key(UP).key(ENTER).snap().key(F7).snap();
    Script missing = Script().key(DOWN).snap().key(ENTER).snap().snap();
    return {
        {"grayexp: form, help, a dialog, error 1, lens menu, blank screen", grayexp::main, gray.s},
        {"grayexp: paper and grade menus, file dialog", grayexp::main, paper.s},
        {"slidexp: form, filter pack, file dialog, help", slidexp::main, slide.s},
        {"negaexp: form, filter pack, file dialog, help", negaexp::main, slide.s},
        {"tvl2: menu, help, editor, its prompt", tvl2::main, launcher},
        {"tvl2: error 2", tvl2::main, missing},
    };
}

TEST(DarkroomScreens, EveryScreenIsItsNormalScreenInRedAndBlack) {
    for (const ScreenCase& c : screen_cases()) {
        TempDir normal_dir, dark_dir;
        fill(normal_dir);
        fill(dark_dir);
        harness::Run normal = harness::run(c.main, c.script, normal_dir.path, display(""));
        harness::Run darkroom = harness::run(c.main, c.script, dark_dir.path, display("darkroom"));
        ASSERT_EQ(normal.snaps(), darkroom.snaps()) << c.program;
        ASSERT_GE(normal.snaps(), 4u) << c.program;
        for (std::size_t k = 0; k < normal.snaps(); ++k) {
            SCOPED_TRACE(std::string(c.program) + ", screen " + std::to_string(k));
            Screen n = normal.screen(k), d = darkroom.screen(k);
            EXPECT_EQ(off_palette(d), "") << d.dump();
            EXPECT_EQ(differ(d, darkened(n)), "") << d.dump();
            EXPECT_FALSE(off_palette(n).empty()) << "the normal screen has colours";
        }
    }
}

TEST(DarkroomScreens, AccentsOnTheScreen) {
    TempDir dir;
    fill(dir);
    form::Form f;
    f.open(form::TIME).snap().keys("00001").key(ENTER).snap().key(ENTER).key(F2);
    harness::Run gray = harness::run(grayexp::main, f.s, dir.path, display("darkroom"));
    ASSERT_GE(gray.snaps(), 2u);
    Screen dialog = gray.screen(0), err = gray.screen(1);
    // The time field being edited against the prompt before it.
    EXPECT_EQ(dialog.text(27, 11, 22), " Exposure Time: 000.00");
    EXPECT_NE(dialog.attr(43, 11), dialog.attr(28, 11)) << dialog.dump();
    // The error window's title blinks; its message does not.
    EXPECT_NE(err.row(17).find("ERROR CONDITION"), std::string::npos) << err.dump();
    int title = static_cast<int>(err.row(17).find("ERROR CONDITION"));
    EXPECT_EQ(err.attr(title, 17) & 0x80, 0x80);
    EXPECT_EQ(err.attr(10, 18) & 0x80, 0);

    harness::Run menu = harness::run(tvl2::main, Script().snap().key(F2), dir.path, display("darkroom"));
    Screen m = menu.screen(0);
    EXPECT_EQ(m.text(11, 6, 25), " BLACK AND WHITE PRINTING");
    EXPECT_NE(m.attr(11, 6), m.attr(11, 7)) << "the bar against the next choice";
}

TEST(DarkroomScreens, BlankScreenStaysBlackAndCtrlRDoesNotEndIt) {
    TempDir dir;
    fill(dir);
    harness::Run r = harness::run(grayexp::main, Script().key(F4).snap().key(CTRL_R).snap().key('x').snap(),
                                  dir.path, display("darkroom"));
    ASSERT_EQ(r.snaps(), 4u);
    for (std::size_t k = 0; k < 2; ++k) {
        Screen s = r.screen(k);
        for (int cell = 0; cell < 25 * 80; ++cell) {
            int ch = s.s.cells[cell] & 0xFF, bg = (s.s.cells[cell] >> 12) & 7;
            ASSERT_TRUE((ch == ' ' || ch == 0) && bg == 0) << "screen " << k << " cell " << cell << "\n"
                                                           << s.dump();
        }
    }
    // The key that ends the blank screen was 'x': the form is back, in the normal palette.
    EXPECT_TRUE(form::on_screen(r.screen(2), "BLACK AND WHITE PRINTING MODULE"));
    EXPECT_EQ(r.screen(2).attr(0, 0), 0x1F);
}

// ---- Ctrl-R at the key prompts ----------------------------------------------

// Snapshots 0, 1, 2 of a script that snaps, toggles, snaps, toggles, snaps:
// normal, the same in red and black, normal again.
void expect_toggled(const harness::Run& r, std::size_t first, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_GE(r.snaps(), first + 3);
    Screen before = r.screen(first), dark_screen = r.screen(first + 1), after = r.screen(first + 2);
    EXPECT_NE(off_palette(before), "") << "the normal palette first";
    EXPECT_EQ(differ(dark_screen, darkened(before)), "") << dark_screen.dump();
    EXPECT_EQ(differ(after, before), "") << after.dump();
}

Script& toggle_twice(Script& s) { return s.snap().key(CTRL_R).snap().key(CTRL_R).snap(); }

TEST(DarkroomSwitch, CtrlRAtAPromptOfEachModuleNeverReachesIt) {
    struct {
        const char* program;
        Main main;
        const char* form_id;  // the identifier line once "AB" Ctrl-R "C" is typed
    } cases[] = {
        {"grayexp", grayexp::main, "Negative ID: -------- ABC "},
        {"slidexp", slidexp::main, "Negative ID: -------- ABC "},
        {"negaexp", negaexp::main, "Negative ID: -------- ABC "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fill(dir);
        // The main form's key loop, help's own, an entry field's.
        form::Form f;
        toggle_twice(f.s).key(F1);
        toggle_twice(f.s).key(F1);
        toggle_twice(f.open(form::ID).keys("AB").s).keys("C").key(ENTER).snap();
        harness::Run r = harness::run(c.main, f.s, dir.path, display(""));
        expect_toggled(r, 0, std::string(c.program) + " main form");
        expect_toggled(r, 3, std::string(c.program) + " help");
        EXPECT_TRUE(form::on_screen(r.screen(3), "[F1] to exit from HELP")) << r.screen(3).dump();
        expect_toggled(r, 6, std::string(c.program) + " entry field");
        EXPECT_TRUE(form::on_screen(r.screen(9), c.form_id)) << c.program << "\n" << r.screen(9).dump();
        EXPECT_EQ(r.r.bells, 0) << c.program;
    }
}

TEST(DarkroomSwitch, CtrlRInTheLauncherAndEveryReadOfTheEditor) {
    TempDir dir;
    dir.copy_data("tvl2.hlp");
    dir.write("tvl2.txt", std::string(70, ' ') + "VERSION ONE" + std::string(59, ' '));
    Script s;
    // The main menu, the editor's own key loop, the find prompt's line input,
    // and the acknowledgement of "no match"; then leave (which saves).
    toggle_twice(s);
    toggle_twice(s.key(UP).key(ENTER).keys("X")).keys("Y");
    toggle_twice(s.key(F7).keys("VER")).keys("SION").key(ENTER);
    toggle_twice(s.key(F7).keys("ZZZ").key(ENTER)).key(ENTER).key(ESC).key(F2);
    harness::Run r = harness::run(tvl2::main, s, dir.path, display(""));
    ASSERT_EQ(r.r.status, 0) << r.final_screen().dump();
    expect_toggled(r, 0, "main menu");
    expect_toggled(r, 3, "editor");
    expect_toggled(r, 6, "find prompt");
    EXPECT_EQ(r.screen(6).text(1, 23, 35), "Please enter the search string: VER") << r.screen(6).dump();
    // The acknowledgement still waits after Ctrl-R; "VERSION" was found before it.
    expect_toggled(r, 9, "acknowledgement");
    EXPECT_EQ(r.screen(11).text(1, 23, 23), "Could not find a match.") << r.screen(11).dump();
    EXPECT_EQ(r.screen(11).text(5, 3, 11), "VERSION ONE") << r.screen(11).dump();
    // The editor took X and Y side by side, and found "VERSION": nothing in between.
    std::string saved = dir.read("tvl2.txt");
    EXPECT_EQ(saved.substr(0, 2), "XY");
    EXPECT_EQ(saved.find('\x12'), std::string::npos);
}

// ---- the setting: TORVELA_DISPLAY and program changes ------------------------

bool dark_screen(const Screen& s) { return off_palette(s).empty(); }

TEST(DarkroomSetting, TorvelaDisplaySetsTheDefault) {
    struct {
        std::string setting;
        bool dark;
    } cases[] = {
        {"", false},       {"normal", false},  {"NORMAL", false},
        {"bright", false}, {"darkroom", true}, {"Darkroom", true},
    };
    for (const auto& c : cases) {
        for (Main main : {tvl2::main, grayexp::main, slidexp::main, negaexp::main}) {
            TempDir dir;
            fill(dir);
            // The first frame, then Ctrl-R: the other palette.
            harness::Run r =
                harness::run(main, Script().snap().key(CTRL_R).snap(), dir.path, display(c.setting));
            ASSERT_GE(r.snaps(), 2u);
            EXPECT_EQ(dark_screen(r.screen(0)), c.dark) << "TORVELA_DISPLAY=" << c.setting;
            EXPECT_EQ(dark_screen(r.screen(1)), !c.dark) << "TORVELA_DISPLAY=" << c.setting;
        }
    }
}

TEST(DarkroomSetting, GoesWithEveryProgramChange) {
    struct {
        const char* from;
        Main main;
        Script leave;  // the keys that start the next program
        const char* next;
    } ways[] = {
        {"tvl2", tvl2::main, Script().key(ENTER), "grayexp"},
        {"tvl2", tvl2::main, Script().key(DOWN).key(ENTER), "negaexp"},
        {"tvl2", tvl2::main, Script().key(DOWN).key(DOWN).key(ENTER), "slidexp"},
        {"grayexp", grayexp::main, Script().key(F2), "tvl2"},
        {"slidexp", slidexp::main, Script().key(F2), "tvl2"},
        {"negaexp", negaexp::main, Script().key(F2), "tvl2"},
    };
    struct {
        std::string setting;
        int toggles;
        const char* passed;
    } cases[] = {
        {"", 0, "normal"},           {"", 1, "darkroom"},       {"", 2, "normal"},
        {"darkroom", 0, "darkroom"}, {"darkroom", 1, "normal"},
    };
    for (const auto& w : ways) {
        for (const auto& c : cases) {
            TempDir dir;
            fill(dir);
            for (const char* prog : {"tvl2", "grayexp", "slidexp", "negaexp"}) dir.program(prog);
            Script s = Script().key(CTRL_R, c.toggles);
            s.events.insert(s.events.end(), w.leave.events.begin(), w.leave.events.end());
            harness::Run r = harness::run(w.main, s, dir.path, display(c.setting));
            SCOPED_TRACE(std::string(w.from) + " with TORVELA_DISPLAY=" + c.setting + ", toggles " +
                         std::to_string(c.toggles));
            EXPECT_EQ(r.r.next_program, w.next);
            EXPECT_EQ(r.r.next_display, c.passed);
        }
    }
}

TEST(DarkroomSetting, LauncherToModuleAndBackStaysRed) {
    TempDir dir;
    fill(dir);
    for (const char* prog : {"tvl2", "grayexp"}) dir.program(prog);
    // The launcher switches to red and starts the module ...
    harness::Run launcher = harness::run(tvl2::main, Script().key(CTRL_R).key(ENTER), dir.path, display(""));
    ASSERT_EQ(launcher.r.next_program, "grayexp");
    // ... whose first frame is red, and which hands the setting back with F2 ...
    harness::Run module =
        harness::run(grayexp::main, Script().snap().key(F2), dir.path, display(launcher.r.next_display));
    EXPECT_TRUE(dark_screen(module.screen(0))) << module.screen(0).dump();
    ASSERT_EQ(module.r.next_program, "tvl2");
    // ... to the launcher, red from its first frame.
    harness::Run back = harness::run(tvl2::main, Script().snap(), dir.path, display(module.r.next_display));
    EXPECT_TRUE(dark_screen(back.screen(0))) << back.screen(0).dump();
    EXPECT_TRUE(form::on_screen(back.screen(0), "MAIN MENU"));
}

// ---- monochrome ---------------------------------------------------------------

TEST(DarkroomMonochrome, ScreensStayAsTheyAreAndCtrlROnlyRingsTheBell) {
    struct {
        Main main;
        int leave;  // the key that starts the next program
    } programs[] = {{tvl2::main, ENTER}, {grayexp::main, F2}, {slidexp::main, F2}, {negaexp::main, F2}};
    for (const auto& [main, leave] : programs) {
        TempDir plain_dir, dark_dir;
        fill(plain_dir);
        fill(dark_dir);
        for (const char* prog : {"tvl2", "grayexp"}) dark_dir.program(prog);
        Script s = Script().snap().key(CTRL_R).snap();
        harness::Run plain = harness::run(main, s, plain_dir.path, display("", true));
        harness::Run dark_run =
            harness::run(main, Script(s).key(leave), dark_dir.path, display("darkroom", true));
        ASSERT_GE(dark_run.snaps(), 2u);
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_EQ(differ(dark_run.screen(k), plain.screen(k)), "") << dark_run.screen(k).dump();
        EXPECT_EQ(dark_run.r.bells, 1);
        // The setting is passed on as it came.
        EXPECT_EQ(dark_run.r.next_display, "darkroom");
    }
}

}  // namespace
