// .BWN record files: the search and the append on the stream itself, the
// paper and grade bytes of GRAYEXP's record as it is read and saved, and
// records written by something else. What the file dialogs do in every
// module stands in the module tests of the records.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "grayexp/grayexp.h"
#include "records/recfile.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using Run = harness::Run;
using harness::Script;
using harness::TempDir;

namespace {

constexpr int REC = 189;

// A value on the main screen: column 27 of a form row, inside the frame.
std::string value(const harness::Screen& sc, int row, int n) { return sc.text(28, row + 1, n); }

harness::Run gray(const Script& s, const TempDir& dir) { return harness::run(grayexp::main, s, dir.path); }

fix::Bw rec(const std::string& id, double time, int fs = 3) { return fix::bw_print(id, time, fs); }

// ---- the search, on the stream itself ----------------------------------

struct FindCase {
    const char* what;
    std::string file;
    const char* id;
    long pos;
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.what; }

class FindRecord : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindRecord, FirstExactMatchOnTheRecordGrid) {
    const FindCase& c = GetParam();
    TempDir dir;
    dir.write("f.bwn", c.file);
    FILE* fp = std::fopen(dir.file("f.bwn").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(find_record(fp, c.id, REC), c.pos) << c.what;
    if (c.pos >= 0) {
        EXPECT_EQ(std::ftell(fp), c.pos) << c.what;
    }
    EXPECT_EQ(std::fclose(fp), 0);
}

const std::string A1 = fix::bwn(rec("A1", 10)), B2 = fix::bwn(rec("B2", 20)), A1b = fix::bwn(rec("A1", 30));

INSTANTIATE_TEST_SUITE_P(
    Cases, FindRecord,
    ::testing::Values(FindCase{"empty file", "", "A1", -1},
                      FindCase{"first of two equal identifiers", A1 + B2 + A1b, "A1", 0},
                      FindCase{"second record", A1 + B2 + A1b, "B2", REC},
                      FindCase{"case differs", A1 + B2, "a1", -1},
                      FindCase{"prefix of a stored identifier", A1 + B2, "A", -1},
                      FindCase{"stored identifier is a prefix", A1 + B2, "A12", -1},
                      // first and last characters and length agree, the middle differs
                      FindCase{"differs only inside", fix::bwn(rec("ROXL 7", 1)) + fix::bwn(rec("ROLL 7", 2)),
                               "ROLL 7", REC},
                      // bytes behind the NUL carry no meaning
                      FindCase{"junk behind the NUL", fix::bwn(rec(std::string("A1\0XYZ", 6), 10)), "A1", 0},
                      // a trailing piece shorter than an identifier ends the search
                      FindCase{"trailing piece of 29 bytes", A1 + B2.substr(0, 29), "B2", -1},
                      FindCase{"trailing piece of 30 bytes", A1 + B2.substr(0, 30), "B2", REC},
                      // an identifier field without any NUL never equals a short one
                      FindCase{"identifier without NUL", std::string(30, 'X') + A1.substr(30), "XXXXXXXXXX",
                               -1}));

// ---- appends that fail leave the file as it was -------------------------

TEST(AppendRecord, FailedWriteCutsTheFileBackToItsOldLength) {
    TempDir dir;
    const std::string old = A1 + B2;
    dir.write("f.bwn", old);
    FILE* fp = std::fopen(dir.file("f.bwn").c_str(), "r+b");
    ASSERT_NE(fp, nullptr);

    // A file size limit just past the old end stands in for a full disk.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = old.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    unsigned char r[REC];
    std::memcpy(r, A1b.data(), REC);
    bool ok = append_record(fp, r, REC);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_NE(signal(SIGXFSZ, old_handler), SIG_ERR);
    EXPECT_EQ(std::fclose(fp), 0);

    EXPECT_FALSE(ok);
    EXPECT_EQ(dir.read("f.bwn"), old);
}

TEST(AppendRecord, TrailingPieceIsPaddedToAWholeRecord) {
    TempDir dir;
    const std::string old = A1 + B2.substr(0, 50);
    dir.write("f.bwn", old);
    FILE* fp = std::fopen(dir.file("f.bwn").c_str(), "r+b");
    ASSERT_NE(fp, nullptr);
    unsigned char r[REC];
    std::memcpy(r, A1b.data(), REC);
    EXPECT_TRUE(append_record(fp, r, REC));
    EXPECT_EQ(std::fclose(fp), 0);
    std::string now = dir.read("f.bwn");
    ASSERT_EQ(now.size(), 3u * REC);
    EXPECT_EQ(now.substr(0, old.size()), old);
    EXPECT_EQ(now.substr(old.size(), std::size_t{2} * REC - old.size()),
              std::string(std::size_t{2} * REC - old.size(), '\0'));
    EXPECT_EQ(now.substr(std::size_t{2} * REC), A1b);
}

// ---- reading through the dialog ------------------------------------------

TEST(ReadDialog, ShowsEveryValueOfTheFoundRecord) {
    TempDir dir;
    fix::Bw r = rec("ROLL 12/7", 12.5, 3);
    r.paper = "AGFA BROVIRA (SPEED 250)";
    dir.write("NEGS.BWN", fix::bwn(r));
    Script s;
    fix::read_keys(s, "", "NEGS", "ROLL 12/7").snap();
    harness::Run run = gray(s, dir);
    harness::Screen sc = run.screen(0);
    EXPECT_EQ(value(sc, 2, 13), "08 APR 1993  ") << sc.dump();
    EXPECT_EQ(value(sc, 4, 20), "ROLL 12/7           ");
    EXPECT_EQ(value(sc, 6, 6), "12.50 ");
    EXPECT_EQ(value(sc, 8, 6), "f 5.6 ");
    EXPECT_EQ(value(sc, 10, 5), "1.50 ");
    EXPECT_EQ(value(sc, 12, 5), "8.00 ");
    EXPECT_EQ(value(sc, 14, 5), "5.33 ");
    // the paper line stops before its bracket
    EXPECT_EQ(value(sc, 16, 14), "AGFA BROVIRA  ");
    EXPECT_EQ(value(sc, 18, 8), "GRADE 2 ");
    // and the exposure-times window was recomputed: f5.6 holds the test time
    EXPECT_EQ(sc.text(70, 2 + 3, 6), " 12.50");
}

// ---- saving ---------------------------------------------------------------

// Reads identifier id of NEGS.BWN into the working record, then saves it
// into OUT.BWN.
Script read_then_save(const std::string& id) {
    Script s;
    fix::read_keys(s, "", "NEGS", id);
    fix::save_keys(s, "", "OUT");
    return s;
}

TEST(Save, NewFileHoldsThePaperGradeAndSpeedFieldByField) {
    TempDir dir;
    fix::Bw r = rec(std::string("A1\0junk", 7), 125, 6);
    r.date = std::string("08 APR 1993", 11);
    r.paper = std::string("KODAK POLYMAX\0trailing bytes", 28);
    r.contrast = std::string("GRADE 3\0xx", 10);
    r.speed = -2;  // kept as the 16-bit value it is
    dir.write("NEGS.BWN", fix::bwn(r));
    harness::Run run = gray(read_then_save("A1").snap(), dir);
    ASSERT_EQ(run.signal, 0);
    const std::string out = dir.read("OUT.BWN");
    ASSERT_EQ(out.size(), size_t(REC)) << run.final_screen().dump();
    // the common fields, saved the same way by every module, stand in the module tests
    EXPECT_EQ(out.substr(0, 30), fix::text("A1", 30));  // zeros behind the NUL
    EXPECT_EQ(out.substr(76, 71), fix::text("KODAK POLYMAX", 71));
    EXPECT_EQ(out.substr(147, 40), fix::text("GRADE 3", 40));
    EXPECT_EQ(fix::get_i16(out, 187), -2);
}

TEST(Save, RecordEnteredThroughTheDialogsKeepsTodaysDate) {
    TempDir dir;
    form::Form f;
    f.open(form::ID).keys("N 1/a").key(ENTER);
    f.time("01250").fstop(0, 3);
    fix::save_keys(f.s, "", "OUT");
    f.snap();
    harness::Run run = gray(f.s, dir);
    const std::string out = dir.read("OUT.BWN");
    ASSERT_EQ(out.size(), size_t(REC)) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, 30), fix::text("N 1/a", 30));
    EXPECT_EQ(out.substr(30, 12), fix::text("22 DEC 2026", 12));
    EXPECT_EQ(fix::get_f64(out, 42), 12.5);
    EXPECT_EQ(fix::get_i16(out, 50), 3);
    EXPECT_EQ(out.substr(52, 24), std::string(24, '\0'));    // sizes and magnification not entered
    EXPECT_EQ(out.substr(76), std::string(REC - 76, '\0'));  // no paper, no grade, speed 0
}

// ---- records written by something else -------------------------------------

TEST(ForeignRecords, GarbageFieldsAreShownAndUsedWithoutOverrun) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::string g = fix::text("G1", 30) + std::string(12, 'D') + fix::f64(nan) + fix::i16(300) +
                    fix::f64(inf) + fix::f64(-inf) + fix::f64(nan) + std::string(71, 'P') +
                    std::string(40, 'C') + fix::i16(-7);
    ASSERT_EQ(g.size(), size_t(REC));
    struct Case {
        int fs;
        const char* shown;
    } cases[] = {{300, "f 1.4"}, {-1, "f 1.4"}, {8, "f 1.4"}, {7, "f 22."}};
    for (const Case& c : cases) {
        std::string rec_bytes = g.substr(0, 50) + fix::i16(c.fs) + g.substr(52);
        TempDir dir;
        dir.write("NEGS.BWN", rec_bytes);
        Script s;
        fix::read_keys(s, "", "NEGS", "G1").snap().key(F3);
        harness::Run run = gray(s, dir);
        ASSERT_EQ(run.signal, 0) << c.fs;
        harness::Screen sc = run.screen(0);
        // texts without a NUL keep their whole field: date 12, grade 40, paper 71
        EXPECT_EQ(value(sc, 2, 13), std::string(12, 'D') + " ") << sc.dump();
        EXPECT_EQ(value(sc, 6, 5), "0.00 ") << c.fs;
        EXPECT_EQ(value(sc, 8, 5), c.shown) << c.fs;
        EXPECT_EQ(value(sc, 10, 5), "0.00 ") << c.fs;
        EXPECT_EQ(value(sc, 14, 5), "0.00 ") << c.fs;
        // the paper line is cut at the window's right edge
        EXPECT_EQ(value(sc, 16, 51), std::string(51, 'P')) << c.fs;
        EXPECT_EQ(value(sc, 18, 40), std::string(40, 'C')) << c.fs;
        // every exposure time is blank
        for (int r = 0; r < 8; ++r) EXPECT_EQ(sc.text(70, 2 + r, 6), std::string(6, ' ')) << r;
        // the report prints the texts bounded and the numbers as 0
        EXPECT_NE(run.r.printer.find(" Exposure Time: ---------   0.00\r\n"), std::string::npos);
        EXPECT_NE(run.r.printer.find(" " + std::string(71, 'P') + "\r\n"), std::string::npos);
        EXPECT_NE(run.r.printer.find(" Contrast Selection: ---- " + std::string(40, 'C') + "\r\n"),
                  std::string::npos);
    }
}

// A record of another program whose texts fill their fields without a NUL
// is taken whole: picked from the list and saved again, every byte is kept.
TEST(ForeignRecords, TextsWithoutANulKeepTheirWholeField) {
    fix::Bw r = rec("X", 10);
    r.id = std::string(29, 'I') + "J";
    r.date = std::string(11, 'D') + "E";
    r.paper = std::string(70, 'P') + "Q";
    r.contrast = std::string(39, 'C') + "K";
    const std::string bytes = fix::bwn(r);
    ASSERT_EQ(bytes.size(), size_t(REC));
    TempDir dir;
    dir.write("NEGS.BWN", bytes);
    Script s;
    s.key(F5).key(ENTER).keys("NEGS").key(ENTER).key(F3).key(ENTER).snap();
    fix::save_keys(s, "", "OUT");
    s.key(F3);
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0);
    EXPECT_EQ(dir.read("OUT.BWN"), bytes) << run.screen(0).dump();
    const std::string& p = run.r.printer;
    EXPECT_NE(p.find(" Negative I.D.: --------- " + r.id + "\r\n"), std::string::npos) << p;
    EXPECT_NE(p.find(" " + r.paper + "\r\n"), std::string::npos);
    EXPECT_NE(p.find(" Contrast Selection: ---- " + r.contrast + "\r\n"), std::string::npos);
    // On the screen each field shows what it held before: the identifier its 29 places.
    EXPECT_EQ(value(run.screen(0), 4, 30), std::string(29, 'I') + " ") << run.screen(0).dump();
    EXPECT_EQ(value(run.screen(0), 2, 12), r.date);
}

TEST(ForeignRecords, LineFeedsInTextsStayOnTheirRow) {
    TempDir dir;
    fix::Bw r = rec("L1", 10);
    r.date = "08\nAPR 1993";
    r.paper = "AB\nCD (SPEED 100)";
    r.contrast = "X\n\nY";
    dir.write("NEGS.BWN", fix::bwn(r));
    Script s;
    s.snap();
    fix::read_keys(s, "", "NEGS", "L1").snap();
    harness::Run run = gray(s, dir);
    harness::Screen before = run.screen(0), sc = run.screen(1);
    EXPECT_EQ(value(sc, 2, 11), "08 APR 1993") << sc.dump();
    EXPECT_EQ(value(sc, 16, 6), "AB CD ");
    EXPECT_EQ(value(sc, 18, 5), "X  Y ");
    // nothing moved: the labels and the selection box are where they were
    for (int y : {1, 3, 5, 17, 18, 19, 20, 21})
        EXPECT_EQ(sc.text(0, y, 27), before.text(0, y, 27)) << "row " << y << "\n" << sc.dump();
}

}  // namespace
