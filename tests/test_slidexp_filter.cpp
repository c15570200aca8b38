// SLIDEXP's filter pack: its window on the main screen and its entry dialog,
// run end to end on the whole program: the six fields, the time the pack
// moves and the table that follows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/form_script.h"
#include "support/harness.h"
#include "support/modscreen.h"
#include "support/module_cases.h"

namespace {

using form::Form;
using harness::Screen;

using modcase::trim;

// Drives the whole SLIDEXP module with scripted keys and reads the results off screen snapshots. A
// test builds a Form, opens the filter dialog through form::LAST, types filter values and leaves,
// then compares the pack window, the time on row 6 and the lens opening table. Several tests enter
// two packs, because the first one is only stored and a later one moves the time by the
// difference. Leaving with Esc stores the pack, while F2 drops what was typed.
const modcase::Module& slide = modcase::row("slidexp");

std::string shown(const Screen& sc, int row) { return modcase::shown(slide, sc, row); }

// For scripts that leave the module running: ran_out must be true, meaning that the keys were used
// up before the module ended, and no next program may have been asked for. A script that ends the
// module with F2, or one that needs a help file in the directory, calls modcase::run itself.
harness::Run run(const Form& f) {
    harness::TempDir dir;
    harness::Run r = modcase::run(slide, f.s, dir);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.r.ran_out) << "the module ended: " << r.final_screen().dump();
    EXPECT_EQ(r.r.next_program, "");
    return r;
}

// Filter fields in dialog order: magenta, cyan, yellow, red, green, blue.
struct Spot {
    int x, y;
};
// Where the two-character values start, in the dialog and in the main screen's window. Both tables
// are indexed by the colour constants below, so the order of the three must stay the same.
const Spot field_at[6] = {{37, 10}, {37, 11}, {37, 12}, {56, 10}, {56, 11}, {56, 12}};
const Spot window_at[6] = {{50, 15}, {50, 16}, {50, 17}, {70, 15}, {70, 16}, {70, 17}};
enum { MAGENTA, CYAN, YELLOW, RED, GREEN, BLUE };

// The main window shows a value below 10 with a leading blank, as in " 5", while field_value reads
// the dialog, where the same value is "05".
std::string pack_value(const Screen& sc, int color) {
    return sc.text(window_at[color].x, window_at[color].y, 2);
}
std::string field_value(const Screen& sc, int color) {
    return sc.text(field_at[color].x, field_at[color].y, 2);
}

// Opens the filter dialog and types each field in order, leaving with Esc.
Form& pack(Form& f, const std::string& mag, const std::string& cya, const std::string& yel,
           const std::string& red = "00", const std::string& gre = "00", const std::string& blu = "00") {
    // The values run on without Enter, because a full field passes the cursor to the next one.
    // Each must therefore be two digits; a single digit would shift all that follow.
    f.open(form::LAST).keys(mag + cya + yel + red + gre + blu).key(ESC);
    return f;
}

const char* const ERR9 = "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.";

// ---- the filter pack window ----

TEST(FilterWindow, OnTheStartUpScreenInBothColourSchemes) {
    for (bool mono : {false, true}) {
        harness::TempDir dir;
        script::Options opt;
        opt.monochrome = mono;
        // F2 ends the module here, so the run helper, which expects it to be still running, cannot
        // be used.
        harness::Run r = modcase::run(slide, harness::Script().snap().key(F2), dir, opt);
        const Screen s = r.screen(0);
        SCOPED_TRACE(s.dump());
        EXPECT_EQ(s.ch(37, 14), 0xDA);
        EXPECT_EQ(s.ch(76, 18), 0xD9);
        EXPECT_EQ(s.text(47, 14, 20), " Filter Pack Values ");
        // The places for the values, from columns 50 and 70, are still blank at start-up: no zeros
        // are shown before a pack is stored.
        EXPECT_EQ(s.text(38, 15, 38), modcase::padded(" Magenta --            Red ----", 38));
        EXPECT_EQ(s.text(38, 16, 38), modcase::padded(" Cyan -----            Green --", 38));
        EXPECT_EQ(s.text(38, 17, 38), modcase::padded(" Yellow ---            Blue ---", 38));
        for (int y = 14; y <= 18; ++y)
            for (int x = 37; x < 77; ++x) EXPECT_EQ(s.attr(x, y), mono ? 0x0F : 0x3F) << x << "," << y;
        modscreen::expect_shadow(s, 37, 14, 40, 5);
    }
}

// ---- the filter pack dialog ----

TEST(FilterPack, DialogWindowFieldsAndKeys) {
    Form f;
    f.open(form::LAST).snap().key(F2).snap();
    harness::Run r = run(f);
    const Screen d = r.screen(0);
    EXPECT_NE(d.row(9).find(" Filter Pack Entry "), std::string::npos) << d.dump();
    const struct {
        int x, y;
        const char* prompt;
    } prompts[] = {{21, 10, " Magenta Filter:"}, {21, 11, "    Cyan Filter:"}, {21, 12, "  Yellow Filter:"},
                   {41, 10, "   Red Filter:"},   {41, 11, " Green Filter:"},   {41, 12, "  Blue Filter:"}};
    for (const auto& p : prompts)
        EXPECT_EQ(d.text(p.x, p.y, static_cast<int>(std::string(p.prompt).size())), p.prompt);
    // With no pack stored yet the dialog opens on zeros, unlike the blank window behind it.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(field_value(d, k), "00") << k;
    EXPECT_EQ(d.attr(20, 9), 0x70);
    EXPECT_EQ(d.attr(37, 10), 0x4F);  // magenta is edited first
    EXPECT_EQ(d.attr(37, 11), 0x70);
    EXPECT_EQ(d.attr(21, 14), 0x07);  // shadow
    EXPECT_EQ(d.s.cur_shape, CURSOR_NORMAL);
    EXPECT_NE(d.row(23).find("RETURN"), std::string::npos);
    // The keys that do not work in the dialog lose their boxes while it is open; the loop further
    // down checks that they are back after F2.
    for (const char* hidden : {"PRINT", "BLANK", "READ", "SAVE"})
        EXPECT_EQ(d.row(23).find(hidden), std::string::npos);
    const Screen after = r.screen(1);
    EXPECT_EQ(after.row(9).find("Filter Pack Entry"), std::string::npos);
    EXPECT_EQ(after.s.cur_shape, CURSOR_HIDDEN);
    for (const char* back : {"PRINT", "BLANK", "READ", "SAVE"})
        EXPECT_NE(after.row(23).find(back), std::string::npos);
}

TEST(FilterPack, F1ShowsTheFilterSectionOnEveryField) {
    Form f;
    // Up from magenta wraps round to blue, so help is tried on the first and the last field. The
    // last snapshot checks that closing help leaves blue as the field being edited.
    f.open(form::LAST).key(F1).snap().key(F1).key(UP).key(F1).snap().key(F1).snap();
    harness::TempDir dir;
    // The help text comes from the real help file, which must be in the run's directory before the
    // module starts.
    dir.copy_data("slidexp.hlp");
    harness::Run r = modcase::run(slide, f.s, dir);
    EXPECT_TRUE(r.r.ran_out);
    EXPECT_TRUE(form::on_screen(r.screen(0), " FILTER PACK")) << r.screen(0).dump();
    EXPECT_TRUE(form::on_screen(r.screen(1), " FILTER PACK")) << r.screen(1).dump();
    EXPECT_FALSE(form::on_screen(r.screen(2), " FILTER PACK"));
    EXPECT_EQ(r.screen(2).attr(field_at[BLUE].x, field_at[BLUE].y), 0x4F);
}

TEST(FilterPack, FirstPackIsStoredWithoutMovingTheTime) {
    Form f;
    // Magenta 30 moves on to cyan, Down to yellow, 20 to red; the first
    // Enter there confirms yellow, then Enter goes through green to blue,
    // where it ends the dialog.
    f.time("01000").open(form::LAST).keys("30").key(DOWN).keys("20").key(ENTER, 4).snap();
    harness::Run r = run(f);
    const Screen sc = r.screen(0);
    EXPECT_EQ(sc.row(9).find("Filter Pack Entry"), std::string::npos) << sc.dump();
    EXPECT_EQ(shown(sc, 6), "10.00");
    const char* expect[6] = {"30", " 0", "20", " 0", " 0", " 0"};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(pack_value(sc, k), expect[k]) << k;
    // The eight openings stay blank, as storing a first pack does not work out the table even
    // though a time is there.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(form::opening(sc, k), "      ") << k;
}

TEST(FilterPack, ChangedPackMovesTheTimeAndRecomputesTheTable) {
    struct Case {
        const char* name;
        std::function<void(Form&)> first, second;
        const char* time;
        std::vector<std::string> shown;  // magenta, cyan, yellow, red, green, blue
    };
    // Each case starts from 10.00 seconds, so the result shows the factor directly: 13.00 for
    // magenta up 10 is a factor of 1.3. Yellow up 12 gives 11.00, the factor 1.1 of a step of 10.
    // The last case changes no value and keeps 10.00, but the table is still filled in.
    const std::vector<Case> cases = {
        {"magenta 30 to 40",
         [](Form& f) { pack(f, "30", "00", "20"); },
         [](Form& f) { f.open(form::LAST).keys("40").key(ESC); },
         "13.00",
         {"40", " 0", "20", " 0", " 0", " 0"}},
        {"cyan up 20, magenta down 20",
         [](Form& f) { pack(f, "20", "00", "00"); },
         [](Form& f) { f.open(form::LAST).keys("0020").key(ESC); },
         "8.67",
         {" 0", "20", " 0", " 0", " 0", " 0"}},
        {"yellow up 12 takes the factor of 10",
         [](Form& f) { pack(f, "00", "00", "10"); },
         [](Form& f) { pack(f, "00", "00", "22"); },
         "11.00",
         {" 0", " 0", "22", " 0", " 0", " 0"}},
        {"no color changed",
         [](Form& f) { pack(f, "00", "00", "00", "00", "00", "15"); },
         [](Form& f) { f.open(form::LAST).key(ESC); },
         "10.00",
         {" 0", " 0", " 0", " 0", " 0", "15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        // The last two digits typed are the decimals, so 01000 is 10.00 seconds.
        f.time("01000");
        c.first(f);
        f.snap();
        c.second(f);
        f.snap();
        harness::Run r = run(f);
        // Taken between the two packs, this shows that the change in time comes from the second
        // one alone.
        EXPECT_EQ(shown(r.screen(0), 6), "10.00") << "the first pack leaves the time";
        const Screen sc = r.screen(1);
        EXPECT_EQ(shown(sc, 6), c.time) << sc.dump();
        for (int k = 0; k < 6; ++k) EXPECT_EQ(pack_value(sc, k), c.shown[k]) << k;
        // The time is at f 1.4 (no lens opening chosen): the table follows it.
        std::string at_f14 = trim(form::opening(sc, 0));
        EXPECT_EQ(at_f14.substr(at_f14.find_first_not_of(' ')), c.time);
    }
}

TEST(FilterPack, PackWithoutTimeIsStoredAlone) {
    Form f;
    pack(f, "30", "00", "20");
    // The second pack would change the time if there were one. Without it the new values simply
    // replace the old, and the time and the table stay blank.
    pack(f, "40", "10", "00").snap();
    harness::Run r = run(f);
    const Screen sc = r.screen(0);
    EXPECT_EQ(shown(sc, 6), "");
    const char* expect[6] = {"40", "10", " 0", " 0", " 0", " 0"};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(pack_value(sc, k), expect[k]) << k;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(form::opening(sc, k), "      ") << k;
}

TEST(FilterPack, FieldMovement) {
    Form f;
    f.open(form::LAST)
        .snap()
        .key(ENTER)
        .snap()
        .key(UP, 2)
        .snap()
        .key(LEFT)
        .snap()
        .key(TAB)
        .snap()
        .key(ENTER)
        .snap();
    harness::Run r = run(f);
    // Which field is edited after each key: Enter on magenta goes to cyan, Up
    // twice wraps to blue, Left on a field's first place goes back to green,
    // Tab on to blue, and Enter on blue closes the dialog.
    const int current[5] = {MAGENTA, CYAN, BLUE, GREEN, BLUE};
    // The sixth snapshot has no current field, as the dialog is closed by then, so it is checked
    // after the loop. In the first five exactly one field may be highlighted, with the cursor on
    // its first place.
    for (int k = 0; k < 5; ++k) {
        const Screen sc = r.screen(k);
        for (int color = 0; color < 6; ++color)
            EXPECT_EQ(sc.attr(field_at[color].x, field_at[color].y), color == current[k] ? 0x4F : 0x70)
                << "step " << k << " field " << color;
        EXPECT_EQ(sc.s.cur_x, field_at[current[k]].x) << k;
        EXPECT_EQ(sc.s.cur_y, field_at[current[k]].y) << k;
    }
    EXPECT_EQ(r.screen(5).row(9).find("Filter Pack Entry"), std::string::npos);
}

TEST(FilterPack, F2ChangesNothingAndTheDialogOpensWithThePack) {
    Form f;
    f.time("01000");
    pack(f, "30", "05", "00");
    // 55 fills magenta but F2 throws it away, so the main window and the dialog opened again must
    // both still show 30.
    f.open(form::LAST).keys("55").key(F2).snap().open(form::LAST).snap();
    harness::Run r = run(f);
    EXPECT_EQ(pack_value(r.screen(0), MAGENTA), "30");
    EXPECT_EQ(pack_value(r.screen(0), CYAN), " 5");
    EXPECT_EQ(shown(r.screen(0), 6), "10.00");
    EXPECT_EQ(field_value(r.screen(1), MAGENTA), "30");
    EXPECT_EQ(field_value(r.screen(1), CYAN), "05");
    EXPECT_EQ(field_value(r.screen(1), YELLOW), "00");
}

TEST(FilterPack, LettersShowNumbersOnly) {
    Form f;
    // The digits right after the letter are held off; after Backspace they go in.
    f.open(form::LAST).keys("x").snap().keys("25").snap().key(BS).keys("25").key(ESC).snap();
    harness::Run r = run(f);
    EXPECT_TRUE(form::on_screen(r.screen(0), "Numbers only")) << r.screen(0).dump();
    EXPECT_TRUE(form::on_screen(r.screen(1), "Numbers only")) << r.screen(1).dump();
    EXPECT_EQ(field_value(r.screen(1), MAGENTA), "00");
    EXPECT_EQ(pack_value(r.screen(2), MAGENTA), "25");
}

TEST(FilterPack, TimeOffTheScaleKeepsTheOldPack) {
    Form f;
    f.time("40000");
    pack(f, "05", "00", "00");
    // The jump from 5 to 99 takes 400.00 seconds past the largest usable time. Enter closes the
    // error, and the next pack opens the dialog afresh.
    pack(f, "99", "00", "00").snap().key(ENTER).snap();
    pack(f, "10", "00", "00").snap();
    harness::Run r = run(f);
    EXPECT_TRUE(form::error_shown(r.screen(0), ERR9)) << r.screen(0).dump();
    EXPECT_EQ(shown(r.screen(1), 6), "400.00");
    EXPECT_EQ(pack_value(r.screen(1), MAGENTA), " 5");
    // From the kept 5 to 10 is one step of 5: 400 x 1.2.
    EXPECT_EQ(shown(r.screen(2), 6), "480.00");
    EXPECT_EQ(pack_value(r.screen(2), MAGENTA), "10");
}

}  // namespace
