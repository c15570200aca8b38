// The printed report every printing module shares, byte for byte where it
// is common: the head, the file line and the exposure-times box; the printer
// test with error 2; and the blank screen of F4.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/harness.h"
#include "support/module_cases.h"
#include "support/record_fixtures.h"
#include "support/report_fixtures.h"

using harness::cp437;
using harness::Script;
using harness::TempDir;
using modcase::Module;

namespace {

// Compares the raw bytes of both cell arrays instead of the text read from them, so a difference
// in whatever a cell stores counts even where the rows read the same.
bool same_cells(const harness::Screen& a, const harness::Screen& b) {
    return std::memcmp(a.s.cells, b.s.cells, sizeof a.s.cells) == 0;
}

// ---- the report ------------------------------------------------------------

MODULE_SUITE(Report);

TEST_P(Report, RightAfterStartUp) {
    const Module& m = GetParam();
    // Both days have one digit and must be printed with a leading zero (8 gives 08), and the two
    // years lie on either side of 2000.
    struct {
        int year, month, day;
        const char* date;
    } cases[] = {{1993, 4, 8, "08 APR 1993"}, {2026, 12, 5, "05 DEC 2026"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.date);
        TempDir dir;
        script::Options opt;
        opt.year = c.year, opt.month = c.month, opt.day = c.day;
        harness::Run run = modcase::run(m, Script().snap().key(F3).snap(), dir, opt);
        ASSERT_EQ(run.signal, 0);
        // The expected report is put together in printing order and compared whole, so one byte
        // too many or too few anywhere fails. No file has been named yet, so the file line gets
        // the bare extension, and the times box gets a null screen because there are no times to
        // take over.
        const std::string expected =
            rep::head(m.report_title, c.date, "", "  0.00", "f 1.4", "  0.00", "  0.00", "  0.00") +
            m.blank_report_values + rep::file_line(m.ext) + rep::times_box(nullptr) +
            cp437(m.blank_report_tail) + rep::END;
        EXPECT_EQ(run.r.printer, expected);
        // printing changes nothing on the screen but the line that says where it went
        for (int y = 0; y < 25; ++y) {
            if (y == 20) continue;
            EXPECT_EQ(run.screen(0).row(y), run.screen(1).row(y)) << y;
        }
        // The message is 32 characters long and 33 columns are read, so the cell just after it
        // must be blank too.
        EXPECT_EQ(run.screen(1).text(2, 20, 33), "Report written to /work/TVL2.PRN ");
        // ran_out tells that the script came to its end while the module was still running. A
        // module that has ended by itself leaves it false.
        EXPECT_TRUE(run.r.ran_out);
    }
}

// The record lies in one directory and the module runs in another, so the file can be found only
// through the typed path, and that same path has to come back in the report's file line.
TEST_P(Report, RecordReadFromAFileAroundTheModulesOwnLines) {
    const Module& m = GetParam();
    TempDir data, work;
    fix::Common r;
    fix::roll7(r);
    data.write(std::string("NEGS") + m.ext, m.record(r, false));
    const std::string path = fix::dos_dir(data.path);
    Script s;
    fix::read_keys(s, path, "NEGS", "ROLL 7").snap().key(F3);
    harness::Run run = modcase::run(m, s, work);
    ASSERT_EQ(run.signal, 0);
    const harness::Screen sc = run.screen(0);
    // Stops here when the record did not reach the screen. The times box below is built from this
    // screen, so the later comparisons would have nothing sound to compare with.
    ASSERT_EQ(sc.text(28, 7, 6), "125.00") << sc.dump();
    const std::string& p = run.r.printer;
    const std::string head =
        rep::head(m.report_title, "08 APR 1993", "ROLL 7", "125.00", "f 5.6", "  1.50", " 12.00", "  8.00");
    EXPECT_EQ(p.substr(0, head.size()), head);
    // The expected box is built from the screen taken just before F3, which ties the printed times
    // to the ones shown.
    EXPECT_NE(p.find(rep::file_line(path + "\\NEGS" + m.ext) + rep::times_box(&sc)), std::string::npos) << p;
    // Searched for rather than compared at a fixed place, because what stands around this line
    // differs from module to module.
    EXPECT_NE(p.find(cp437(m.own_report_line)), std::string::npos) << p;
    // the test time itself stands in the f5.6 row
    EXPECT_NE(p.find(cp437("    │   5.6 - 125.00 │\r\n")), std::string::npos) << p;
    // The size is unsigned, so without this check a report shorter than two bytes would make
    // size() - 2 wrap round and substr throw.
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.substr(p.size() - 2), rep::END);
}

// ---- the printer test ----------------------------------------------------

MODULE_SUITE(PrinterTest);

TEST_P(PrinterTest, ErrorTwoUntilThePrinterIsReady) {
    const Module& m = GetParam();
    // 0x10 and 0x80 each hold one of the two bits of 0x90, the status that counts as ready below;
    // 0x98 and 0xD0 hold both and one more. All four must be refused, so a test of a single bit,
    // or of the two bits without a look at the others, would fail here.
    for (int status : {0x10, 0x80, 0x98, 0xD0}) {
        TempDir dir;
        script::Options opt;
        opt.printer_status = status;
        Script s;
        // The status changes between the two ENTER keys: the first tries again in vain, the second
        // is the first try to meet a ready printer.
        s.key(F3).snap().key(ENTER).snap().printer(0x90).key(ENTER).snap();
        harness::Run run = modcase::run(m, s, dir, opt);
        // The count is one higher than the script's own snap() calls: three here, four expected.
        ASSERT_EQ(run.snaps(), 4u) << status;
        for (int k = 0; k < 2; ++k)
            EXPECT_NE(fix::error_line(run.screen(k)).find("Printer Not Ready. [ENTER] to Try Again."),
                      std::string::npos)
                << status << " " << k << "\n"
                << run.screen(k).dump();
        EXPECT_FALSE(fix::shows(run.screen(2), "ERROR CONDITION")) << status;
        // one whole report, sent only once the printer was ready
        const std::string& p = run.r.printer;
        // rfind with start 0 can match at the very beginning only, so this asks whether the output
        // starts with these bytes.
        EXPECT_EQ(p.rfind("\r\n\n", 0), 0u) << status;
        // First and last position agree when the name stands there once. Anything sent during the
        // refused tries would show up as a second copy.
        EXPECT_EQ(p.find("TORVELA"), p.rfind("TORVELA")) << status;
        EXPECT_EQ(p.find(m.report_title), p.rfind(m.report_title)) << status;
        ASSERT_GE(p.size(), 2u) << status;
        EXPECT_EQ(p.substr(p.size() - 2), rep::END) << status;
    }
}

TEST_P(PrinterTest, NothingIsSentWhileThePrinterStaysNotReady) {
    TempDir dir;
    script::Options opt;
    opt.printer_status = 0x10;
    // ENTER tries again and is refused twice, then ESC and a plain letter must not close the
    // window either: the last screen still shows the error.
    harness::Run run =
        modcase::run(GetParam(), Script().key(F3).key(ENTER).key(ENTER).key(ESC).key('x').snap(), dir, opt);
    EXPECT_EQ(run.r.printer, "");
    EXPECT_TRUE(run.r.ran_out);
    EXPECT_NE(fix::error_line(run.screen(0)).find("Printer Not Ready."), std::string::npos);
}

// F2 in the error-2 window gives up the report: back on the main screen as it
// was, the record kept (a later F3 prints it), nothing sent, the module still
// running; other keys keep the loop (above).
TEST_P(PrinterTest, F2GivesUpTheReportAndKeepsTheRecord) {
    const Module& m = GetParam();
    TempDir dir;
    fix::Common r;
    r.id = "ROLL 7";
    r.time = 25;
    r.fs = 2;
    dir.write(std::string("NEGS") + m.ext, m.record(r, false));
    script::Options opt;
    opt.printer_status = 0x10;
    Script s;
    // Screen 0 is the main screen with the record, 1 the error window, 2 the screen after F2, and
    // 3 follows the later F3 with the printer ready.
    fix::read_keys(s, "", "NEGS", "ROLL 7").snap().key(F3).snap().key(F2).snap();
    s.printer(0x90).key(F3).snap();
    harness::Run run = modcase::run(m, s, dir, opt);
    ASSERT_EQ(run.signal, 0);
    ASSERT_EQ(run.snaps(), 5u);
    EXPECT_NE(fix::error_line(run.screen(1)).find("Printer Not Ready. [ENTER] to Try Again."),
              std::string::npos)
        << run.screen(1).dump();
    EXPECT_TRUE(same_cells(run.screen(0), run.screen(2))) << run.screen(2).dump();
    const std::string& p = run.r.printer;
    // The file is not read again before the second F3, so these values can come only from the
    // record the module kept through F2.
    EXPECT_NE(p.find(" Negative I.D.: --------- ROLL 7\r\n"), std::string::npos);
    EXPECT_NE(p.find(" Exposure Time: ---------  25.00\r\n"), std::string::npos);
    EXPECT_NE(p.find(cp437(m.own_report_line)), std::string::npos) << p;
    EXPECT_EQ(p.find("TORVELA"), p.rfind("TORVELA"));  // the later F3 only
    EXPECT_TRUE(run.r.ran_out);
    // Together with ran_out this shows that the window used up the F2: the module neither ended
    // nor named a program to follow it.
    EXPECT_EQ(run.r.next_program, "");
}

// ---- the blank screen ----------------------------------------------------

MODULE_SUITE(BlankScreen);

TEST_P(BlankScreen, AnyKeyBringsBackEveryWindowCellForCell) {
    const Module& m = GetParam();
    TempDir dir;
    fix::Common r;
    r.id = "A1";
    r.time = 20;
    r.fs = 2;
    dir.write(std::string("NEGS") + m.ext, m.record(r, false));
    Script filled;
    fix::read_keys(filled, "", "NEGS", "A1");
    Script down = Script().key(DOWN).key(DOWN);  // the marker moved
    // Three starting points are tried, the start-up screen, a record read in and a moved marker,
    // each woken once by a letter and once by a function key.
    for (const Script& before_blank : {Script(), filled, down})
        for (int wake : {static_cast<int>('x'), static_cast<int>(F10)}) {
            SCOPED_TRACE(wake);
            // Works on a copy, since the same starting script serves both wake keys and the keys
            // appended here must not pile up.
            Script s = before_blank;
            s.snap().key(F4).snap().key(wake).snap();
            harness::Run run = modcase::run(m, s, dir);
            ASSERT_EQ(run.snaps(), 4u);
            harness::Screen before = run.screen(0), blank = run.screen(1), after = run.screen(2);
            for (int y = 0; y < 25; ++y)
                for (int x = 0; x < 80; ++x) {
                    // Character 0 shows as an empty cell just as a space does, so either one
                    // counts as blank.
                    ASSERT_TRUE(blank.ch(x, y) == ' ' || blank.ch(x, y) == 0) << x << "," << y << "\n"
                                                                              << blank.dump();
                    // Whole cells are compared, not just their characters, and the first one that
                    // differs ends the test with its position.
                    ASSERT_EQ(before.s.cells[y * 80 + x], after.s.cells[y * 80 + x]) << x << "," << y;
                }
            EXPECT_TRUE(run.r.ran_out);
        }
}

TEST_P(BlankScreen, LeavesTheModuleRunningAndTheRecordAsItWas) {
    TempDir dir;
    // F2 while blank is the one discarded key; the next F2 ends the module
    harness::Run once = modcase::run(GetParam(), Script().key(F4).key(F2).snap(), dir);
    EXPECT_TRUE(once.r.ran_out);
    EXPECT_TRUE(fix::shows(once.screen(0), GetParam().title));
    // The same keys with one more F2. The first run was still going after F4 and F2, this one must
    // have ended, so exactly one key is spent on waking the screen.
    harness::Run twice = modcase::run(GetParam(), Script().key(F4).key(F2).key(F2), dir);
    EXPECT_FALSE(twice.r.ran_out);
}

}  // namespace
