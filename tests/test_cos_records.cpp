// .COS record files: 76 bytes of the slide record and 24 of its filter pack,
// read back into the main and filter-pack windows, appended and replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "form_script.h"
#include "harness.h"
#include "record_fixtures.h"
#include "slidexp/slidexp.h"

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

// A record read over a longer one leaves none of the old digits behind.
TEST(CosRead, ShorterNumbersWipeTheLongerOnesBefore) {
    TempDir dir;
    fix::Cs big = rec("BIG", 123.45);
    big.ns = 100;
    big.ps = 800;
    big.mag = 53.33;
    fix::Cs small = rec("S1", 10);
    small.ns = 1.5;
    small.ps = 8;
    small.mag = 5.33;
    dir.write("SLIDES.COS", fix::cos(big) + fix::cos(small));
    Script s;
    fix::read_keys(s, "", "SLIDES", "BIG").snap();
    fix::read_keys(s, "", "SLIDES", "S1").snap();
    harness::Run run = slide(s, dir);
    ASSERT_EQ(run.signal, 0);
    harness::Screen before = run.screen(0), sc = run.screen(1);
    ASSERT_EQ(value(before, 6, 7), "123.45 ") << before.dump();
    EXPECT_EQ(value(sc, 6, 7), "10.00  ") << sc.dump();
    EXPECT_EQ(value(sc, 10, 7), "1.50   ");
    EXPECT_EQ(value(sc, 12, 7), "8.00   ");
    EXPECT_EQ(value(sc, 14, 7), "5.33   ");
}

struct ReadCase {
    const char* what;
    std::string file;
    const char* id;
    const char* error;  // null: found, the time shown is 10.00
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class CosReadErrors : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CosReadErrors, SearchSkipsSeventyBytesAfterEachIdentifier) {
    const ReadCase& c = GetParam();
    TempDir dir;
    if (c.file != "-") dir.write("SLIDES.COS", c.file);
    Script s;
    fix::read_keys(s, "", "SLIDES", c.id).snap();
    harness::Run run = slide(s, dir);
    ASSERT_EQ(run.signal, 0) << c.what;
    harness::Screen sc = run.screen(0);
    if (c.error) {
        EXPECT_NE(fix::error_line(sc).find(c.error), std::string::npos) << c.what << "\n" << sc.dump();
        EXPECT_EQ(pack_value(sc, 12, 0), "  ") << c.what;  // only the label leader
    } else {
        EXPECT_EQ(value(sc, 6, 5), "10.00") << c.what << "\n" << sc.dump();
    }
}

const std::string X1 = fix::cos(rec("X1", 10)), Y2 = fix::cos(rec("Y2", 20)), X1b = fix::cos(rec("X1", 30));

INSTANTIATE_TEST_SUITE_P(
    Cases, CosReadErrors,
    ::testing::Values(ReadCase{"empty file", "", "X1", "Can Not Find Requested Record."},
                      ReadCase{"no such file", "-", "X1", "Can Not Open or Create Data File."},
                      ReadCase{"first of X1 Y2 X1", X1 + Y2 + X1b, "X1", nullptr},
                      ReadCase{"case differs", X1 + Y2, "x1", "Can Not Find Requested Record."},
                      ReadCase{"prefix", X1 + Y2, "X", "Can Not Find Requested Record."},
                      // a .BWN-sized stride would land in the middle of the second record
                      ReadCase{"second of three", Y2 + X1 + X1b, "X1", nullptr},
                      ReadCase{"matching record cut short", Y2 + X1.substr(0, 80), "X1",
                               "Can Not Find Requested Record."}));

TEST(CosSave, NewFileIsOneHundredBytesWithThePackInMemberOrder) {
    TempDir dir;
    dir.write("SLIDES.COS", fix::cos(rec(std::string("S1\0junk", 7), 10, magenta30_yellow20())));
    harness::Run run = slide(read_then_save("S1").snap(), dir);
    ASSERT_EQ(run.signal, 0);
    const std::string out = dir.read("OUT.COS");
    ASSERT_EQ(out.size(), size_t(REC)) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, 30), fix::text("S1", 30));
    EXPECT_EQ(out.substr(30, 12), fix::text("08 APR 1993", 12));
    EXPECT_EQ(fix::get_f64(out, 42), 10.0);
    EXPECT_EQ(fix::get_i16(out, 50), 2);
    EXPECT_EQ(fix::get_f64(out, 52), 1.0);
    EXPECT_EQ(fix::get_f64(out, 60), 10.0);
    EXPECT_EQ(fix::get_f64(out, 68), 10.0);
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

TEST(CosDialogs, KeyBoxesThreeToSixAreHiddenWhileADialogIsOpen) {
    TempDir dir;
    dir.write("SLIDES.COS", X1);
    Script s;
    s.key(F5).snap().key(F2).snap();
    fix::read_keys(s, "", "SLIDES", "X1").key(F6).snap().key(F2).snap();
    harness::Run run = slide(s, dir);
    ASSERT_EQ(run.snaps(), 5u);
    for (int k : {0, 2}) {
        const harness::Screen sc = run.screen(k);
        EXPECT_TRUE(fix::shows(sc, " File Name Entry ")) << sc.dump();
        EXPECT_NE(sc.row(22).find(" F2 "), std::string::npos) << sc.dump();
        for (const char* key : {" F3 ", " F4 ", " F5 ", " F6 "})
            EXPECT_EQ(sc.row(22).find(key), std::string::npos) << key;
    }
    for (int k : {1, 3}) {
        const harness::Screen sc = run.screen(k);
        // back in their places, F5 and F6 at columns 49 and 60
        EXPECT_EQ(sc.text(52, 22, 4), " F5 ") << sc.dump();
        EXPECT_EQ(sc.text(63, 22, 4), " F6 ");
        EXPECT_NE(sc.row(22).find(" F3 "), std::string::npos);
    }
}

TEST(CosSave, SecondIdentifierAppendsAndADuplicateReplacesExactlyOneHundredBytes) {
    TempDir dir;
    fix::Pack p;
    p.blu = 40;
    const std::string newer = fix::cos(rec("Y2", 44, p));
    dir.write("SLIDES.COS", newer + fix::cos(rec("Z3", 15)));
    const std::string old = X1 + Y2 + X1b;
    dir.write("OUT.COS", old);

    Script s = read_then_save("Y2");
    s.key(ENTER);  // replace
    fix::read_keys(s, "", "SLIDES", "Z3");
    fix::save_keys(s, "", "OUT");
    harness::Run run = slide(s, dir);
    ASSERT_EQ(run.signal, 0);
    const std::string out = dir.read("OUT.COS");
    ASSERT_EQ(out.size(), old.size() + REC) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, REC), X1);
    EXPECT_EQ(out.substr(REC, REC), newer);
    EXPECT_EQ(out.substr(std::size_t{2} * REC, REC), X1b);
    EXPECT_EQ(out.substr(std::size_t{3} * REC), fix::cos(rec("Z3", 15)));
}

TEST(CosSave, DeclinedDuplicateLeavesTheFileUnchanged) {
    TempDir dir;
    dir.write("SLIDES.COS", fix::cos(rec("X1", 44)));
    const std::string old = X1 + Y2;
    dir.write("OUT.COS", old);
    for (std::vector<int> keys :
         {std::vector<int>{DOWN, ENTER}, std::vector<int>{ESC}, std::vector<int>{F2}}) {
        Script s = read_then_save("X1");
        for (int k : keys) s.key(k);
        s.snap();
        harness::Run run = slide(s, dir);
        EXPECT_EQ(dir.read("OUT.COS"), old);
        EXPECT_TRUE(run.r.ran_out);
    }
}

TEST(CosSave, MissingTimeOrIdentifierIsErrorThree) {
    TempDir dir;
    harness::Run run = slide(Script().key(F6).snap(), dir);
    EXPECT_NE(fix::error_line(run.screen(0)).find("Exposure Time or Negative I.D. Missing."),
              std::string::npos)
        << run.screen(0).dump();
}

TEST(CosSave, UnwritableFileIsErrorFourAndStaysUnchanged) {
    TempDir dir;
    dir.write("SLIDES.COS", fix::cos(rec("X1", 10)));
    std::filesystem::create_directory(dir.file("OUT.COS"));
    harness::Run run = slide(read_then_save("X1").snap(), dir);
    EXPECT_NE(fix::error_line(run.screen(0)).find("Can Not Open or Create Data File."), std::string::npos)
        << run.screen(0).dump();
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("OUT.COS")));
}

TEST(CosDialogs, F2InEitherDialogChangesNothing) {
    TempDir dir;
    dir.write("SLIDES.COS", X1);
    std::vector<Script> scripts;
    scripts.push_back(Script().snap().key(F5).key(ENTER).keys("SLIDES").key(F2).snap());
    {
        Script s;
        fix::read_keys(s, "", "SLIDES", "X1").snap().key(F6).key(ENTER).keys("OUT").key(F2).snap();
        scripts.push_back(s);
    }
    for (const Script& s : scripts) {
        harness::Run run = slide(s, dir);
        ASSERT_EQ(run.snaps(), 3u);
        EXPECT_EQ(std::memcmp(run.screen(0).s.cells, run.screen(1).s.cells, sizeof run.screen(0).s.cells), 0)
            << run.screen(0).dump() << run.screen(1).dump();
        EXPECT_TRUE(run.r.ran_out);
    }
    EXPECT_FALSE(dir.exists("OUT.COS"));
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

}  // namespace
