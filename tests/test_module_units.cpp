// TORVELA_UNITS=cm: the sizes shown, typed, printed and helped in
// centimetres, the records in the inches they always held.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "grayexp/grayexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using form::Form;
using harness::TempDir;

namespace {

// Holds the setting for the length of a scope, so it has to be created before the module is run. A
// null value removes the variable instead of setting it, and the destructor removes it in any
// case, so no later test inherits it.
struct Units {
    explicit Units(const char* v) {
        if (v)
            setenv("TORVELA_UNITS", v, 1);
        else
            unsetenv("TORVELA_UNITS");
    }
    ~Units() { unsetenv("TORVELA_UNITS"); }
};

// 35 mm film (24 mm short side) on a 20.32 cm (8 inch) image, saved and
// read back, then the report.
Form sizes_saved_and_read() {
    Form f;
    f.open(form::ID).keys("CM 1").key(ENTER);
    // The digits are typed without a point, two of them being decimals: 00240 is 2.40 and 02032 is
    // 20.32. Screen 0 is taken here, 1 after the record is read back, 2 in the size dialog and 3
    // in its help.
    f.time("01000").fstop(0, 4).neg("00240").proj("02032").snap();
    fix::save_keys(f.s, "", "NEGS");
    fix::read_keys(f.s, "", "NEGS", "CM 1");
    f.snap().key(F3).open(form::NEG).snap().key(F1).snap().key(F1).key(ENTER).key(F2);
    return f;
}

}  // namespace

TEST(ModuleUnits, CentimetresAreShownTakenAndPrintedAndKeptInInches) {
    Units cm("cm");
    TempDir dir;
    dir.copy_data("grayexp.hlp");
    harness::Run r = harness::run(grayexp::main, sizes_saved_and_read().s, dir.path);
    ASSERT_EQ(r.signal, 0);
    // The script's last F2 ends the module, so its keys must not run out first.
    EXPECT_FALSE(r.r.ran_out) << r.final_screen().dump();
    // Screen 0 shows the sizes as typed, screen 1 as read from the file. Both must read alike, so
    // the way to inches and back may not shift a shown digit.
    for (std::size_t k : {0u, 1u}) {
        const harness::Screen sc = r.screen(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(form::value(sc, 10, 14), "2.40   cm     ") << sc.dump();
        EXPECT_EQ(form::value(sc, 12, 14), "20.32  cm     ") << sc.dump();
        EXPECT_EQ(form::value(sc, 14, 4), "8.47") << "20.32 / 2.40, as in inches";
    }
    // The record: 24 mm = 0.944... inch, 20.32 cm = 8 inches.
    std::string rec = dir.read("NEGS.BWN");
    ASSERT_EQ(rec.size(), 189u);
    // The three sizes are doubles lying one after another at 52, 60 and 68. The conversion rounds,
    // hence a tolerance instead of equality.
    EXPECT_NEAR(fix::get_f64(rec, 52), 24.0 / 25.4, 1e-12);
    EXPECT_NEAR(fix::get_f64(rec, 60), 8.0, 1e-12);
    EXPECT_NEAR(fix::get_f64(rec, 68), 8.0 / (24.0 / 25.4), 1e-9);
    // The report says the unit.
    EXPECT_NE(r.r.printer.find(" Negative Size: ---------   2.40 cm\r\n"), std::string::npos) << r.r.printer;
    EXPECT_NE(r.r.printer.find(" Projection Size: -------  20.32 cm\r\n"), std::string::npos);
    // The size dialog opens with the centimetres, its help is the centimetre one.
    EXPECT_TRUE(form::on_screen(r.screen(2), "02.40")) << r.screen(2).dump();
    EXPECT_TRUE(form::on_screen(r.screen(3), "IN CENTIMETRES")) << r.screen(3).dump();
}

TEST(ModuleUnits, InchesUnlessCentimetresAreAskedFor) {
    // The cast gives the null the same type as the strings; a bare nullptr in the list would leave
    // its element type undecided.
    for (const char* v : {static_cast<const char*>(nullptr), "in", "", "mm"}) {
        SCOPED_TRACE(v ? v : "(unset)");
        Units u(v);
        TempDir dir;
        dir.copy_data("grayexp.hlp");
        harness::Run r = harness::run(grayexp::main, sizes_saved_and_read().s, dir.path);
        ASSERT_EQ(r.signal, 0);
        const harness::Screen sc = r.screen(1);
        EXPECT_EQ(form::value(sc, 10, 14), "2.40   inches ") << sc.dump();
        std::string rec = dir.read("NEGS.BWN");
        ASSERT_EQ(rec.size(), 189u);
        // The same digits now mean inches and go through no conversion, so the stored double must
        // match exactly.
        EXPECT_EQ(fix::get_f64(rec, 52), 2.40);
        // The line break directly after the number shows that no unit is printed.
        EXPECT_NE(r.r.printer.find(" Negative Size: ---------   2.40\r\n"), std::string::npos);
        EXPECT_TRUE(form::on_screen(r.screen(3), "NEGATIVE SIZE")) << r.screen(3).dump();
        EXPECT_FALSE(form::on_screen(r.screen(3), "IN CENTIMETRES"));
    }
}
