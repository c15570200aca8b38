// NEGAEXP's own behaviour end to end: the filter pack of three values 0..199,
// the time moved by a change of pack (in pieces from 100 units on), F9 CAST
// with its two menus, the .CNG record and the report's filter box.
#include <gtest/gtest.h>

#include <string>

#include "negaexp/cast.h"
#include "negaexp/negaexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/modscreen.h"
#include "support/record_fixtures.h"

namespace {

using form::Form;
using harness::Screen;

// The three values of the filter pack window (screen column 50, rows 15..17).
std::string pack_shown(const Screen& sc) {
    // Each value fills three columns, set to the right, so 60, 50 and 0 read " 60/ 50/  0". Before
    // a first pack the three fields are blank.
    return sc.text(50, 15, 3) + "/" + sc.text(50, 16, 3) + "/" + sc.text(50, 17, 3);
}
// The field is six characters wide and a shorter time leaves blanks at its end, which are cut so
// that tests can compare with a plain "7.69".
std::string time_shown(const Screen& sc) {
    std::string v = form::value(sc, 6, 6);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

// The filter dialog with each value typed and confirmed with Enter (an empty
// value keeps the field's own).
Form& pack(Form& f, const std::string& y, const std::string& m, const std::string& c) {
    // All three fields are always confirmed, because the Enter on the last one, cyan, is what ends
    // the dialog.
    f.open(form::LAST).keys(y).key(ENTER).keys(m).key(ENTER).keys(c).key(ENTER);
    return f;
}
// F9, the cast's line 1..6 and the amount's line 1..4.
Form& cast(Form& f, int colour, int amount) {
    f.key(F9).key(DOWN, colour - 1).key(ENTER).key(DOWN, amount - 1).key(ENTER);
    return f;
}

// A test print of 10 s at f 8.0 with 60Y 50M 0C.
Form test_print() {
    Form f;
    f.time("01000").fstop(0, 4);
    // Cyan is left empty and so keeps the 0 its field starts with.
    pack(f, "060", "050", "");
    return f;
}

// The signal is checked with EXPECT because a function that returns a value cannot use ASSERT. A
// caller therefore goes on even after a crash was noted.
harness::Run run(const Form& f, const harness::TempDir& dir) {
    harness::Run r = harness::run(negaexp::main, f.s, dir.path);
    EXPECT_EQ(r.signal, 0);
    return r;
}

// ---- the first pack and the worked examples --------------------------------

TEST(NegaexpPack, FirstPackRecordsTheTestPrintAndLeavesTheTime) {
    // With no earlier pack there is no difference to work out, so the 10.00 typed before it has to
    // stand, in the time field as well as in the f 8.0 row.
    harness::TempDir dir;
    Form f = test_print();
    f.snap();
    harness::Run r = run(f, dir);
    const Screen sc = r.screen(0);
    EXPECT_EQ(pack_shown(sc), " 60/ 50/  0") << sc.dump();
    EXPECT_EQ(time_shown(sc), "10.00");
    EXPECT_EQ(form::opening(sc, 4), " 10.00");
}

TEST(NegaexpCast, WorkedExamplesFromSixtyYellowFiftyMagenta) {
    // The times follow from the change of pack. 10 more magenta is a factor of 1.3, giving 13.00,
    // and 10 less divides by it, giving 7.69. For cyan, yellow drops by 10 as well, a factor of
    // 1.1, so 10 / 1.3 / 1.1 = 6.99.
    struct {
        const char* what;
        int colour, amount;
        const char* pack;
        const char* time;
    } cases[] = {
        {"too magenta, moderate", negaexp::CAST_MAGENTA, 2, " 60/ 60/  0", "13.00"},
        {"too green, moderate", negaexp::CAST_GREEN, 2, " 60/ 40/  0", "7.69"},
        {"too cyan, moderate", negaexp::CAST_CYAN, 2, " 50/ 40/  0", "6.99"},
        {"too red, slight", negaexp::CAST_RED, 1, " 65/ 55/  0", "13.20"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness::TempDir dir;
        Form f = test_print();
        cast(f, c.colour, c.amount).snap();
        harness::Run r = run(f, dir);
        const Screen sc = r.screen(0);
        EXPECT_EQ(pack_shown(sc), c.pack) << sc.dump();
        EXPECT_EQ(time_shown(sc), c.time);
        // The openings column is six wide and set to the right, so the wanted time is padded in
        // front: two blanks before 7.69, one before 13.00.
        EXPECT_EQ(form::opening(sc, 4), std::string(6 - std::string(c.time).size(), ' ') + c.time);
        // Every opening follows: one stop down is about twice the time.
        double f8 = std::stod(form::opening(sc, 4)), f11 = std::stod(form::opening(sc, 5));
        EXPECT_GT(f11 / f8, 1.9) << form::opening(sc, 5);
        EXPECT_LT(f11 / f8, 2.1) << form::opening(sc, 5);
    }
}

// ---- the correction itself, every cast once ----------------------------------

TEST(NegaexpCast, EachCastAddsItsDyesThenTakesOutTheNeutralDensity) {
    using negaexp::FILTER;
    // Red adds yellow and magenta, green yellow and cyan, blue magenta and cyan; the other three
    // add their own dye. Then the smallest value is taken off all three. Green 10 on 60/50/0 gives
    // 70/50/10 and, less 10, 60/40/0, so a cast can lower values it never added to.
    struct {
        int cast, amount;
        FILTER from, to;
    } cases[] = {
        {negaexp::CAST_YELLOW, 10, {60, 50, 0}, {70, 50, 0}},
        {negaexp::CAST_MAGENTA, 10, {60, 50, 0}, {60, 60, 0}},
        {negaexp::CAST_CYAN, 10, {60, 50, 0}, {50, 40, 0}},
        {negaexp::CAST_RED, 5, {60, 50, 0}, {65, 55, 0}},
        {negaexp::CAST_GREEN, 10, {60, 50, 0}, {60, 40, 0}},
        {negaexp::CAST_BLUE, 20, {60, 50, 0}, {40, 50, 0}},
        // Neutral density out: the smallest value becomes 0 whatever it was.
        {negaexp::CAST_YELLOW, 5, {30, 40, 20}, {15, 20, 0}},
        {negaexp::CAST_BLUE, 30, {10, 10, 10}, {0, 30, 30}},
        // 199 is the top of the dials, and reached.
        {negaexp::CAST_YELLOW, 30, {169, 0, 0}, {199, 0, 0}},
        // Too much only before the neutral density comes out.
        {negaexp::CAST_YELLOW, 20, {180, 20, 20}, {180, 0, 0}},
    };
    for (auto& c : cases) {
        // Starts from values no pack can hold, so one that cast_pack failed to write would be
        // noticed.
        FILTER out{-1, -1, -1};
        ASSERT_TRUE(negaexp::cast_pack(c.from, c.cast, c.amount, &out)) << c.cast << " " << c.amount;
        EXPECT_EQ(out.yel, c.to.yel) << c.cast << " " << c.from.yel;
        EXPECT_EQ(out.mag, c.to.mag) << c.cast << " " << c.from.yel;
        EXPECT_EQ(out.cya, c.to.cya) << c.cast << " " << c.from.yel;
        // After the neutral density is out at least one dye is 0, whatever the cast was.
        EXPECT_TRUE(out.yel == 0 || out.mag == 0 || out.cya == 0);
    }
}

TEST(NegaexpCast, PastOneNinetyNineIsRefused) {
    negaexp::FILTER out{1, 2, 3};
    // The limit is held against the result: 190 + 30 = 220, less the neutral 10, is still 210. In
    // the next case nothing comes off, since cyan stays 0, and 199 + 5 = 204 is refused.
    EXPECT_FALSE(negaexp::cast_pack({190, 10, 10}, negaexp::CAST_YELLOW, 30, &out));
    EXPECT_FALSE(negaexp::cast_pack({199, 0, 0}, negaexp::CAST_RED, 5, &out));
    EXPECT_FALSE(negaexp::cast_pack({60, 50, 0}, 0, 5, &out)) << "no such cast";
    EXPECT_EQ(out.yel, 1) << "nothing written when refused";
}

TEST(NegaexpCast, OutOfRangeOnScreenChangesNothing) {
    harness::TempDir dir;
    Form f;
    f.time("01000").fstop(0, 4);
    pack(f, "190", "010", "010");
    cast(f, negaexp::CAST_YELLOW, 4).snap().key(ENTER).snap();
    harness::Run r = run(f, dir);
    EXPECT_TRUE(form::on_screen(r.screen(0), "Filter pack out of range")) << r.screen(0).dump();
    EXPECT_FALSE(form::on_screen(r.screen(1), "Filter pack out of range")) << "the next key takes it away";
    EXPECT_EQ(pack_shown(r.screen(1)), "190/ 10/ 10");
    EXPECT_EQ(time_shown(r.screen(1)), "10.00");
}

TEST(NegaexpCast, WithoutAPackOnlyAMessage) {
    harness::TempDir dir;
    Form f;
    // A time is entered but no pack, so F9 has nothing to correct. The three screens are before
    // F9, with the message, and after the key that removes it.
    f.time("01000").snap().key(F9).snap().key('x').snap();
    harness::Run r = run(f, dir);
    EXPECT_TRUE(form::on_screen(r.screen(1), "Enter the filter pack of the test print first"))
        << r.screen(1).dump();
    EXPECT_FALSE(form::on_screen(r.screen(1), " Print Is Too "));
    // The key that takes the message away does nothing else.
    EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(2)), "");
}

TEST(NegaexpCast, EscOrF2InEitherMenuChangesNothing) {
    // In the amount menu a cast has already been picked with ENTER. A single Esc or F2 there must
    // still lead straight back to the main screen, not to the cast menu, and the picked cast must
    // leave no trace.
    struct {
        const char* what;
        std::vector<int> keys;
    } cases[] = {
        {"Esc in the cast menu", {F9, DOWN, ESC}},
        {"F2 in the cast menu", {F9, F2}},
        {"Esc in the amount menu", {F9, DOWN, ENTER, DOWN, ESC}},
        {"F2 in the amount menu", {F9, DOWN, ENTER, F2}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness::TempDir dir;
        Form f = test_print();
        f.snap();
        for (int k : c.keys) f.key(k);
        f.snap();
        harness::Run r = run(f, dir);
        EXPECT_TRUE(r.r.ran_out) << "F2 in a menu must not end the module";
        // The comparison is with the screen from before F9, so pack, time and openings all have to
        // be as they were.
        EXPECT_EQ(modscreen::diff(r.screen(0), r.screen(1)), "") << r.screen(1).dump();
    }
}

TEST(NegaexpCast, MenusShowTheirChoices) {
    harness::TempDir dir;
    Form f = test_print();
    f.key(F9).snap().key(DOWN).key(ENTER).snap();
    harness::Run r = run(f, dir);
    const Screen casts = r.screen(0);
    EXPECT_TRUE(form::on_screen(casts, " Print Is Too ")) << casts.dump();
    // The four blanks in front belong to the match, so a colour name elsewhere on the screen
    // without them does not satisfy it.
    for (const char* c : {"Yellow", "Magenta", "Cyan", "Red", "Green", "Blue"})
        EXPECT_TRUE(form::on_screen(casts, std::string("    ") + c)) << c;
    const Screen amounts = r.screen(1);
    EXPECT_TRUE(form::on_screen(amounts, " Amount ")) << amounts.dump();
    for (const char* a : {"Slight 05", "Moderate 10", "Strong 20", "Very strong 30"})
        EXPECT_TRUE(form::on_screen(amounts, a)) << a;
    EXPECT_FALSE(form::on_screen(amounts, "RETURN")) << "F2 is the menus' way out, its box hidden";
}

// ---- the filter pack dialog ---------------------------------------------------

TEST(NegaexpPack, OneNinetyNineIsTakenTwoHundredIsRefusedAndTheDialogRunsAgain) {
    harness::TempDir dir;
    Form f;
    f.time("01000");
    // One bad value holds back the whole pack: the 199 is in range, yet the pack window stays
    // blank until all three values pass.
    pack(f, "199", "200", "000").snap();
    // The dialog is still open with what was typed: magenta corrected.
    // The first Enter confirms magenta, the second ends the dialog on cyan.
    f.key(DOWN).keys("020").key(ENTER, 2).snap();
    harness::Run r = run(f, dir);
    const Screen refused = r.screen(0);
    EXPECT_TRUE(form::on_screen(refused, "Filter values are 0 to 199")) << refused.dump();
    EXPECT_TRUE(form::on_screen(refused, " Filter Pack Entry "));
    EXPECT_EQ(pack_shown(refused), "   /   /   ") << "nothing taken yet";
    const Screen taken = r.screen(1);
    EXPECT_FALSE(form::on_screen(taken, " Filter Pack Entry ")) << taken.dump();
    EXPECT_FALSE(form::on_screen(taken, "Filter values are 0 to 199"));
    EXPECT_EQ(pack_shown(taken), "199/ 20/  0");
}

TEST(NegaexpPack, ChangesMoveTheTimeInPiecesFromOneHundredUnits) {
    // The first pack, y1 alone, leaves the time as typed; the second, y2 and m2, moves it. 110
    // units are split into 100 and 10, so 10.00 x 1.33 x 1.1 = 14.63, and going back divides by
    // the same factors. Opposite changes combine: 10.00 x 1.3 / 1.1 = 11.82.
    struct {
        const char* what;
        const char* time;
        const char* y1;
        const char* y2;
        const char* m2;
        const char* want;
        bool error;
    } cases[] = {
        {"110 units of yellow: 1.33 x 1.1", "01000", "010", "120", "000", "14.63", false},
        {"100 units exactly", "01000", "010", "110", "000", "13.30", false},
        {"104 units: the rest of 4 has no factor", "01000", "010", "114", "000", "13.30", false},
        {"back down by 110", "01463", "120", "010", "000", "10.00", false},
        {"magenta up 10 and yellow down 10", "01000", "060", "050", "010", "11.82", false},
        {"past 520 s: error 9", "50000", "010", "010", "030", "500.00", true},
        {"below 2 s: error 9", "00200", "010", "000", "000", "2.00", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness::TempDir dir;
        Form f;
        f.time(c.time).fstop(0, 4);
        pack(f, c.y1, "000", "000");
        // This is the change under test. The first screen is taken at once, since the error
        // window, if there is one, is open only now.
        pack(f, c.y2, c.m2, "000").snap();
        // The error window takes one ENTER to close; without it the last screen would still be
        // covered by the window instead of showing the time.
        if (c.error) f.key(ENTER);
        f.snap();
        harness::Run r = run(f, dir);
        const Screen end = r.final_screen();
        EXPECT_EQ(form::error_shown(r.screen(0), "Unusable Time Calculation"), c.error) << r.screen(0).dump();
        EXPECT_EQ(time_shown(end), c.want) << end.dump();
        if (c.error) {
            // The refused change must leave the first pack in place. The window shows the leading
            // zero of "010" as a blank, so the expected text is " 10".
            EXPECT_EQ(end.text(50, 15, 3), std::string(" ") + std::string(c.y1).substr(1)) << "pack kept";
        }
    }
}

// ---- the .CNG record ------------------------------------------------------------

TEST(NegaexpRecord, SavedFieldByFieldAndReadBack) {
    harness::TempDir dir;
    Form f = test_print();
    f.open(form::ID).keys("R12-7").key(ENTER);
    fix::save_keys(f.s, "", "ROLL");
    harness::Run saved = run(f, dir);
    std::string bytes = dir.read("ROLL.CNG");
    // The record is packed: the name in 30 bytes, the date in 12, the time as a double at 42, the
    // f-stop index as 16 bits at 50, and the pack as three 32-bit floats in the last 12 bytes. The
    // offsets are the file format, so a change here would make existing files unreadable.
    ASSERT_EQ(bytes.size(), 88u);
    EXPECT_EQ(fix::cstr(bytes, 0, 30), "R12-7");
    EXPECT_EQ(fix::cstr(bytes, 30, 12), "22 DEC 2026");
    EXPECT_EQ(fix::get_f64(bytes, 42), 10.0);
    EXPECT_EQ(fix::get_i16(bytes, 50), 4);
    EXPECT_EQ(fix::get_f32(bytes, 76), 60.0f);
    EXPECT_EQ(fix::get_f32(bytes, 80), 50.0f);
    EXPECT_EQ(fix::get_f32(bytes, 84), 0.0f);

    // A fresh run in the same directory: nothing is carried over from the first one, so whatever
    // is shown must have come out of ROLL.CNG.
    Form g;
    fix::read_keys(g.s, "", "ROLL", "R12-7").snap();
    harness::Run read = run(g, dir);
    const Screen sc = read.screen(0);
    EXPECT_EQ(pack_shown(sc), " 60/ 50/  0") << sc.dump();
    EXPECT_EQ(time_shown(sc), "10.00");
    EXPECT_EQ(form::opening(sc, 4), " 10.00");
}

TEST(NegaexpRecord, ForeignPackValuesOutsideTheDialsCountAsNone) {
    harness::TempDir dir;
    fix::Cs r;
    r.id = "F1";
    r.time = 10;
    // The first 76 bytes come from a ready-made record and the three pack floats are set by hand.
    // 199 is the highest value allowed and stays; 200 and -1 lie just outside and become 0.
    std::string rec = fix::cos(r).substr(0, 76) + fix::f32(199) + fix::f32(200) + fix::f32(-1);
    // 0.0f / 0.0f is NaN, for which every less-than or greater-than test is false. A check that
    // only looks for values below 0 or above 199 would let it through; asking whether the value
    // lies inside the range does not.
    std::string nan = fix::cos(r).substr(0, 76) + fix::f32(0.0f / 0.0f) + fix::f32(5) + fix::f32(1e30f);
    // The name stands at the very start of a record, so replacing two bytes turns F1 into F2 and
    // gives the second record a name of its own.
    nan.replace(0, 2, "F2");
    dir.write("ODD.CNG", rec + nan);
    Form f;
    fix::read_keys(f.s, "", "ODD", "F1").snap();
    // Read in the same run after F1, so the 199 shown for that record must not linger where the
    // second one has no usable yellow.
    fix::read_keys(f.s, "", "ODD", "F2").snap();
    harness::Run run1 = run(f, dir);
    EXPECT_EQ(pack_shown(run1.screen(0)), "199/  0/  0") << run1.screen(0).dump();
    EXPECT_EQ(pack_shown(run1.screen(1)), "  0/  5/  0") << run1.screen(1).dump();
}

TEST(NegaexpReport, FilterBoxOfThreeValues) {
    harness::TempDir dir;
    Form f = test_print();
    f.key(F3);
    harness::Run r = run(f, dir);
    const std::string& p = r.r.printer;
    // The bytes are code page 437 line characters. Each line has 31 columns between its corners or
    // sides, and the box is the last thing in the report, closed by a form feed and a line feed.
    std::string box = std::string("\r\n\n\n") +
                      "    \xDA\xC4\xC4\xC4\xC4\xC4 Filter Pack Values \xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n" +
                      "    \xB3 Yellow ----  60               \xB3\r\n" +
                      "    \xB3 Magenta ---  50               \xB3\r\n" +
                      "    \xB3 Cyan ------   0               \xB3\r\n" + "    \xC0" +
                      std::string(31, '\xC4') + "\xD9" + "\x0C\n";
    // Keeps the subtraction below from wrapping round when the report is shorter than the box.
    ASSERT_GE(p.size(), box.size());
    EXPECT_EQ(p.substr(p.size() - box.size()), box);
    EXPECT_NE(p.find("                         COLOR NEGATIVE PRINTING MODULE\r\n"), std::string::npos);
    // The record was neither read nor saved, so just the extension stands in the file line.
    EXPECT_NE(p.find(" File Name: ------------- .CNG\r\n"), std::string::npos);
}

}  // namespace
