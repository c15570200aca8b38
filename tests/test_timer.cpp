// The darkroom timer (F8) on the headless clock, which moves only by the
// script's waits: the count, the bells each second and at the end, pause
// and resume, leaving, the strip sequence (F8 in the strip window).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "module/digits.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/modscreen.h"
#include "window/twindow.h"

namespace {

using form::Form;
using harness::Screen;
using Bells = std::vector<long long>;

constexpr int SPACE = ' ';

// Copies the module's help file, the error texts and tvl2.txt into a directory of its own, so no
// run sees files from another. The signal check is an EXPECT, not an ASSERT, so a program that
// died still hands back its screens and bells for the caller's own messages.
harness::Run run_module(int (*program)(), const char* help, const Form& f) {
    harness::TempDir dir;
    for (const char* name : {help, "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
    harness::Run r = harness::run(program, f.s, dir.path);
    EXPECT_EQ(r.signal, 0);
    return r;
}
harness::Run run_gray(const Form& f) { return run_module(grayexp::main, "grayexp.hlp", f); }

// A test print of 10 s at f 8.0 with the timer open.
Form ten_seconds() {
    // The five digits 01000 are 10.00 s, with the decimal point implied. The form stays on the
    // main screen: each test presses F8 itself, so it can take a snapshot or open another window
    // first.
    Form f;
    f.time("01000").fstop(0, 4);
    return f;
}
// The script's own wait returns the script, so a chain through it would lose the form's calls.
// Returning the form lets a test go on with key and snap.
Form& wait(Form& f, int ms) {
    f.s.wait(ms);
    return f;
}

// Ticks every second from `from` for `seconds`, then the three end bells.
Bells run_of(long long from, int seconds, long long end) {
    // The first tick is at the start itself and none is added for the end: run_of(0, 10, 10000)
    // gives 0 to 9000 and then 10000 three times, 13 bells in all. Callers must round a broken
    // second up, so 4130 ms needs 5 ticks, the last at 4000.
    Bells b;
    for (int k = 0; k < seconds; ++k) b.push_back(from + 1000LL * k);
    b.insert(b.end(), {end, end, end});
    return b;
}

// The inside rows of the timer window (screen column 11, rows 6..16).
std::string timer_row(const Screen& sc, int inside_row) { return sc.text(11, 6 + inside_row, 44); }
// The text has to begin at the second character of the status row, just after one leading column.
// The same words further right fail, while anything that follows the text is ignored.
bool status_is(const Screen& sc, const std::string& text) { return timer_row(sc, 8).find(text) == 1; }
// The big digits as a picture: one string per row of blocks and blanks.
std::vector<std::string> digits_picture(const Screen& sc) {
    std::vector<std::string> rows;
    rows.reserve(BIG_ROWS);
    for (int r = 0; r < BIG_ROWS; ++r) rows.push_back(timer_row(sc, 2 + r));
    return rows;
}

// The big digits read back from the screen: each glyph's picture as draw_big
// draws it alone, matched left to right ('?' where nothing matches).
std::vector<std::string> glyph_picture(const char* text, int width) {
    // The expected shapes come from draw_big itself, so a redesigned digit needs no change here.
    // What these tests then prove is which digit is shown, not how it looks.
    WINDOW* wnd = establish_window(0, 0, 7, 80);
    draw_big(wnd, 0, 0, text);
    std::vector<std::string> rows;
    for (int y = 0; y < BIG_ROWS; ++y) {
        std::string row;
        // The low byte of a cell is the character and the rest its attribute, so the mask makes
        // the match independent of colour. Character 219 is the solid block. The +1 on both axes
        // steps over the window's frame.
        for (int x = 0; x < width; ++x) row += (dget(wnd, x + 1, y + 1) & 0xFF) == 219 ? '#' : ' ';
        rows.push_back(row);
    }
    // The window is scratch space and is given back here; read_big comes through this function
    // eleven times for each screen it reads.
    delete_window(wnd);
    return rows;
}
std::string read_big(const Screen& sc) {
    std::vector<std::string> shown;
    for (int r = 0; r < BIG_ROWS; ++r) {
        std::string row;
        for (char c : timer_row(sc, 2 + r)) row += static_cast<unsigned char>(c) == 219 ? '#' : ' ';
        // Four blanks of padding let a glyph four columns wide be compared at any of the 44 real
        // columns. Without them a compare near the right edge would be cut short and could not
        // match.
        shown.push_back(row + "    ");
    }
    std::vector<std::pair<char, std::vector<std::string>>> glyphs;
    for (char c = '0'; c <= '9'; ++c) {
        const char text[2] = {c, '\0'};
        glyphs.emplace_back(c, glyph_picture(text, 4));
    }
    glyphs.emplace_back('.', glyph_picture(".", 1));
    // A glyph fits only if all its rows agree, blanks included, so a shape that merely contains
    // another one is not taken for it.
    auto fits = [&](std::size_t x, const std::vector<std::string>& picture) {
        for (int r = 0; r < BIG_ROWS; ++r)
            if (shown[r].compare(x, picture[r].size(), picture[r]) != 0) return false;
        return true;
    };
    std::string text;
    // The padding is taken off again, so the scan starts glyphs only in the columns that were on
    // the screen.
    const std::size_t width = shown[0].size() - 4;
    for (std::size_t x = 0; x < width;) {
        bool found = false;
        for (const auto& [c, picture] : glyphs) {
            // Digits are tried first: a point is a column no digit starts at.
            if (!fits(x, picture)) continue;
            text += c;
            // Stepping over the whole glyph keeps its inner columns from being matched a second
            // time. For "7.0" the scan takes four columns for the 7, skips the blank gap, takes
            // one for the point, skips a gap and takes four for the 0.
            x += picture[0].size();
            found = true;
            break;
        }
        if (found) continue;
        // A column where no glyph starts is either a gap, passed over silently, or something
        // unknown, which leaves one '?' per column. A damaged digit therefore shows up in the
        // result instead of vanishing.
        bool blank = true;
        for (int r = 0; r < BIG_ROWS; ++r) blank = blank && shown[r][x] == ' ';
        if (!blank) text += '?';
        ++x;
    }
    return text;
}

// ---- the glyphs --------------------------------------------------------------

TEST(BigDigits, WidthsAndDistinctPictures) {
    EXPECT_EQ(big_width("0"), 4);
    // Digits are 4 wide, a point 1, with one blank column between neighbours: 4+1+4+1+1+1+4 is 16.
    // In the next line four digits, one point and four gaps make 16+1+4, which is 21.
    EXPECT_EQ(big_width("10.0"), 16);
    EXPECT_EQ(big_width("500.0"), 21);
    EXPECT_EQ(big_width("a.b"), 1);  // only digits and points are drawn
    WINDOW* wnd = establish_window(0, 0, 7, 80);
    ASSERT_NE(wnd, nullptr);
    std::set<std::string> pictures;
    for (char c = '0'; c <= '9'; ++c) {
        // Blocks left from the digit before would mix into this picture and could make two equal
        // glyphs look different.
        clear_window(wnd);
        const char text[2] = {c, '\0'};
        draw_big(wnd, 0, 0, text);
        std::string picture;
        for (int y = 0; y < BIG_ROWS; ++y)
            for (int x = 0; x < 4; ++x)
                picture += (dget(wnd, x + 1, y + 1) & 0xFF) == 219 ? '#' : ' ';  // inside the frame
        // An empty picture would still count as one distinct entry in the set, so a digit that
        // draws nothing has to be caught separately.
        EXPECT_NE(picture.find('#'), std::string::npos) << c;
        pictures.insert(picture);
    }
    EXPECT_EQ(pictures.size(), 10u) << "two digits look alike";
    clear_window(wnd);
    draw_big(wnd, 0, 0, ".");
    // The point is a single block on the bottom row; each row above it must be free of blocks in
    // that column.
    for (int y = 0; y < BIG_ROWS; ++y) EXPECT_EQ((dget(wnd, 1, y + 1) & 0xFF) == 219, y == BIG_ROWS - 1) << y;
    delete_window(wnd);
}

// ---- the timer window ------------------------------------------------------------

TEST(Timer, TenSecondsTickTenTimesAndEndWithThreeBells) {
    Form f = ten_seconds();
    f.key(F8).snap().key(SPACE);
    // The extra 50 ms put the snapshot between two ticks instead of on one. With the next wait the
    // clock stands at 10050, just past the end.
    wait(f, 3050).snap();
    wait(f, 7000).snap();
    harness::Run r = run_gray(f);
    EXPECT_EQ(r.r.bell_times, run_of(0, 10, 10000));
    EXPECT_TRUE(status_is(r.screen(0), "Space or Enter starts the count")) << r.screen(0).dump();
    EXPECT_TRUE(timer_row(r.screen(0), 0).find("Exposure 10.00 seconds at f 8.0") != std::string::npos);
    EXPECT_TRUE(status_is(r.screen(1), "Running: Space pauses")) << r.screen(1).dump();
    EXPECT_TRUE(status_is(r.screen(2), "Ended")) << r.screen(2).dump();
    // 10.0 at the start, 7.0 after 3.05 s (6.95 left, tenths rounded up), 0.0
    // at the end.
    EXPECT_EQ(read_big(r.screen(0)), "10.0") << r.screen(0).dump();
    EXPECT_EQ(read_big(r.screen(1)), "7.0") << r.screen(1).dump();
    EXPECT_EQ(read_big(r.screen(2)), "0.0") << r.screen(2).dump();
}

TEST(Timer, EnterStartsAndTheNextSpaceRunsTheSameTimeAgain) {
    Form f = ten_seconds();
    f.key(F8).key(ENTER);
    // The count ends at exactly 10000 and the Space comes at that same moment, so the second run
    // starts there with the full 10 s.
    wait(f, 10000).key(SPACE);
    wait(f, 10000).snap();
    harness::Run r = run_gray(f);
    // Clock 10000 appears four times in the joined list: the three end bells of the first run and
    // then the first tick of the second.
    Bells want = run_of(0, 10, 10000), again = run_of(10000, 10, 20000);
    want.insert(want.end(), again.begin(), again.end());
    EXPECT_EQ(r.r.bell_times, want);
}

TEST(Timer, SpacePausesAndResumesWithoutLosingTime) {
    Form f = ten_seconds();
    f.key(F8).key(SPACE);
    wait(f, 2500).key(SPACE).snap();  // paused with 7.5 s left
    wait(f, 5000).snap().key(SPACE);  // five seconds later, going on
    wait(f, 7500).snap();
    harness::Run r = run_gray(f);
    // Neither the pause nor the resume rings. The pause at 2500 lasts until 7500, and the third
    // second of exposure is complete 500 ms later, so the ticks go on at 8000 and the end moves
    // from 10000 to 15000.
    Bells want = {0, 1000, 2000, 8000, 9000, 10000, 11000, 12000, 13000, 14000, 15000, 15000, 15000};
    EXPECT_EQ(r.r.bell_times, want);
    EXPECT_TRUE(status_is(r.screen(0), "Paused")) << r.screen(0).dump();
    EXPECT_EQ(digits_picture(r.screen(0)), digits_picture(r.screen(1))) << "the paused count moved";
    EXPECT_TRUE(status_is(r.screen(2), "Ended"));
}

TEST(Timer, EscOrF2StopsAndLeavesEverythingAsItWas) {
    for (int leave : {ESC, F2}) {
        SCOPED_TRACE(leave);
        Form f = ten_seconds();
        // The snapshot before F8 is the reference: after leaving, the screen must match it cell
        // for cell, which an empty diff means.
        f.snap().key(F8).key(SPACE);
        wait(f, 4200).key(leave).snap();
        harness::Run r = run_gray(f);
        EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(1)), "") << r.screen(1).dump();
        // Five ticks fit into 4200 ms, counting the one at 0. The three end bells are missing
        // because a stopped count has not ended.
        EXPECT_EQ(r.r.bell_times, (Bells{0, 1000, 2000, 3000, 4000}));
    }
}

TEST(Timer, WithoutATimeSaysSo) {
    Form f;
    f.key(F8).snap();
    harness::Run r = run_gray(f);
    EXPECT_TRUE(form::on_screen(r.final_screen(), "Enter the exposure time first"))
        << r.final_screen().dump();
}

TEST(Timer, HasAHelpSection) {
    Form f = ten_seconds();
    f.key(F8).key(F1).snap();
    harness::Run r = run_gray(f);
    EXPECT_TRUE(form::on_screen(r.final_screen(), "TIMER (F8)")) << r.final_screen().dump();
}

TEST(Timer, EveryModuleHasIt) {
    struct {
        int (*program)();
        const char* help;
    } modules[] = {
        {grayexp::main, "grayexp.hlp"}, {slidexp::main, "slidexp.hlp"}, {negaexp::main, "negaexp.hlp"}};
    for (const auto& m : modules) {
        SCOPED_TRACE(m.help);
        Form f = ten_seconds();
        // Screen 0 is the main form, screen 1 the open timer and screen 2 the form after Esc, so
        // the first and last can be compared whatever the module's layout is.
        f.snap().key(F8).snap().key(SPACE);
        wait(f, 1500).key(ESC).snap();
        harness::Run r = run_module(m.program, m.help, f);
        EXPECT_TRUE(form::on_screen(r.screen(1), " Timer ")) << r.screen(1).dump();
        EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(2)), "");
        EXPECT_EQ(r.r.bell_times, (Bells{0, 1000}));
    }
}

// ---- the strip sequence --------------------------------------------------------

TEST(StripTimer, TimesTheIncrementsFromTheLongestStepDown) {
    // From 10 s in thirds the strip's increments, longest step first.
    const int incs[7] = {4130, 3270, 2600, 2060, 1640, 1300, 5000};
    Form f = ten_seconds();
    f.key(F7).key(F8).snap();
    for (int n = 0; n < 7; ++n) {
        f.key(SPACE);
        wait(f, 6000);  // each strip starts 6 s after the one before
    }
    f.snap().key(ESC).snap();
    harness::Run r = run_gray(f);
    EXPECT_TRUE(status_is(r.screen(0), "Step 1 of 7: uncover, then Space")) << r.screen(0).dump();
    EXPECT_TRUE(timer_row(r.screen(0), 0).find("Step 1 of 7: 4.13 seconds") != std::string::npos);
    EXPECT_TRUE(status_is(r.screen(1), "The strip is exposed")) << r.screen(1).dump();
    EXPECT_TRUE(form::on_screen(r.screen(2), "Test Strip")) << "back in the strip window";
    Bells want;
    for (int n = 0; n < 7; ++n) {
        // Rounding up counts the ticks: 4130 ms gives 5, 1300 ms gives 2, and 5000 ms gives 5 and
        // not 6, since the fifth second is the end and gets the end bells.
        Bells step = run_of(6000LL * n, (incs[n] + 999) / 1000, 6000LL * n + incs[n]);
        want.insert(want.end(), step.begin(), step.end());
    }
    EXPECT_EQ(r.r.bell_times, want);
}

TEST(StripTimer, SaysWhichStripComesNextAndEscEndsTheSequence) {
    Form f = ten_seconds();
    f.key(F7).key(F8).key(SPACE);
    // The first step is over at 4130, so at 5000 the window already offers step 2 but waits for
    // its Space. No bell is due after 4130, and a single Esc leads back to the strip window.
    wait(f, 5000).snap().key(ESC).snap();
    harness::Run r = run_gray(f);
    EXPECT_TRUE(status_is(r.screen(0), "Step 2 of 7: uncover, then Space")) << r.screen(0).dump();
    EXPECT_TRUE(timer_row(r.screen(0), 0).find("Step 2 of 7: 3.27 seconds") != std::string::npos);
    EXPECT_FALSE(form::on_screen(r.screen(1), "Strip Timer")) << r.screen(1).dump();
    EXPECT_TRUE(form::on_screen(r.screen(1), "Test Strip"));
    EXPECT_EQ(r.r.bell_times, run_of(0, 5, 4130));
}

// ---- the count keeps its clock -------------------------------------------------

TEST(Timer, APauseTakesTheTimeLeftAtTheKey) {
    // Paused 2.55 s in (between two of the display's tenths), five seconds
    // later going on: 7.45 s are left, so the end comes at 2.55 + 5 + 7.45.
    Form f = ten_seconds();
    f.key(F8).key(SPACE);
    wait(f, 2550).key(SPACE);
    wait(f, 5000).key(SPACE);
    // This wait reaches 15000 exactly. Had the pause kept the displayed tenths, 7.5 s instead of
    // 7.45 s, the count would still be running at the snapshot.
    wait(f, 7450).snap();
    harness::Run r = run_gray(f);
    // The ticks keep to whole seconds of the exposure: 3 s in is 8 s on the clock.
    Bells want = {0, 1000, 2000, 8000, 9000, 10000, 11000, 12000, 13000, 14000, 15000, 15000, 15000};
    EXPECT_EQ(r.r.bell_times, want);
    EXPECT_TRUE(status_is(r.final_screen(), "Ended")) << r.final_screen().dump();
}

TEST(Timer, HelpOrTheMouseChordDuringACountDoesNotHoldTheClock) {
    // F1 opens help 2.5 s in; it stays open for 12 s. The ticks and the end
    // come on their times all the same, and the count has ended once help
    // closes. The both-buttons chord (help too) held for 12 s alike.
    for (int how : {0, 1}) {
        SCOPED_TRACE(how ? "mouse chord" : "F1");
        Form f = ten_seconds();
        f.key(F8).key(SPACE);
        wait(f, 2500);
        if (how == 0) {
            f.key(F1);
            wait(f, 12000).key(F1);
        } else {
            // The last argument is the button state: 3 is both buttons down, and 0 further on is
            // both released. The chord opens help, which stays open after the release, so this
            // branch needs an F1 to close it too.
            f.s.mouse(40, 12, 3);
            wait(f, 12000);
            f.s.mouse(40, 12, 0);
            wait(f, 100).key(F1);
        }
        wait(f, 100).snap();
        harness::Run r = run_gray(f);
        EXPECT_EQ(r.r.bell_times, run_of(0, 10, 10000));
        EXPECT_TRUE(status_is(r.final_screen(), "Ended")) << r.final_screen().dump();
    }
}

// ---- the lamp ----------------------------------------------------------------------

using Lamp = std::vector<script::LampEvent>;
// The fields are the switched output, its new state and the clock in milliseconds. Output 0 is the
// enlarger lamp; output 1 is the safelight, used in the last test.
constexpr script::LampEvent on_at(long long t) { return {0, true, t}; }
constexpr script::LampEvent off_at(long long t) { return {0, false, t}; }

// The options come by value, so switching on the lamp here leaves the caller's copy as it was. A
// safelight, a failure time or a settings directory set by the caller passes through unchanged.
harness::Run run_lamp(const Form& f, script::Options opt = {}, int (*program)() = grayexp::main,
                      const char* help = "grayexp.hlp") {
    harness::TempDir dir;
    for (const char* name : {help, "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
    opt.lamp[0] = true;
    harness::Run r = harness::run(program, f.s, dir.path, opt);
    EXPECT_EQ(r.signal, 0);
    return r;
}

TEST(TimerLamp, OnAtTheStartOffAtTheEndAndAfterAPause) {
    Form f = ten_seconds();
    f.key(F8).key(SPACE);
    wait(f, 10000).key(SPACE);  // the second run: paused 3.3 s in for 2 s
    wait(f, 3300).key(SPACE);
    wait(f, 2000).key(SPACE);
    wait(f, 6700).snap();
    harness::Run r = run_lamp(f);
    // At 10000 the lamp goes off and on again, and both events must be recorded in that order. The
    // second run gives 3300 ms before the pause and 6700 ms after it, together the full 10000, so
    // the 2 s pause puts its end at 22000.
    Lamp want = {on_at(0), off_at(10000), on_at(10000), off_at(13300), on_at(15300), off_at(22000)};
    EXPECT_EQ(r.r.lamp, want);
}

TEST(TimerLamp, EscF2AndTheProgramsEndSwitchItOff) {
    for (int leave : {ESC, F2}) {
        SCOPED_TRACE(leave);
        Form f = ten_seconds();
        f.key(F8).key(SPACE);
        wait(f, 4200).key(leave).snap();
        harness::Run r = run_lamp(f);
        EXPECT_EQ(r.r.lamp, (Lamp{on_at(0), off_at(4200)}));
    }
    // The script ends mid-count: the exit switches it off.
    Form f = ten_seconds();
    f.key(F8).key(SPACE);
    wait(f, 4200);
    harness::Run r = run_lamp(f);
    // The size has to be certain before element 1 is read. Only the lamp's state is checked there,
    // not the moment of the switch-off.
    ASSERT_EQ(r.r.lamp.size(), 2u);
    EXPECT_EQ(r.r.lamp[1].on, false);
}

TEST(TimerLamp, TheLagLengthensTheLampsTime) {
    // The variable must be set before the run and is removed straight after it, so that the other
    // tests keep an exposure without lag. The script waits 11000 ms to leave room for the
    // switch-off at 10250.
    setenv("TORVELA_LAMP_LAG", "250", 1);
    Form f = ten_seconds();
    f.key(F8).key(SPACE);
    wait(f, 11000).snap();
    harness::Run r = run_lamp(f);
    unsetenv("TORVELA_LAMP_LAG");
    EXPECT_EQ(r.r.lamp, (Lamp{on_at(0), off_at(10250)}));
}

TEST(TimerLamp, CountInRingsEachSecondThenTheLampComes) {
    Form f = ten_seconds();
    // Each c adds one second to the count-in, starting from 0. The window shows the new value
    // before the count starts.
    f.key(F8).key('c').key('c').key('c').snap().key(SPACE);  // a count-in of 3 s
    wait(f, 14000).snap();
    harness::Run r = run_lamp(f);
    EXPECT_TRUE(timer_row(r.screen(0), 9).find("Count-in 3 s") != std::string::npos) << r.screen(0).dump();
    EXPECT_EQ(r.r.lamp, (Lamp{on_at(3000), off_at(13000)}));
    // The count-in rings at its own three seconds and the exposure's first tick follows at 3000
    // together with the lamp, so the bells run on without a gap.
    Bells want = {0, 1000, 2000};
    Bells rest = run_of(3000, 10, 13000);
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(r.r.bell_times, want);
}

TEST(TimerLamp, TheCountInIsRememberedInTheSettingsFile) {
    harness::TempDir suite;
    script::Options opt;
    // Both runs are given this same directory, and the settings file in it is the one thing that
    // carries the count-in from the first to the second.
    opt.suite = suite.path;
    Form f = ten_seconds();
    // Esc leaves without starting a count, so the value must be stored although no exposure was
    // made.
    f.key(F8).key('c').key('c').key(ESC);
    run_lamp(f, opt);
    EXPECT_EQ(suite.read("settings"), "count-in 2\n");
    // The next run starts with it: two seconds of count-in before the lamp.
    Form g = ten_seconds();
    g.key(F8).snap().key(SPACE);
    wait(g, 13000).snap();
    harness::Run r = run_lamp(g, opt);
    EXPECT_TRUE(timer_row(r.screen(0), 9).find("Count-in 2 s") != std::string::npos) << r.screen(0).dump();
    EXPECT_EQ(r.r.lamp, (Lamp{on_at(2000), off_at(12000)}));
    // A settings "file" that is a FIFO is not read (nor waited on).
    harness::TempDir other;
    // Opening a FIFO for reading normally blocks until someone writes to it, so a program that
    // tried would hang here. With nothing read, the count-in stays at 0.
    ASSERT_EQ(mkfifo(other.file("settings").c_str(), 0600), 0);
    opt.suite = other.path;
    Form h = ten_seconds();
    h.key(F8).snap();
    harness::Run q = run_lamp(h, opt);
    EXPECT_TRUE(timer_row(q.screen(0), 9).find("Count-in 0 s") != std::string::npos) << q.screen(0).dump();
}

TEST(TimerLamp, AFootswitchKeyStartsAndPauses) {
    setenv("TORVELA_PEDAL", "b", 1);
    Form f = ten_seconds();
    f.key(F8).key('b');
    wait(f, 2000).key('b');
    wait(f, 1000).key('b');
    wait(f, 8000).snap();
    harness::Run r = run_lamp(f);
    unsetenv("TORVELA_PEDAL");
    // The key named in the variable acts as Space does: start, pause, resume. 2000 ms before the
    // pause and 8000 ms after it make the 10 s, so the lamp goes off at 11000.
    EXPECT_EQ(r.r.lamp, (Lamp{on_at(0), off_at(2000), on_at(3000), off_at(11000)}));
}

TEST(TimerLamp, ALostDeviceStopsTheCountAndSaysTheExposureIsIncomplete) {
    script::Options opt;
    // The moment lies between two ticks, so the bell at 3500 can only belong to the loss and not
    // to the count.
    opt.lamp_fails_at = 3500;
    Form f = ten_seconds();
    f.key(F8).key(SPACE);
    wait(f, 5000).snap();
    harness::Run r = run_lamp(f, opt);
    EXPECT_TRUE(form::on_screen(r.final_screen(), "Enlarger control was lost: the exposure is incomplete"))
        << r.final_screen().dump();
    EXPECT_EQ(r.r.lamp, (Lamp{on_at(0), off_at(3500)}));
    EXPECT_TRUE(timer_row(r.final_screen(), 1).find("bells only") != std::string::npos)
        << r.final_screen().dump();
    // No end bells: the count did not end. The error window's bell at the loss.
    EXPECT_EQ(r.r.bell_times, (Bells{0, 1000, 2000, 3000, 3500}));
}

TEST(TimerLamp, AnUnusableSettingSaysWhyAndTheTimerRingsAsBefore) {
    script::Options opt;
    opt.lamp_why[0] = "/dev/ttyUSB0: Permission denied";
    harness::TempDir dir;
    for (const char* name : {"grayexp.hlp", "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
    Form f = ten_seconds();
    f.key(F8).snap().key(SPACE);
    wait(f, 10000).snap();
    // This run bypasses run_lamp, which would mark the lamp as available; here it must stay
    // unavailable with only the reason given.
    harness::Run r = harness::run(grayexp::main, f.s, dir.path, opt);
    EXPECT_TRUE(form::on_screen(r.screen(0), "Enlarger control: /dev/ttyUSB0: Permission denied"))
        << r.screen(0).dump();
    EXPECT_TRUE(timer_row(r.screen(0), 1).find("bells only") != std::string::npos) << r.screen(0).dump();
    EXPECT_TRUE(r.r.lamp.empty());
    EXPECT_EQ(r.r.bell_times, run_of(0, 10, 10000));
}

TEST(TimerLamp, TheStripExposesEachIncrementWithTheLamp) {
    // Seven total times in thirds of a stop around 10 s are 20.00, 15.87, 12.60, 10.00, 7.94, 6.30
    // and 5.00 s. Each increment is the difference to the next total, 20.00 - 15.87 = 4.13 for the
    // first, and the last is the whole 5.00 s, which is why it breaks the falling order.
    const int incs[7] = {4130, 3270, 2600, 2060, 1640, 1300, 5000};
    Form f = ten_seconds();
    f.key(F7).key(F8);
    for (int n = 0; n < 7; ++n) {
        f.key(SPACE);
        // The wait has to be longer than the longest increment, 5000 ms, or the next Space would
        // pause a running count instead of starting a step.
        wait(f, 6000);
    }
    f.snap();
    harness::Run r = run_lamp(f);
    Lamp want;
    for (int n = 0; n < 7; ++n) {
        want.push_back(on_at(6000LL * n));
        want.push_back(off_at(6000LL * n + incs[n]));
    }
    EXPECT_EQ(r.r.lamp, want);
}

TEST(Focus, F10SwitchesTheLampOnAndOffOnTheMainScreenAndInTheTimer) {
    Form f = ten_seconds();
    f.snap().key(F10).snap();
    wait(f, 5000).key(F10).snap();
    // The timer opens at 5000 with the lamp already off, and F10 inside it switches the lamp by
    // hand, without a count: one second later the same key switches it off.
    f.key(F8).key(F10);
    wait(f, 1000).key(F10).snap();
    harness::Run r = run_lamp(f);
    EXPECT_TRUE(form::on_screen(r.screen(1), "Focus: the enlarger lamp is on")) << r.screen(1).dump();
    EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(2)), "") << r.screen(2).dump();
    EXPECT_TRUE(form::on_screen(r.screen(3), " Timer ")) << r.screen(3).dump();
    EXPECT_EQ(r.r.lamp, (Lamp{on_at(0), off_at(5000), on_at(5000), off_at(6000)}));
}

TEST(Focus, TheLampSwitchesItselfOffAfterThreeMinutes) {
    Form f = ten_seconds();
    f.snap().key(F10);
    // No second F10 is sent. The wait runs 20 s past the limit, so both the switch-off and the
    // removal of the focus line are the program's own doing.
    wait(f, 200000).snap();
    harness::Run r = run_lamp(f);
    EXPECT_EQ(r.r.lamp, (Lamp{on_at(0), off_at(180000)}));
    EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(1)), "") << "the focus line stayed";
}

TEST(Safelight, OffWhileTheLampIsOnInColourWorkOnInBlackAndWhite) {
    script::Options opt;
    opt.lamp[1] = true;
    Form f = ten_seconds();
    // One script serves both modules, so the difference in the lamp events comes from the module
    // alone.
    f.key(F8).key(SPACE);
    wait(f, 11000).snap();
    harness::Run gray = run_lamp(f, opt);
    Lamp bw = {{1, true, 0}, on_at(0), off_at(10000)};
    EXPECT_EQ(gray.r.lamp.front(), (script::LampEvent{1, true, 0}));
    // Only the first three events are compared, so whatever is switched after the count does not
    // matter. The parentheses are needed: with braces the vector would hold the two iterators
    // themselves.
    EXPECT_EQ(std::vector(gray.r.lamp.begin(), gray.r.lamp.begin() + 3), bw);
    harness::Run colour = run_lamp(f, opt, negaexp::main, "negaexp.hlp");
    // The order within one moment counts: the safelight goes off before the lamp comes on at 0,
    // and returns only after the lamp is off at 10000.
    Lamp want = {{1, true, 0}, {1, false, 0}, on_at(0), off_at(10000), {1, true, 10000}};
    // The size is asserted first because the next line reads five events from the start of the
    // list.
    ASSERT_GE(colour.r.lamp.size(), want.size());
    EXPECT_EQ(std::vector(colour.r.lamp.begin(), colour.r.lamp.begin() + 5), want);
}

}  // namespace
