// .COS record files past what every module's records do: the 24 bytes of
// the filter pack after the 76 of the slide record, read back into the
// filter-pack window and saved in member order.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "slidexp/slidexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using harness::Script;
using harness::TempDir;

namespace {

constexpr int REC = 100;

std::string value(const harness::Screen& sc, int row, int n) { return sc.text(28, row + 1, n); }
// A value of the filter-pack window (column, row inside its frame).
std::string pack_value(const harness::Screen& sc, int col, int row) { return sc.text(38 + col, 15 + row, 2); }

harness::Run slide(const Script& s, const TempDir& dir) { return harness::run(slidexp::main, s, dir.path); }

fix::Cs rec(const std::string& id, double time, fix::Pack pack = {}) {
    fix::Cs r;
    r.id = id;
    r.time = time;
    r.fs = 2;
    r.ns = 1;
    r.ps = 10;
    r.mag = 10;
    r.date = "08 APR 1993";
    r.pack = pack;
    return r;
}

fix::Pack magenta30_yellow20() {
    fix::Pack p;
    p.mag = 30;
    p.yel = 20;
    return p;
}

Script read_then_save(const std::string& id) {
    Script s;
    fix::read_keys(s, "", "SLIDES", id);
    fix::save_keys(s, "", "OUT");
    return s;
}

TEST(CosRead, RecordAndFilterPackGoToTheirWindows) {
    TempDir dir;
    fix::Pack p = magenta30_yellow20();
    p.red = 5;
    p.gre = 99;
    p.blu = 7;
    p.cya = 12;
    dir.write("SLIDES.COS", fix::cos(rec("K64-3", 10)) + fix::cos(rec("S2", 12.5, p)));
    Script s;
    fix::read_keys(s, "", "SLIDES", "S2").snap();
    harness::Run run = slide(s, dir);
    ASSERT_EQ(run.signal, 0);
    harness::Screen sc = run.screen(0);
    EXPECT_EQ(value(sc, 2, 11), "08 APR 1993") << sc.dump();
    EXPECT_EQ(value(sc, 4, 3), "S2 ");
    EXPECT_EQ(value(sc, 6, 6), "12.50 ");
    EXPECT_EQ(value(sc, 8, 6), "f 4.0 ");
    EXPECT_EQ(value(sc, 10, 5), "1.00 ");
    EXPECT_EQ(value(sc, 12, 5), "10.00");
    EXPECT_EQ(value(sc, 14, 5), "10.00");
    EXPECT_EQ(pack_value(sc, 12, 0), "30");  // magenta
    EXPECT_EQ(pack_value(sc, 12, 1), "12");  // cyan
    EXPECT_EQ(pack_value(sc, 12, 2), "20");  // yellow
    EXPECT_EQ(pack_value(sc, 32, 0), " 5");  // red
    EXPECT_EQ(pack_value(sc, 32, 1), "99");  // green
    EXPECT_EQ(pack_value(sc, 32, 2), " 7");  // blue
    // the exposure times were recomputed: f4 holds the test time
    EXPECT_EQ(sc.text(70, 2 + 2, 6), " 12.50");
}

TEST(CosSave, NewFileIsOneHundredBytesWithThePackInMemberOrder) {
    TempDir dir;
    dir.write("SLIDES.COS", fix::cos(rec(std::string("S1\0junk", 7), 10, magenta30_yellow20())));
    harness::Run run = slide(read_then_save("S1").snap(), dir);
    ASSERT_EQ(run.signal, 0);
    const std::string out = dir.read("OUT.COS");
    ASSERT_EQ(out.size(), size_t(REC)) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, 30), fix::text("S1", 30));
    const float pack[6] = {20, 0, 30, 0, 0, 0};  // yellow, cyan, magenta, red, green, blue
    for (int k = 0; k < 6; ++k) EXPECT_EQ(fix::get_f32(out, 76 + 4 * k), pack[k]) << "offset " << 76 + 4 * k;
}

TEST(CosSave, PackEnteredThroughTheFilterDialogIsStoredAfterTheRecord) {
    TempDir dir;
    form::Form f;
    f.open(form::ID).keys("E6").key(ENTER);
    f.time("01000");
    f.open(form::LAST)
        .keys(
            "30"
            "00"
            "20")
        .key(ESC);  // magenta, cyan, yellow
    fix::save_keys(f.s, "", "OUT");
    f.snap();
    harness::Run run = slide(f.s, dir);
    const std::string out = dir.read("OUT.COS");
    ASSERT_EQ(out.size(), size_t(REC)) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, 30), fix::text("E6", 30));
    EXPECT_EQ(out.substr(30, 12), fix::text("22 DEC 2026", 12));
    EXPECT_EQ(fix::get_f64(out, 42), 10.0);
    const float pack[6] = {20, 0, 30, 0, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(fix::get_f32(out, 76 + 4 * k), pack[k]) << "offset " << 76 + 4 * k;
}

TEST(CosForeign, FilterValuesOutsideZeroToNinetyNineCountAsNoFilter) {
    TempDir dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fix::Pack p;
    p.mag = nan;
    p.cya = 1000;
    p.yel = -5;
    p.red = std::numeric_limits<float>::infinity();
    p.gre = 99;
    p.blu = 3e38f;
    fix::Cs r = rec("F1", 10, p);
    r.time = std::numeric_limits<double>::quiet_NaN();
    r.fs = 9;
    dir.write("SLIDES.COS", fix::cos(r));
    Script s;
    fix::read_keys(s, "", "SLIDES", "F1").snap().key(F3);
    harness::Run run = slide(s, dir);
    ASSERT_EQ(run.signal, 0);
    harness::Screen sc = run.screen(0);
    EXPECT_EQ(value(sc, 6, 5), "0.00 ") << sc.dump();
    EXPECT_EQ(value(sc, 8, 5), "f 1.4");
    EXPECT_EQ(pack_value(sc, 12, 0), " 0");
    EXPECT_EQ(pack_value(sc, 12, 1), " 0");
    EXPECT_EQ(pack_value(sc, 12, 2), " 0");
    EXPECT_EQ(pack_value(sc, 32, 0), " 0");
    EXPECT_EQ(pack_value(sc, 32, 1), "99");
    EXPECT_EQ(pack_value(sc, 32, 2), " 0");
    EXPECT_NE(run.r.printer.find(harness::cp437("    │ Magenta --  0     Red ----  0 │\r\n")),
              std::string::npos);
}

// Another program may write fractions and -0: a filter value is a whole
// number, so each is rounded as it is read (12.5 up, 99.6 to 100, which is
// past the range and so no filter), and -0 is 0, shown and saved without a sign.
TEST(CosForeign, FractionsAreRoundedAndMinusZeroIsZero) {
    TempDir dir;
    fix::Pack p;
    p.mag = 0.3f;
    p.cya = -0.0f;
    p.yel = 12.5f;
    p.red = 0.6f;
    p.gre = 98.7f;
    p.blu = 99.6f;
    dir.write("SLIDES.COS", fix::cos(rec("F1", 10, p)));
    Script s = read_then_save("F1");
    s.snap().key(F3);
    harness::Run run = slide(s, dir);
    ASSERT_EQ(run.signal, 0);
    harness::Screen sc = run.screen(0);
    EXPECT_EQ(pack_value(sc, 12, 0), " 0") << sc.dump();  // magenta 0.3
    EXPECT_EQ(pack_value(sc, 12, 1), " 0");               // cyan -0
    EXPECT_EQ(pack_value(sc, 12, 2), "13");               // yellow 12.5
    EXPECT_EQ(pack_value(sc, 32, 0), " 1");               // red 0.6
    EXPECT_EQ(pack_value(sc, 32, 1), "99");               // green 98.7
    EXPECT_EQ(pack_value(sc, 32, 2), " 0");               // blue 99.6
    EXPECT_NE(run.r.printer.find(harness::cp437("    │ Cyan -----  0     Green -- 99 │\r\n")),
              std::string::npos);
    const std::string out = dir.read("OUT.COS");
    ASSERT_EQ(out.size(), 100u);
    // yellow, cyan, magenta, red, green, blue; as bytes, so that -0 would show.
    const float want[6] = {13, 0, 0, 1, 99, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out.substr(76 + 4 * k, 4), fix::f32(want[k])) << "offset " << 76 + 4 * k;
}

}  // namespace
