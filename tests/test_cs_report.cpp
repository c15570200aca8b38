// The color slide printed report, byte for byte, and the blank screen with
// the filter-pack window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harness.h"
#include "record_fixtures.h"
#include "slidexp/slidexp.h"

using harness::cp437;
using harness::Script;
using harness::TempDir;

namespace {

harness::Run slide(const Script& s, const TempDir& dir, script::Options opt = {}) {
    return harness::run(slidexp::main, s, dir.path, opt);
}

const char* const NAMES[8] = {"   1.4", "   2.8", "   4.0", "   5.6", "   8.0", "  11.0", "  16.0", "  22.0"};

// The exposure-times rows with the times the exposure-times window shows.
std::string time_rows(const harness::Screen& sc) {
    std::string out;
    for (int r = 0; r < 8; ++r) {
        std::string shown = sc.text(70, 2 + r, 6);
        if (shown == "      ")
            out += cp437("    │") + NAMES[r] + cp437(" -        │\r\n");
        else
            out += cp437("    │") + NAMES[r] + " - " + shown + cp437(" │\r\n");
    }
    return out;
}

std::string report(const std::string& values, const std::string& file, const std::string& rows,
                   const std::string& m, const std::string& r, const std::string& c, const std::string& g,
                   const std::string& y, const std::string& b) {
    return "\r\n\n" + std::string(31, ' ') + "TORVELA\r\n" + std::string(25, ' ') +
           "COLOR SLIDE PRINTING MODULE\r\n" + "\r\n\n\n" + values + " File Name: ------------- " + file +
           ".COS\r\n\n\n\n" + cp437("    ┌ Exposure Times ┐\r\n") + rows +
           cp437("    └────────────────┘\r\n\n\n") + cp437("    ┌───── Filter Pack Values ──────┐\r\n") +
           cp437("    │ Magenta -- ") + m + "     Red ---- " + r + cp437(" │\r\n") +
           cp437("    │ Cyan ----- ") + c + "     Green -- " + g + cp437(" │\r\n") +
           cp437("    │ Yellow --- ") + y + "     Blue --- " + b + cp437(" │\r\n") +
           cp437("    └───────────────────────────────┘") + "\x0C\n";
}

std::string values(const std::string& date, const std::string& id, const std::string& time,
                   const std::string& opening, const std::string& ns, const std::string& ps,
                   const std::string& mag) {
    return " Date: ------------------ " + date + "\r\n\n" + " Negative I.D.: --------- " + id + "\r\n\n" +
           " Exposure Time: --------- " + time + "\r\n\n" + " Lens Opening:  --------- " + opening +
           "\r\n\n" + " Negative Size: --------- " + ns + "\r\n\n" + " Projection Size: ------- " + ps +
           "\r\n\n" + " Magnification Factor: -- " + mag + "\r\n\n";
}

TEST(CsReport, RightAfterStartUp) {
    TempDir dir;
    script::Options opt;
    opt.year = 2026, opt.month = 12, opt.day = 5;
    harness::Run run = slide(Script().key(F3), dir, opt);
    ASSERT_EQ(run.signal, 0);
    std::string rows;
    for (int r = 0; r < 8; ++r) rows += cp437("    │") + NAMES[r] + cp437(" -        │\r\n");
    EXPECT_EQ(run.r.printer,
              report(values("05 DEC 2026", "", "  0.00", "f 1.4", "  0.00", "  0.00", "  0.00"), "", rows,
                     " 0", " 0", " 0", " 0", " 0", " 0"));
    EXPECT_TRUE(run.r.ran_out);
}

TEST(CsReport, RecordWithMagentaThirtyAndRedFive) {
    TempDir data, work;
    fix::Cs r;
    r.id = "K64-12";
    r.date = "08 APR 1993";
    r.time = 125;
    r.fs = 4;
    r.ns = 1;
    r.ps = 10;
    r.mag = 10;
    r.pack.mag = 30;
    r.pack.red = 5;
    r.pack.yel = 10;
    data.write("SLIDES.COS", fix::cos(r));
    const std::string path = fix::dos_dir(data.path);
    Script s;
    fix::read_keys(s, path, "SLIDES", "K64-12").snap().key(F3);
    harness::Run run = slide(s, work);
    ASSERT_EQ(run.signal, 0);
    harness::Screen sc = run.screen(0);
    ASSERT_EQ(sc.text(28, 7, 6), "125.00") << sc.dump();
    EXPECT_EQ(run.r.printer,
              report(values("08 APR 1993", "K64-12", "125.00", "f 8.0", "  1.00", " 10.00", " 10.00"),
                     path + "\\SLIDES", time_rows(sc), "30", " 5", " 0", " 0", "10", " 0"));
    EXPECT_NE(run.r.printer.find(cp437("    │ Magenta -- 30     Red ----  5 │\r\n")), std::string::npos);
    EXPECT_NE(run.r.printer.find(cp437("    │   8.0 - 125.00 │\r\n")), std::string::npos);
}

TEST(CsReport, ErrorTwoUntilThePrinterIsReady) {
    TempDir dir;
    script::Options opt;
    opt.printer_status = 0x10;
    harness::Run run =
        slide(Script().key(F3).snap().key(ENTER).snap().printer(0x90).key(ENTER).snap(), dir, opt);
    ASSERT_EQ(run.snaps(), 4u);
    EXPECT_NE(fix::error_line(run.screen(0)).find("Printer Not Ready."), std::string::npos)
        << run.screen(0).dump();
    EXPECT_NE(fix::error_line(run.screen(1)).find("Printer Not Ready."), std::string::npos);
    EXPECT_FALSE(fix::shows(run.screen(2), "ERROR CONDITION"));
    EXPECT_EQ(run.r.printer.find("COLOR SLIDE PRINTING MODULE"),
              run.r.printer.rfind("COLOR SLIDE PRINTING MODULE"));
    EXPECT_EQ(run.r.printer.substr(run.r.printer.size() - 2), "\x0C\n");
}

TEST(CsReport, F2InErrorTwoGivesUpTheReportAndKeepsTheRecord) {
    TempDir dir;
    fix::Cs r;
    r.id = "S1";
    r.time = 20;
    r.pack.mag = 30;
    dir.write("SLIDES.COS", fix::cos(r));
    script::Options opt;
    opt.printer_status = 0x10;
    Script s;
    fix::read_keys(s, "", "SLIDES", "S1").snap().key(F3).snap().key(F2).snap();
    s.printer(0x90).key(F3).snap();
    harness::Run run = slide(s, dir, opt);
    ASSERT_EQ(run.signal, 0);
    ASSERT_EQ(run.snaps(), 5u);
    EXPECT_NE(fix::error_line(run.screen(1)).find("Printer Not Ready."), std::string::npos)
        << run.screen(1).dump();
    EXPECT_EQ(std::memcmp(run.screen(0).s.cells, run.screen(2).s.cells, sizeof run.screen(0).s.cells), 0)
        << run.screen(2).dump();
    EXPECT_NE(run.r.printer.find(" Negative I.D.: --------- S1\r\n"), std::string::npos);
    EXPECT_NE(run.r.printer.find(cp437("    │ Magenta -- 30     Red ----  0 │\r\n")), std::string::npos);
    EXPECT_EQ(run.r.printer.find("TORVELA"), run.r.printer.rfind("TORVELA"));
    EXPECT_TRUE(run.r.ran_out);
    EXPECT_EQ(run.r.next_program, "");
}

TEST(CsBlankScreen, AnyKeyBringsBackEveryWindowCellForCell) {
    TempDir dir;
    fix::Cs r;
    r.id = "S1";
    r.time = 20;
    r.pack.mag = 30;
    r.pack.yel = 20;
    dir.write("SLIDES.COS", fix::cos(r));
    Script filled;
    fix::read_keys(filled, "", "SLIDES", "S1");
    for (Script s : {Script(), filled}) {
        s.snap().key(F4).snap().key(F10).snap();
        harness::Run run = slide(s, dir);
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

}  // namespace
