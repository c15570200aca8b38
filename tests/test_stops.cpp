// Printing in stops: the arithmetic of strips, dodging and burning; the
// decimal point in the numeric dialogs; "+" and "-" on the main screen; the
// F7 test-strip window in every printing module.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "darkroom/stops.h"
#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/modscreen.h"

namespace {

using form::Form;
using harness::Screen;

// ---- the arithmetic ---------------------------------------------------------

TEST(StopArithmetic, StripsFromTenSeconds) {
    // inc is an index into stop_increments: 2 is thirds, 3 halves and 4 whole stops. The middle
    // entry is the base time, and the one k places away is 10 times 2 to the power k times the
    // increment, so one third up gives 12.60. An entry of increments is its total less the total
    // before it, as in 6.30 - 5.00 = 1.30; the first is the total itself.
    struct {
        int inc;
        std::vector<double> totals, increments;
    } cases[] = {
        {2, {5.00, 6.30, 7.94, 10.00, 12.60, 15.87, 20.00}, {5.00, 1.30, 1.64, 2.06, 2.60, 3.27, 4.13}},
        {3, {3.54, 5.00, 7.07, 10.00, 14.14, 20.00, 28.28}, {3.54, 1.46, 2.07, 2.93, 4.14, 5.86, 8.28}},
        {4, {1.25, 2.50, 5.00, 10.00, 20.00, 40.00, 80.00}, {1.25, 1.25, 2.50, 5.00, 10.00, 20.00, 40.00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stop_increments[c.inc].name);
        double totals[STRIP_STEPS], increments[STRIP_STEPS];
        strip_steps(10.0, c.inc, totals, increments);
        for (int k = 0; k < STRIP_STEPS; ++k) {
            EXPECT_DOUBLE_EQ(totals[k], c.totals[static_cast<std::size_t>(k)]) << k;
            EXPECT_DOUBLE_EQ(increments[k], c.increments[static_cast<std::size_t>(k)]) << k;
        }
    }
}

TEST(StopArithmetic, DodgeAndBurnFromTenSeconds) {
    // Burning is the time to add for a stop more, 10 * (2^(1/3) - 1) = 2.60. Dodging is the time
    // to hold back for a stop less, 10 * (1 - 2^(-1/3)) = 2.06, so the two differ for the same
    // fraction.
    EXPECT_DOUBLE_EQ(burn_time(10, 1.0 / 3), 2.60);
    EXPECT_DOUBLE_EQ(burn_time(10, 0.5), 4.14);
    EXPECT_DOUBLE_EQ(burn_time(10, 1.0), 10.00);
    EXPECT_DOUBLE_EQ(dodge_time(10, 1.0 / 3), 2.06);
    EXPECT_DOUBLE_EQ(dodge_time(10, 0.5), 2.93);
}

TEST(StopArithmetic, HalvesOfAHundredthRoundUpWhateverTheirBinaryValue) {
    // Each time is an exact half of a hundredth in decimal; binary holds some
    // a little below it (1.005, 2.065) and some above or on it (1.045, 0.125).
    struct {
        double t, want;
    } cases[] = {{1.005, 1.01}, {1.045, 1.05}, {2.065, 2.07},    {0.125, 0.13},
                 {1.115, 1.12}, {4.135, 4.14}, {499.995, 500.0}, {1.0049, 1.0}};
    // Plain rounding of 1.005 * 100 would see a little less than 100.5 and give 1.00. The last
    // case sets the other limit: 1.0049 is really below the half and must still go down.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(round_time(c.t), c.want) << c.t;
    // One stop down from 2.01 and from 2.09: halves both, rounded alike.
    EXPECT_DOUBLE_EQ(stop_step(2.01, -1), 1.01);
    EXPECT_DOUBLE_EQ(stop_step(2.09, -1), 1.05);
}

TEST(StopArithmetic, LabelsReduceTheirFractions) {
    struct {
        // k counts steps from the centre and the label is k times the increment as a reduced
        // fraction. Index 0 is sixths and 1 is quarters, so 3 steps of the one and 2 of the other
        // both read "+1/2". Beyond three steps either way the label is "0".
        int k, inc;
        const char* label;
    } cases[] =
        {
            {0, 2, "0"},      {-1, 2, "-1/3"}, {-2, 2, "-2/3"}, {-3, 2, "-1"},
            {3, 3, "+1 1/2"}, {2, 1, "+1/2"},  {3, 0, "+1/2"},  {-3, 4, "-3"},
            {1, 4, "+1"},     {2, 0, "+1/3"},  {9, 2, "0"},  // out of range: nothing to show but the centre
        };
    for (const auto& c : cases) {
        char out[16];
        stop_label(c.k, c.inc, out);
        EXPECT_STREQ(out, c.label) << c.k << " x "
                                   << stop_increments[c.inc >= 0 && c.inc < 5 ? c.inc : 2].name;
    }
}

// ---- on the main screen -------------------------------------------------------

std::string trimmed(std::string v) {
    while (!v.empty() && v.back() == ' ') v.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    // Without the blanks of its field a value can be compared as plain text, wherever it stands in
    // the field.
    return v;
}
std::string time_shown(const Screen& sc) { return trimmed(form::value(sc, 6, 6)); }
std::string mag_shown(const Screen& sc) { return trimmed(form::value(sc, 14, 6)); }

// Used by the tests that need one module only. The directory goes away on return, but the pictures
// live on in the result. A signal other than 0 means the program crashed, and checking it here
// covers every caller.
harness::Run run_gray(const Form& f) {
    harness::TempDir dir;
    for (const char* name : {"grayexp.hlp", "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
    harness::Run r = harness::run(grayexp::main, f.s, dir.path);
    EXPECT_EQ(r.signal, 0);
    return r;
}

TEST(DecimalPoint, TakesTheDigitsBeforeItAsTheWholePart) {
    struct {
        const char* typed;
        const char* time;
    } cases[] = {
        {"12.5", "12.50"},  {"2.25", "2.25"},   {"125", "125.00"},
        {"125.", "125.00"}, {"01000", "10.00"},  // five digits without a point, as always
        {"7.", "7.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Form f;
        // Typed without a point, "125" is whole seconds, while in the five digits "01000" the last
        // two are hundredths. A point ends the whole part, so "7." is 7.00.
        f.open(form::TIME).keys(c.typed).key(ENTER).snap();
        EXPECT_EQ(time_shown(run_gray(f).final_screen()), c.time);
    }
}

TEST(DecimalPoint, WorksInTheOtherNumericDialogs) {
    Form f;
    // Covers both ends of the rule: nothing before the point counts as 0, and nothing after it as
    // .00.
    f.open(form::NEG).keys(".94").key(ENTER).open(form::MAG).keys("8.").key(ENTER).snap();
    const Screen sc = run_gray(f).final_screen();
    EXPECT_EQ(trimmed(form::value(sc, 10, 6)), "0.94") << sc.dump();
    EXPECT_EQ(mag_shown(sc), "8.00");
}

TEST(DecimalPoint, AfterMoreThanThreeDigitsIsRefusedAndTheOldTimeStays) {
    Form f;
    // The time is first set to 28.41. After four digits the point brings up the message, and the
    // keys that follow must not turn the refused entry into a new time.
    f.time("02841").open(form::TIME).keys("1234").key('.').snap().keys("5").key(ENTER).snap();
    harness::Run r = run_gray(f);
    EXPECT_TRUE(form::on_screen(r.screen(0), "Numbers only")) << r.screen(0).dump();
    EXPECT_EQ(time_shown(r.final_screen()), "28.41");
}

TEST(StopSteps, PlusAndMinusMoveByAThirdAndTheTimesFollow) {
    struct {
        const char* start;
        std::string keys;
        const char* time;
    } cases[] = {
        {"01000", "+", "12.60"},  {"01000", "-", "7.94"},   {"01000", "--", "6.30"},
        {"01000", "+-", "10.00"}, {"50000", "-", "396.85"}, {"00200", "+", "2.52"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.keys);
        Form f;
        f.time(c.start).fstop(0, 4).keys(c.keys).snap();
        const Screen sc = run_gray(f).final_screen();
        EXPECT_EQ(time_shown(sc), c.time);
        // The times window is worked out again from the new time. At the opening the test was made
        // with, the entry must equal the exposure time itself.
        EXPECT_EQ(trimmed(form::opening(sc, 4)), c.time);  // the test's own opening
    }
}

TEST(StopSteps, OutsideTwoToFiveHundredSecondsIsErrorOneAndChangesNothing) {
    for (const char* start : {"50000", "00200"}) {
        SCOPED_TRACE(start);
        Form f;
        // Starts on a limit and steps over it: 500 s would become about 630 and 2 s about 1.59.
        // The limits themselves are valid times, as both can be entered. ENTER then closes the
        // error window.
        f.time(start).fstop(0, 4).snap().key(start[0] == '5' ? '+' : '-').snap().key(ENTER).snap();
        harness::Run r = run_gray(f);
        EXPECT_TRUE(form::on_screen(r.screen(1), "ERROR CONDITION")) << r.screen(1).dump();
        EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(2)), "");
    }
}

TEST(StopSteps, WithoutATimeNothingChanges) {
    Form f;
    f.snap().keys("+-").snap();
    harness::Run r = run_gray(f);
    // Equal screens also mean that no error window came up, unlike a step out of range.
    EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(1)), "");
}

// ---- the strip window, in every module ----------------------------------------

struct Module {
    const char* name;
    int (*main)();
    const char* help;
};
const Module modules[] = {
    {"grayexp", grayexp::main, "grayexp.hlp"},
    {"slidexp", slidexp::main, "slidexp.hlp"},
    {"negaexp", negaexp::main, "negaexp.hlp"},
};

// Runs a test once per module. The directory belongs to the fixture, so each test starts with a
// new one, but a test that calls run twice uses the same directory both times.
class Strip : public ::testing::TestWithParam<Module> {
protected:
    harness::Run run(const Form& f) {
        for (const char* name : {GetParam().help, "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
        harness::Run r = harness::run(GetParam().main, f.s, dir.path);
        EXPECT_EQ(r.signal, 0);
        return r;
    }
    harness::TempDir dir;
};

// The strip window's step rows, as "label total expose" with single blanks.
constexpr int STEP_ROW = 7, STEP_COL = 11;
std::vector<std::string> steps_shown(const Screen& sc) {
    std::vector<std::string> rows;
    for (int k = 0; k < STRIP_STEPS; ++k) {
        std::istringstream in(sc.text(STEP_COL, STEP_ROW + k, 40));
        std::string label, total, expose;
        in >> label >> total >> expose;
        // Splitting at blanks breaks "-1 1/2 3.54 3.54" into four words, so "1/2" lands in total.
        // A time never holds a slash, so a slash there means the label has a second word: it is
        // joined on, the time moves up and the last word is read.
        if (total.find('/') != std::string::npos) {  // "-1 1/2" is one label of two words
            label += " " + total;
            total = expose;
            in >> expose;
        }
        rows.push_back(label.append(" ").append(total).append(" ").append(expose));
    }
    return rows;
}

TEST_P(Strip, ShowsSevenStepsInThirdsAndChangesIncrementWithLeftAndRight) {
    Form f;
    // The window opens in thirds. One Right goes to halves; three more pass whole stops, the last
    // increment, and nine Left pass sixths, the first, so both ends must hold without wrapping.
    f.time("01000").fstop(0, 4).key(F7).snap().key(RIGHT).snap().key(RIGHT, 3).snap().key(LEFT, 9).snap();
    harness::Run r = run(f);
    const std::vector<std::string> thirds = {"-1 5.00 5.00", "-2/3 6.30 1.30",  "-1/3 7.94 1.64",
                                             "0 10.00 2.06", "+1/3 12.60 2.60", "+2/3 15.87 3.27",
                                             "+1 20.00 4.13"};
    const std::vector<std::string> halves = {"-1 1/2 3.54 3.54", "-1 5.00 1.46",    "-1/2 7.07 2.07",
                                             "0 10.00 2.93",     "+1/2 14.14 4.14", "+1 20.00 5.86",
                                             "+1 1/2 28.28 8.28"};
    EXPECT_EQ(steps_shown(r.screen(0)), thirds) << r.screen(0).dump();
    EXPECT_TRUE(form::on_screen(r.screen(0), "Burn   +1/3   2.60  +1/2   4.14  +1  10.00"));
    EXPECT_TRUE(form::on_screen(r.screen(0), "Dodge  -1/3   2.06  -1/2   2.93"));
    EXPECT_EQ(steps_shown(r.screen(1)), halves);
    // Row 6 is the last step, three whole stops up: 10 * 8 = 80.00, of which 40.00 is added after
    // the step before.
    EXPECT_EQ(steps_shown(r.screen(2))[6], "+3 80.00 40.00");   // whole stops, Right stops there
    EXPECT_EQ(steps_shown(r.screen(3))[4], "+1/6 11.22 1.22");  // sixths, Left stops there
}

TEST_P(Strip, EnterAdoptsTheStepAndTheTimesFollow) {
    // The test print's "done when": +1/3 from 10 s, then two stops down.
    Form f;
    // The selection starts on the centre step, so one Down reaches +1/3. The "-" keys come after
    // the window has closed and work on the adopted time: 12.60, 10.00, 7.94.
    f.time("01000").fstop(0, 4).key(F7).key(DOWN).key(ENTER).snap().keys("-").snap().keys("-").snap();
    harness::Run r = run(f);
    EXPECT_EQ(time_shown(r.screen(0)), "12.60") << r.screen(0).dump();
    EXPECT_EQ(trimmed(form::opening(r.screen(0), 4)), "12.60");
    EXPECT_EQ(time_shown(r.screen(1)), "10.00");
    EXPECT_EQ(time_shown(r.screen(2)), "7.94");
    EXPECT_EQ(trimmed(form::opening(r.screen(2), 4)), "7.94");
}

TEST_P(Strip, AStepOutOfRangeIsErrorOneAndAnotherMayBeTaken) {
    Form f;
    // Three Down from 400 s select +1 stop, 800 s, above the limit of 500. The first ENTER after
    // the picture closes the error, and the selection is still on +1, so four Up reach -1/3, which
    // is 317.48 s.
    f.time("40000")
        .fstop(0, 4)
        .key(F7)
        .key(DOWN, 3)
        .key(ENTER)
        .snap()
        .key(ENTER)
        .key(UP, 4)
        .key(ENTER)
        .snap();
    harness::Run r = run(f);
    EXPECT_TRUE(form::on_screen(r.screen(0), "ERROR CONDITION")) << r.screen(0).dump();
    EXPECT_EQ(time_shown(r.screen(1)), "317.48");
}

TEST_P(Strip, EscAndF2LeaveEverythingAsItWas) {
    for (int leave : {ESC, F2}) {
        SCOPED_TRACE(leave);
        Form f;
        // Moves the selection and changes the increment first, so that leaving has something to
        // discard. Neither may show in the time or the times window.
        f.time("01000").fstop(0, 4).snap().key(F7).key(DOWN, 2).key(RIGHT).key(leave).snap();
        harness::Run r = run(f);
        EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(1)), "") << r.screen(1).dump();
    }
}

TEST_P(Strip, WithoutATimeSaysSo) {
    Form f;
    f.key(F7).snap();
    harness::Run r = run(f);
    EXPECT_TRUE(form::on_screen(r.final_screen(), "Enter the exposure time first"))
        << r.final_screen().dump();
}

TEST_P(Strip, HelpHasASection) {
    Form f;
    // The run copies the module's own help file, so the section has to be present in each of the
    // three.
    f.time("01000").key(F7).key(F1).snap();
    harness::Run r = run(f);
    EXPECT_TRUE(form::on_screen(r.final_screen(), "TEST STRIP (F7)")) << r.final_screen().dump();
}

TEST_P(Strip, TheF7BoxIsHiddenInTheFileDialogsAndBack) {
    for (int dialog : {F5, F6}) {
        Form f;
        // Negative ID and time are entered first because saving without them brings up an error
        // and not the dialog. F2 leaves the dialog, and the module goes on.
        f.open(form::ID).keys("A1").key(ENTER).time("01000").key(dialog).snap().key(F2).snap();
        harness::Run r = run(f);
        // Row 23 is the middle row of the box, where its label would stand.
        EXPECT_EQ(r.screen(0).text(70, 23, 10), std::string(10, ' ')) << r.screen(0).dump();
        modscreen::expect_fkey(r.screen(1), {7, 70, " STRIP"}, 0x4F);
    }
}

// Names each instance after its module, so a failing test says which one it ran.
INSTANTIATE_TEST_SUITE_P(Modules, Strip, ::testing::ValuesIn(modules),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
