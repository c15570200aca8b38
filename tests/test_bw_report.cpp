// The black-and-white printed report, byte for byte, its printer test, and
// the blank screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "harness.h"
#include "record_fixtures.h"

using harness::cp437;
using harness::Script;
using harness::TempDir;

namespace {

harness::Run gray(const Script& s, const TempDir& dir, script::Options opt = {}) {
    return harness::run(grayexp::main, s, dir.path, opt);
}

const char* const NAMES[8] = {"   1.4", "   2.8", "   4.0", "   5.6", "   8.0", "  11.0", "  16.0", "  22.0"};

// The exposure-times box as the report must print it, with the times the
// exposure-times window shows (six blanks there: no usable time).
std::string times_box(const harness::Screen& sc) {
    std::string out = cp437("    ┌ Exposure Times ┐\r\n");
    for (int r = 0; r < 8; ++r) {
        std::string shown = sc.text(70, 2 + r, 6);
        if (shown == "      ")
            out += cp437("    │") + NAMES[r] + cp437(" -        │\r\n");
        else
            out += cp437("    │") + NAMES[r] + " - " + shown + cp437(" │\r\n");
    }
    return out + cp437("    └────────────────┘");
}

std::string head(const std::string& date, const std::string& id, const std::string& time,
                 const std::string& opening, const std::string& ns, const std::string& ps,
                 const std::string& mag) {
    return "\r\n\n" + std::string(31, ' ') + "TORVELA\r\n" + std::string(25, ' ') +
           "BLACK & WHITE PRINTING MODULE\r\n" + "\r\n\n\n" + " Date: ------------------ " + date + "\r\n\n" +
           " Negative I.D.: --------- " + id + "\r\n\n" + " Exposure Time: --------- " + time + "\r\n\n" +
           " Lens Opening:  --------- " + opening + "\r\n\n" + " Negative Size: --------- " + ns + "\r\n\n" +
           " Projection Size: ------- " + ps + "\r\n\n" + " Magnification Factor: -- " + mag + "\r\n\n";
}

TEST(Report, RightAfterStartUp) {
    TempDir dir;
    script::Options opt;
    opt.year = 1993, opt.month = 4, opt.day = 8;
    harness::Run run = gray(Script().snap().key(F3).snap(), dir, opt);
    ASSERT_EQ(run.signal, 0);
    std::string rows;
    for (int r = 0; r < 8; ++r) rows += cp437("    │") + NAMES[r] + cp437(" -        │\r\n");
    const std::string expected = head("08 APR 1993", "", "  0.00", "f 1.4", "  0.00", "  0.00", "  0.00") +
                                 // an empty paper text has no pair of blanks: a line of its own
                                 " Paper Selection: -------\r\n \r\n\n" + " Contrast Selection: ---- \r\n\n" +
                                 " File Name: ------------- .BWN\r\n\n\n\n" +
                                 cp437("    ┌ Exposure Times ┐\r\n") + rows +
                                 cp437("    └────────────────┘") + "\x0C\n";
    EXPECT_EQ(run.r.printer, expected);
    // printing changes nothing on the screen
    EXPECT_EQ(std::memcmp(run.screen(0).s.cells, run.screen(1).s.cells, sizeof run.screen(0).s.cells), 0);
    EXPECT_TRUE(run.r.ran_out);
}

struct PaperCase {
    const char* what;
    std::string paper;
    bool own_line;
};
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.what; }

class FilledReport : public ::testing::TestWithParam<PaperCase> {};

TEST_P(FilledReport, WholeStreamForARecordReadFromAFile) {
    const PaperCase& c = GetParam();
    TempDir data, work;
    fix::Bw r;
    r.id = "ROLL 7";
    r.date = "08 APR 1993";
    r.time = 125;
    r.fs = 3;
    r.ns = 1.5;
    r.ps = 12;
    r.mag = 8;
    r.paper = c.paper;
    r.contrast = "GRADE 2";
    r.speed = 200;
    data.write("NEGS.BWN", fix::bwn(r));
    const std::string path = fix::dos_dir(data.path);
    Script s;
    fix::read_keys(s, path, "NEGS", "ROLL 7").snap().key(F3);
    harness::Run run = gray(s, work);
    ASSERT_EQ(run.signal, 0);
    harness::Screen sc = run.screen(0);
    ASSERT_EQ(sc.text(28, 7, 6), "125.00") << sc.dump();

    const std::string expected =
        head("08 APR 1993", "ROLL 7", "125.00", "f 5.6", "  1.50", " 12.00", "  8.00") +
        " Paper Selection: -------" + (c.own_line ? "\r\n" : "") + " " + c.paper + "\r\n\n" +
        " Contrast Selection: ---- GRADE 2\r\n\n" + " File Name: ------------- " + path +
        "\\NEGS.BWN\r\n\n\n\n" + times_box(sc) + "\x0C\n";
    EXPECT_EQ(run.r.printer, expected) << c.what;
    // the test time itself stands in the f5.6 row
    EXPECT_NE(run.r.printer.find(cp437("    │   5.6 - 125.00 │\r\n")), std::string::npos) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Papers, FilledReport,
    ::testing::Values(PaperCase{"pair of blanks at 50", std::string(50, 'A') + "  (SPEED 200)", false},
                      PaperCase{"pair of blanks at 51", std::string(51, 'A') + "  (SPEED 200)", true},
                      PaperCase{"no pair of blanks", "ILFORD MULTIGRADE IV RC (SPEED 200)", true},
                      PaperCase{"early pair, bracket printed whole", "AGFA  BROVIRA (SPEED 250)", false}));

// ---- the printer test ----------------------------------------------------

TEST(PrinterTest, ErrorTwoUntilThePrinterIsReady) {
    for (int status : {0x10, 0x80, 0x98, 0xD0}) {
        TempDir dir;
        script::Options opt;
        opt.printer_status = status;
        Script s;
        s.key(F3).snap().key(ENTER).snap().printer(0x90).key(ENTER).snap();
        harness::Run run = gray(s, dir, opt);
        ASSERT_EQ(run.snaps(), 4u) << status;
        for (int k = 0; k < 2; ++k)
            EXPECT_NE(fix::error_line(run.screen(k)).find("Printer Not Ready. [ENTER] to Try Again."),
                      std::string::npos)
                << status << " " << k << "\n"
                << run.screen(k).dump();
        EXPECT_FALSE(fix::shows(run.screen(2), "ERROR CONDITION")) << status;
        // one whole report, sent only once the printer was ready
        EXPECT_EQ(run.r.printer.rfind("\r\n\n", 0), 0u) << status;
        EXPECT_EQ(run.r.printer.find("TORVELA"), run.r.printer.rfind("TORVELA")) << status;
        EXPECT_EQ(run.r.printer.substr(run.r.printer.size() - 2), "\x0C\n") << status;
    }
}

TEST(PrinterTest, NothingIsSentWhileThePrinterStaysNotReady) {
    TempDir dir;
    script::Options opt;
    opt.printer_status = 0x10;
    harness::Run run = gray(Script().key(F3).key(ENTER).key(ENTER).key(ESC).key('x').snap(), dir, opt);
    EXPECT_EQ(run.r.printer, "");
    EXPECT_TRUE(run.r.ran_out);
    EXPECT_NE(fix::error_line(run.screen(0)).find("Printer Not Ready."), std::string::npos);
}

// F2 in the error-2 window gives up the report: back on the main screen as it
// was, the record kept (a later F3 prints it), nothing sent, the module still
// running; other keys keep the loop (above).
TEST(PrinterTest, F2GivesUpTheReportAndKeepsTheRecord) {
    TempDir dir;
    fix::Bw r;
    r.id = "ROLL 7";
    r.time = 25;
    r.fs = 2;
    r.paper = "KODAK POLYMAX (SPEED 100)";
    dir.write("NEGS.BWN", fix::bwn(r));
    script::Options opt;
    opt.printer_status = 0x10;
    Script s;
    fix::read_keys(s, "", "NEGS", "ROLL 7").snap().key(F3).snap().key(F2).snap();
    s.printer(0x90).key(F3).snap();
    harness::Run run = gray(s, dir, opt);
    ASSERT_EQ(run.signal, 0);
    ASSERT_EQ(run.snaps(), 5u);
    EXPECT_NE(fix::error_line(run.screen(1)).find("Printer Not Ready. [ENTER] to Try Again."),
              std::string::npos)
        << run.screen(1).dump();
    EXPECT_EQ(std::memcmp(run.screen(0).s.cells, run.screen(2).s.cells, sizeof run.screen(0).s.cells), 0)
        << run.screen(2).dump();
    EXPECT_NE(run.r.printer.find(" Negative I.D.: --------- ROLL 7\r\n"), std::string::npos);
    EXPECT_NE(run.r.printer.find(" Exposure Time: ---------  25.00\r\n"), std::string::npos);
    EXPECT_EQ(run.r.printer.find("TORVELA"), run.r.printer.rfind("TORVELA"));  // the later F3 only
    EXPECT_TRUE(run.r.ran_out);
    EXPECT_EQ(run.r.next_program, "");
}

// ---- the blank screen ----------------------------------------------------

TEST(BlankScreen, AnyKeyBringsBackTheScreenCellForCell) {
    TempDir dir;
    fix::Bw r;
    r.id = "A1";
    r.time = 20;
    r.fs = 2;
    r.paper = "KODAK POLYMAX (SPEED 100)";
    dir.write("NEGS.BWN", fix::bwn(r));
    Script filled;
    fix::read_keys(filled, "", "NEGS", "A1");
    Script down = Script().key(DOWN).key(DOWN);  // the marker moved
    for (Script s : {Script(), filled, down}) {
        s.snap().key(F4).snap().key('x').snap();
        harness::Run run = gray(s, dir);
        ASSERT_EQ(run.snaps(), 4u);
        harness::Screen before = run.screen(0), blank = run.screen(1), after = run.screen(2);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                ASSERT_TRUE(blank.ch(x, y) == ' ' || blank.ch(x, y) == 0) << x << "," << y << "\n"
                                                                          << blank.dump();
                ASSERT_EQ(before.s.cells[y * 80 + x], after.s.cells[y * 80 + x]) << x << "," << y;
            }
        EXPECT_TRUE(run.r.ran_out);
    }
}

TEST(BlankScreen, LeavesTheModuleRunningAndTheRecordAsItWas) {
    TempDir dir;
    // F2 while blank is the one discarded key; the next F2 ends the module
    harness::Run once = gray(Script().key(F4).key(F2).snap(), dir);
    EXPECT_TRUE(once.r.ran_out);
    EXPECT_TRUE(fix::shows(once.screen(0), " BLACK AND WHITE PRINTING MODULE "));
    harness::Run twice = gray(Script().key(F4).key(F2).key(F2), dir);
    EXPECT_FALSE(twice.r.ran_out);
}

}  // namespace
