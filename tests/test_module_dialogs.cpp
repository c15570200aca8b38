// The entry dialogs every printing module shares, run end to end on the
// whole program of each: what each dialog accepts and refuses, and what it
// leaves in the main form and the exposure times window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "module/popup.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/module_cases.h"

namespace {

using form::Form;
using harness::Screen;
using modcase::Module;
using modcase::shown;
using modcase::trim;

// The scripts end while the module is still waiting for a key, so running out of keys is the
// expected end, and no next program may have been named. The checks are EXPECTs because a function
// that returns a value cannot use ASSERT.
harness::Run run(const Module& m, const Form& f, script::Options opt = {}) {
    harness::TempDir dir;
    harness::Run r = modcase::run(m, f.s, dir, std::move(opt));
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.r.ran_out) << "the module ended: " << r.final_screen().dump();
    EXPECT_EQ(r.r.next_program, "");
    return r;
}

// As the cases below show, the first answers an exposure time outside the range, the second a
// magnification off the scale, and the third a size or magnification change whose new time cannot
// be used.
const char* const ERR1 = "Exposure Time Entry Not Within Usable Range. [ENTER] to Try Again.";
const char* const ERR8 = "Entry Resulted in an Unusable Magnification. [ENTER] to Go Back.";
const char* const ERR9 = "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.";

// ---- the numeric field's buffer ----

TEST(NumericField, FiveDigitsFromTheValue) {
    struct Case {
        double value;
        const char* digits;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last two of the five digits are hundredths, so 12.5 becomes 01250. Values round to the
    // nearest hundredth, and what then does not fit gives zeros: 999.999 rounds to 1000.00 and
    // needs a sixth digit. Negative values and NaN give zeros too.
    const Case cases[] = {
        {12.5, "01250"},    {0, "00000"},     {2, "00200"},    {999.99, "99999"},
        {0.004, "00000"},   {0.006, "00001"}, {1000, "00000"}, {1200, "00000"},
        {999.999, "00000"}, {-3, "00000"},    {nan, "00000"},  {1e300, "00000"},
    };
    for (const Case& c : cases) {
        char buf[10];
        fill_number(buf, sizeof buf, c.value);
        EXPECT_STREQ(buf, c.digits) << c.value;
        // The base is given as 10 because the digits have leading zeros, which base 0 would read
        // as octal.
        EXPECT_EQ(field_digits(buf), std::strtol(c.digits, nullptr, 10)) << c.value;
    }
}

TEST(NumericField, TwoDigitsOfAFilterValue) {
    struct Case {
        double value;
        const char* digits;
    };
    // Filter values are whole numbers without decimals; those that two digits cannot hold, such as
    // 150 or -1, become 00.
    const Case cases[] = {{5, "05"}, {0, "00"}, {99, "99"}, {30, "30"}, {150, "00"}, {-1, "00"}};
    for (const Case& c : cases) {
        // Exactly two digits and the terminator.
        char buf[3];
        fill_filter(buf, sizeof buf, c.value);
        EXPECT_STREQ(buf, c.digits) << c.value;
    }
}

// ---- exposure time ----

MODULE_SUITE(ExposureTime);

// A zero entry differs from other refused times: after the message is dismissed the dialog is
// still open with a zero field. F2 then leaves it, and the form's time stays blank.
TEST_P(ExposureTime, ZeroEntryShowsErrorOneAndOffersTheFieldAgain) {
    Form f;
    f.open(form::TIME).key(ENTER).snap().key(ENTER).snap().key(F2).snap();
    harness::Run r = run(GetParam(), f);
    EXPECT_TRUE(form::error_shown(r.screen(0), ERR1)) << r.screen(0).dump();
    const Screen again = r.screen(1);
    EXPECT_FALSE(form::error_shown(again, ERR1)) << again.dump();
    EXPECT_NE(again.row(10).find(" Exposure Time Entry "), std::string::npos) << again.dump();
    EXPECT_EQ(again.text(43, 11, 6), "000.00");
    const Screen closed = r.screen(2);
    EXPECT_EQ(closed.row(10).find("Exposure Time Entry"), std::string::npos);
    EXPECT_EQ(shown(GetParam(), closed, 6), "");
}

// Both limits belong to the range: 00200 is 2.00 and passes while 00199 does not, and 50000 passes
// while 50001 does not.
TEST_P(ExposureTime, RangeIsTwoToFiveHundredSeconds) {
    struct Case {
        const char* digits;
        const char* row;  // after a time of 10.00 was entered
        bool refused;
    };
    const Case cases[] = {
        {"00200", "2.00", false}, {"50000", "500.00", false}, {"00199", "10.00", true},
        {"50001", "10.00", true}, {"01250", "12.50", false},
    };
    for (const Case& c : cases) {
        Form f;
        // The time of 10.00 entered first makes a refusal visible, since the row must then still
        // read 10.00.
        f.time("01000").open(form::TIME).keys(c.digits).key(ENTER).snap();
        // Only a refused entry has a message to dismiss. After an accepted one the dialog is
        // already closed, and an extra ENTER would go to the main form.
        if (c.refused) f.key(ENTER);
        f.snap();
        harness::Run r = run(GetParam(), f);
        EXPECT_EQ(form::error_shown(r.screen(0), ERR1), c.refused) << c.digits;
        const Screen end = r.screen(1);
        EXPECT_EQ(shown(GetParam(), end, 6), c.row) << c.digits;
        // A refused non-zero entry closes the dialog with the old time.
        EXPECT_EQ(end.row(10).find("Exposure Time Entry"), std::string::npos) << c.digits;
    }
}

// The field shows the time with its leading zero, 012.50, while the form shows 12.50. F2 must
// leave that value as it was.
TEST_P(ExposureTime, OpensWithTheCurrentTime) {
    Form f;
    f.time("01250").open(form::TIME).snap().key(F2).snap();
    harness::Run r = run(GetParam(), f);
    EXPECT_EQ(r.screen(0).text(43, 11, 6), "012.50");
    EXPECT_EQ(shown(GetParam(), r.screen(1), 6), "12.50");
}

// A time alone has no lens opening to belong to, so the eight table entries stay blank until one
// is chosen. After that the entry of the chosen f 8.0 repeats the entered time, and the others are
// worked out from it.
TEST_P(ExposureTime, TableWaitsForTheFirstLensOpening) {
    Form f;
    f.time("01500").snap().fstop(0, 4).snap();
    harness::Run r = run(GetParam(), f);
    const Screen before = r.screen(0);
    EXPECT_EQ(shown(GetParam(), before, 6), "15.00");
    for (int k = 0; k < 8; ++k) EXPECT_EQ(form::opening(before, k), "      ") << k;
    const Screen after = r.screen(1);
    EXPECT_EQ(shown(GetParam(), after, 8), "f 8.0");
    // f 4.0 lies halfway between two entries at a rounding edge: not compared.
    const char* expect[8] = {"      ", "      ", nullptr, "  7.70", " 15.00", " 31.25", " 66.50", "158.00"};
    // A null entry is skipped, while six spaces are compared and demand a blank.
    for (int k = 0; k < 8; ++k)
        if (expect[k]) {
            EXPECT_EQ(form::opening(after, k), expect[k]) << k;
        }
}

// ---- lens opening ----

MODULE_SUITE(LensOpening);

// ESC, F2 and F5 come between the first two snaps, so both must show the same open menu. Three
// DOWNs then take the bar from f 1.4 to f 5.6. The second visit proves that the bar starts on the
// stored opening and that ENTER alone keeps it.
TEST_P(LensOpening, OnlyEnterLeavesTheMenu) {
    Form f;
    f.open(form::FSTOP).snap().key(ESC).key(F2).key(F5).snap().key(DOWN, 3).key(ENTER).snap();
    f.open(form::FSTOP).snap().key(ENTER).snap();
    harness::Run r = run(GetParam(), f);
    for (int k : {0, 1}) {
        const Screen menu = r.screen(k);
        EXPECT_NE(menu.row(5).find(" Lens Opening "), std::string::npos) << menu.dump();
        // The eight openings take rows 6 to 13, so checking the first and the last fixes the
        // list's place.
        EXPECT_EQ(menu.text(31, 6, 9), "    f 1.4");
        EXPECT_EQ(menu.text(31, 13, 10), "    f 22.0");
        EXPECT_EQ(menu.attr(31, 6), 0x4F) << "the bar starts on f 1.4";
        EXPECT_EQ(menu.attr(31, 7), 0x70);
        // Only HELP is offered while the menu is open.
        EXPECT_NE(menu.row(23).find("HELP"), std::string::npos);
        EXPECT_EQ(menu.row(23).find("RETURN"), std::string::npos);
        EXPECT_EQ(menu.row(23).find("PRINT"), std::string::npos);
        EXPECT_EQ(menu.s.cur_shape, CURSOR_HIDDEN);
    }
    const Screen chosen = r.screen(2);
    EXPECT_EQ(chosen.row(5).find("Lens Opening"), std::string::npos);
    EXPECT_EQ(shown(GetParam(), chosen, 8), "f 5.6");
    for (const char* key : {"HELP", "RETURN", "PRINT", "BLANK", "READ", "SAVE"})
        EXPECT_NE(chosen.row(23).find(key), std::string::npos) << key;
    // Opened again, the bar stands on the current opening.
    EXPECT_EQ(r.screen(3).attr(31, 9), 0x4F);
    // The bar is on row 9, three rows below f 1.4, and the first row must no longer be
    // highlighted.
    EXPECT_EQ(r.screen(3).attr(31, 6), 0x70);
    EXPECT_EQ(shown(GetParam(), r.screen(4), 8), "f 5.6");
}

// Here the opening comes before the time, the reverse of TableWaitsForTheFirstLensOpening, and the
// table fills all the same. Changing from f 8 to f 1.4 keeps the entered time and ties it to the
// new opening, so 10.00 moves to the first entry.
TEST_P(LensOpening, ChoiceWithATimeFillsTheTable) {
    Form f;
    f.fstop(0, 4).time("01000").snap().fstop(4, 0).snap();
    harness::Run r = run(GetParam(), f);
    const char* at_f8[8] = {"      ", "      ", "  2.47", "  5.10", " 10.00", " 20.27", " 42.00", "100.00"};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(form::opening(r.screen(0), k), at_f8[k]) << k;
    EXPECT_EQ(form::opening(r.screen(1), 0), " 10.00");
    EXPECT_EQ(shown(GetParam(), r.screen(1), 8), "f 1.4");
}

// ---- the dialog frame ----

MODULE_SUITE(DialogFrame);

// F2 closes each dialog without an entry, so the second snap must show the plain main form again,
// with its keys back and the cursor hidden.
TEST_P(DialogFrame, WindowsPromptsFieldsAndKeys) {
    struct Case {
        int pos, x, w;
        const char* title;
        const char* prompt;
        int field;  // text column of the field
    };
    // Field columns count from inside the frame. For the exposure time, window column 25 plus 1
    // for the frame plus 17 gives screen column 43, which other tests here read directly.
    const Case cases[] = {
        {form::ID, 20, 40, " Negative I.D. Entry ", " Negative I.D.:", 17},
        {form::TIME, 25, 30, " Exposure Time Entry ", " Exposure Time:", 17},
        {form::NEG, 23, 34, " Negative Size Entry ", " Negative Short Side:", 23},
        {form::PROJ, 23, 34, " Projection Size Entry ", " Projection Short Side:", 25},
        {form::MAG, 23, 34, " Magnification Entry ", " Magnification Factor:", 25},
    };
    for (const Case& c : cases) {
        Form f;
        f.open(c.pos).snap().key(F2).snap();
        harness::Run r = run(GetParam(), f);
        const Screen d = r.screen(0);
        SCOPED_TRACE(c.title);
        EXPECT_NE(d.row(10).find(c.title), std::string::npos) << d.dump();
        EXPECT_EQ(d.text(c.x + 2, 11, static_cast<int>(std::string(c.prompt).size())), c.prompt);
        const int fx = c.x + 1 + c.field;
        EXPECT_EQ(d.attr(c.x, 10), 0x70);        // black on white
        EXPECT_EQ(d.attr(fx, 11), 0x4F);         // the field being edited
        // The window takes rows 10 to 12, so row 13 lies just below it, and column x + w just
        // right of it.
        EXPECT_EQ(d.attr(c.x + 1, 13), 0x07);    // shadow below
        EXPECT_EQ(d.attr(c.x + c.w, 11), 0x07);  // shadow beside
        EXPECT_EQ(d.s.cur_shape, CURSOR_NORMAL);
        // The cursor must wait on the first character of the field, where typing starts.
        EXPECT_EQ(d.s.cur_x, fx);
        EXPECT_EQ(d.s.cur_y, 11);
        // Row 23 carries the labels of the function-key boxes; the four that act on the whole form
        // are taken away while a dialog is open.
        const std::string keys = d.row(23);
        EXPECT_NE(keys.find("HELP"), std::string::npos);
        EXPECT_NE(keys.find("RETURN"), std::string::npos);
        for (const char* hidden : {"PRINT", "BLANK", "READ", "SAVE"})
            EXPECT_EQ(keys.find(hidden), std::string::npos) << hidden;
        const Screen after = r.screen(1);
        EXPECT_EQ(after.row(10).find(c.title), std::string::npos);
        EXPECT_EQ(after.s.cur_shape, CURSOR_HIDDEN);
        for (const char* back : {"PRINT", "BLANK", "READ", "SAVE"})
            EXPECT_NE(after.row(23).find(back), std::string::npos) << back;
    }
}

// The frame and the field fall back to the window defaults, but the shadow has the same attribute
// as in colour.
TEST_P(DialogFrame, MonochromeKeepsTheDefaultColours) {
    Form f;
    f.open(form::TIME).snap();
    script::Options opt;
    opt.monochrome = true;
    harness::Run r = run(GetParam(), f, opt);
    const Screen d = r.screen(0);
    EXPECT_NE(d.row(10).find(" Exposure Time Entry "), std::string::npos);
    EXPECT_EQ(d.attr(25, 10), 0x0F);
    EXPECT_EQ(d.attr(43, 11), 0x70);  // the default accent
    EXPECT_EQ(d.attr(26, 13), 0x07);
}

// The second F1 closes the help, and the dialog must still be there below it, on its own title
// row.
TEST_P(DialogFrame, F1ShowsTheDialogsHelpSection) {
    struct Case {
        int pos;
        const char* section;  // the first line of its help section
        const char* title;    // of the dialog, still open under the help
        int title_row;
    };
    const Case cases[] = {
        {form::ID, " NEGATIVE I.D.", " Negative I.D. Entry ", 10},
        {form::TIME, " EXPOSURE TIME", " Exposure Time Entry ", 10},
        {form::FSTOP, " LENS OPENING", " Lens Opening ", 5},
        {form::NEG, " NEGATIVE SIZE", " Negative Size Entry ", 10},
        {form::PROJ, " PROJECTION SIZE", " Projection Size Entry ", 10},
        {form::MAG, " MAGNIFICATION", " Magnification Entry ", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Form f;
        f.open(c.pos).key(F1).snap().key(F1).snap();
        // This test does not use the local run, because the module's help file has to be in the
        // directory before the module starts.
        harness::TempDir dir;
        dir.copy_data(GetParam().help_file);
        harness::Run r = modcase::run(GetParam(), f.s, dir);
        EXPECT_TRUE(r.r.ran_out);
        EXPECT_TRUE(form::on_screen(r.screen(0), c.section)) << r.screen(0).dump();
        EXPECT_FALSE(form::on_screen(r.screen(1), c.section));
        EXPECT_NE(r.screen(1).row(c.title_row).find(c.title), std::string::npos) << r.screen(1).dump();
    }
}

// ---- identifier ----

MODULE_SUITE(NegativeId);

// Screen 0 follows an entry ended with ESC, which stores it here, unlike in the size dialogs.
// Screen 1 shows the dialog opened again, screen 2 that F2 dropped the typed "XY", and screen 3
// that ENTER on an empty field erased the identifier.
TEST_P(NegativeId, EscStoresF2KeepsEmptyEnterClears) {
    for (const char* id : {"ABC", "SLIDE 7"}) {
        SCOPED_TRACE(id);
        Form f;
        f.open(form::ID).keys(id).key(ESC).snap();
        f.open(form::ID).snap().keys("XY").key(F2).snap();
        f.open(form::ID).key(ENTER).snap();
        harness::Run r = run(GetParam(), f);
        EXPECT_EQ(shown(GetParam(), r.screen(0), 4), id);
        // The field always opens empty.
        EXPECT_EQ(trim(r.screen(1).text(38, 11, 20)), "");
        EXPECT_EQ(shown(GetParam(), r.screen(2), 4), id);
        EXPECT_EQ(shown(GetParam(), r.screen(3), 4), "");
    }
}

// The longest entry must reach the form whole, with no character lost at the end of the field.
TEST_P(NegativeId, TwentyCharactersFillTheField) {
    Form f;
    f.open(form::ID).keys("ABCDEFGHIJKLMNOPQRST").key(ENTER).snap();
    harness::Run r = run(GetParam(), f);
    EXPECT_EQ(shown(GetParam(), r.screen(0), 4), "ABCDEFGHIJKLMNOPQRST");
}

// ---- sizes and magnification ----

struct SizeCase {
    const char* name;
    std::function<void(Form&)> keys;  // ends with the entry that may be refused
    const char* error;                // message shown by the last entry, or null
    // Texts expected on the form at the end: exposure time, negative size, projection size and
    // magnification. An empty string demands a blank row.
    const char *time, *ns, *ps, *mag;
    const char* f8 = nullptr;  // the time shown at f 8, where the case checks it
};

// The first snap is taken before any message is dismissed, so it shows whether the last entry was
// refused. The ENTER that follows is sent only when a message is expected, and the values are read
// after it, once the form is in its final state.
void check(const Module& m, const SizeCase& c) {
    SCOPED_TRACE(c.name);
    Form f;
    c.keys(f);
    f.snap();
    if (c.error) f.key(ENTER).snap();
    harness::Run r = run(m, f);
    const Screen first = r.screen(0);
    if (c.error)
        EXPECT_TRUE(form::error_shown(first, c.error)) << first.dump();
    else
        EXPECT_EQ(first.row(17).find("ERROR CONDITION"), std::string::npos) << first.dump();
    const Screen end = r.final_screen();
    EXPECT_EQ(shown(m, end, 6), c.time);
    EXPECT_EQ(shown(m, end, 10), c.ns);
    EXPECT_EQ(shown(m, end, 12), c.ps);
    EXPECT_EQ(shown(m, end, 14), c.mag);
    if (c.f8) {
        // Entry 4 of the table is f 8, the opening that the cases choose with fstop(0, 4).
        EXPECT_EQ(form::opening(end, 4), c.f8);
    }
}

MODULE_SUITE(Sizes);

// The magnification is projection size over negative size, 8.00 / 1.00 = 8.00, and a first
// magnification works the other way: 2.00 x 5.00 = 10.00. The time stays when the pair is
// completed, since there was no earlier magnification to convert it from.
TEST_P(Sizes, FirstValuesAreStoredAndTheMagnificationFollows) {
    const std::vector<SizeCase> cases = {
        {"negative size alone", [](Form& f) { f.neg("00100"); }, nullptr, "", "1.00", "", ""},
        {"projection size completes the pair, time stays",
         [](Form& f) { f.time("01000").neg("00100").proj("00800"); }, nullptr, "10.00", "1.00", "8.00",
         "8.00"},
        {"projection size twice without negative size", [](Form& f) { f.proj("00800").proj("01000"); },
         nullptr, "", "", "10.00", ""},
        {"first magnification derives the projection size", [](Form& f) { f.neg("00200").mag("00500"); },
         nullptr, "", "2.00", "10.00", "5.00"},
        {"first magnification without sizes", [](Form& f) { f.mag("00500"); }, nullptr, "", "", "", "5.00"},
        {"negative size completes the pair, time stays",
         [](Form& f) { f.time("01000").proj("00800").neg("00100"); }, nullptr, "10.00", "1.00", "8.00",
         "8.00"},
        {"zero size is ignored", [](Form& f) { f.neg("00100").neg("00000"); }, nullptr, "", "1.00", "", ""},
        {"negative size completes the pair at f 8, the table stays",
         [](Form& f) { f.fstop(0, 4).time("01000").proj("00800").neg("00100"); }, nullptr, "10.00", "1.00",
         "8.00", "8.00", " 10.00"},
    };
    for (const SizeCase& c : cases) check(GetParam(), c);
}

TEST_P(Sizes, ChangesMoveTheTimeToTheNewMagnification) {
    const std::vector<SizeCase> cases = {
        {"smaller negative size", [](Form& f) { f.time("01000").neg("00100").proj("00800").neg("00050"); },
         nullptr, "36.88", "0.50", "8.00", "16.00"},
        {"larger projection size", [](Form& f) { f.time("01000").neg("00100").proj("00400").proj("00800"); },
         nullptr, "32.60", "1.00", "8.00", "8.00"},
        {"magnification rewrites the projection size",
         [](Form& f) { f.time("01000").neg("00100").proj("00400").mag("00800"); }, nullptr, "32.60", "1.00",
         "8.00", "8.00"},
        {"magnification back down", [](Form& f) { f.time("01000").neg("00100").proj("00800").mag("00400"); },
         nullptr, "3.14", "1.00", "4.00", "4.00"},
        {"no time: the sizes change alone", [](Form& f) { f.neg("00100").proj("00800").neg("00050"); },
         nullptr, "", "0.50", "8.00", "16.00"},
        {"smaller negative size at f 8 moves the table",
         [](Form& f) { f.fstop(0, 4).time("01000").neg("00100").proj("00800").neg("00050"); }, nullptr,
         "36.88", "0.50", "8.00", "16.00", " 36.88"},
    };
    for (const SizeCase& c : cases) check(GetParam(), c);
}

// A refused entry must leave everything as it was, including the value just typed: a projection
// size of 8.00 with a negative size of 5.00 would give 1.6, so the negative size stays blank. The
// upper limit is inclusive, with 70.00 accepted and 70.01 refused.
TEST_P(Sizes, UnusableMagnificationChangesNothing) {
    const std::vector<SizeCase> cases = {
        {"projection over negative 1.5", [](Form& f) { f.neg("00100").proj("00150"); }, ERR8, "", "1.00", "",
         "", "      "},
        {"projection over negative 80", [](Form& f) { f.neg("00100").proj("08000"); }, ERR8, "", "1.00", "",
         ""},
        {"magnification 0", [](Form& f) { f.mag("00000"); }, ERR8, "", "", "", ""},
        {"magnification 70.01", [](Form& f) { f.neg("00100").mag("07001"); }, ERR8, "", "1.00", "", ""},
        {"magnification 70.00 is accepted", [](Form& f) { f.neg("00100").mag("07000"); }, nullptr, "", "1.00",
         "70.00", "70.00"},
        {"negative size leaves the scale",
         [](Form& f) { f.time("01000").neg("00100").proj("00800").neg("00010"); }, ERR8, "10.00", "1.00",
         "8.00", "8.00"},
        {"negative size completing the pair off the scale", [](Form& f) { f.proj("00800").neg("00500"); },
         ERR8, "", "", "8.00", ""},
    };
    for (const SizeCase& c : cases) check(GetParam(), c);
}

// The new magnifications are on the scale, so it is the converted time that fails. The typed size
// or magnification must then be dropped along with it; otherwise the form would pair the old time
// with a magnification it was not made for.
TEST_P(Sizes, UnusableTimeKeepsTheOldMagnification) {
    const std::vector<SizeCase> cases = {
        {"magnification 2 to 70 with 10 seconds",
         [](Form& f) { f.time("01000").neg("00100").proj("00200").mag("07000"); }, ERR9, "10.00", "1.00",
         "2.00", "2.00"},
        {"projection size 2 to 70 with 10 seconds",
         [](Form& f) { f.time("01000").neg("00100").proj("00200").proj("07000"); }, ERR9, "10.00", "1.00",
         "2.00", "2.00"},
        {"magnification 2 to 70 with 10 seconds at f 8",
         [](Form& f) { f.fstop(0, 4).time("01000").neg("00100").proj("00200").mag("07000"); }, ERR9, "10.00",
         "1.00", "2.00", "2.00", " 10.00"},
        {"negative size with 480 seconds",
         [](Form& f) { f.time("48000").neg("00100").proj("00400").neg("00050"); }, ERR9, "480.00", "1.00",
         "4.00", "4.00"},
    };
    for (const SizeCase& c : cases) check(GetParam(), c);
}

TEST_P(Sizes, ValueOfAThousandOrMoreOpensAsZeroAndEnterKeepsIt) {
    Form f;
    f.neg("02000").mag("06000").snap().open(form::PROJ).snap().key(ENTER).snap();
    harness::Run r = run(GetParam(), f);
    EXPECT_EQ(shown(GetParam(), r.screen(0), 12), "1200.00");
    EXPECT_EQ(r.screen(1).text(49, 11, 6), "000.00") << r.screen(1).dump();
    const Screen end = r.screen(2);
    EXPECT_EQ(shown(GetParam(), end, 10), "20.00");
    EXPECT_EQ(shown(GetParam(), end, 12), "1200.00");
    EXPECT_EQ(shown(GetParam(), end, 14), "60.00");
    EXPECT_EQ(end.row(17).find("ERROR CONDITION"), std::string::npos);
}

// Typing 001 overwrites the first three digits and leaves 001.00. ESC, TAB and PGDN must neither
// close the dialog nor change the field; ENTER stores 1.00. In the second visit F2 throws the
// typed 5.00 away.
TEST_P(Sizes, OnlyEnterAndF2CloseASizeDialog) {
    Form f;
    f.open(form::NEG).keys("001").key(ESC).snap().key(TAB).key(PGDN).snap().key(ENTER).snap();
    f.open(form::NEG).keys("00500").key(F2).snap();
    harness::Run r = run(GetParam(), f);
    for (int k : {0, 1}) {
        EXPECT_NE(r.screen(k).row(10).find(" Negative Size Entry "), std::string::npos) << k;
        EXPECT_EQ(r.screen(k).text(47, 11, 6), "001.00") << k;
    }
    EXPECT_EQ(shown(GetParam(), r.screen(2), 10), "1.00");
    EXPECT_EQ(r.screen(2).row(10).find("Negative Size Entry"), std::string::npos);
    EXPECT_EQ(shown(GetParam(), r.screen(3), 10), "1.00");
}

TEST_P(Sizes, LettersAreRefusedByTheField) {
    Form f;
    // The digits after the letter are held off until Backspace.
    f.open(form::MAG).keys("x").snap().keys("004").key(BS).keys("00400").key(ENTER).snap();
    harness::Run r = run(GetParam(), f);
    // The refusal appears in the small message window and not as one of the numbered errors. After
    // Backspace the full entry 00400 counts as 4.00, so nothing of the held-off "004" got into the
    // field.
    EXPECT_TRUE(form::on_screen(r.screen(0), "Numbers only"));
    EXPECT_EQ(shown(GetParam(), r.screen(1), 14), "4.00");
}

}  // namespace
