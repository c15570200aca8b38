// GRAYEXP's printed report past what every module prints: the paper and
// contrast lines, byte for byte, with the paper text broken where the
// paper name leaves a pair of blanks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "grayexp/grayexp.h"
#include "support/harness.h"
#include "support/record_fixtures.h"
#include "support/report_fixtures.h"

using harness::cp437;
using harness::Script;
using harness::TempDir;

namespace {

// Runs GRAYEXP once for each paper text and compares the captured printer stream with one built
// from literals and the report fixtures. A case pairs the text with own_line, which tells whether
// it starts a new line after its label. The record goes from a file through the read dialog to the
// form, and F3 prints it.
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
    fix::roll7(r);
    r.paper = c.paper;
    r.contrast = "GRADE 2";
    r.speed = 200;
    data.write("NEGS.BWN", fix::bwn(r));
    const std::string path = fix::dos_dir(data.path);
    Script s;
    fix::read_keys(s, path, "NEGS", "ROLL 7").snap().key(F3);
    harness::Run run = harness::run(grayexp::main, s, work.path);
    ASSERT_EQ(run.signal, 0);
    harness::Screen sc = run.screen(0);
    // The expected times box is built from this snapshot, taken before F3, so a record that did
    // not load has to stop the test here.
    ASSERT_EQ(sc.text(28, 7, 6), "125.00") << sc.dump();

    // With or without the break, one blank precedes the paper text, and the text is expected
    // whole, bracket included.
    const std::string expected = rep::head("BLACK & WHITE PRINTING MODULE", "08 APR 1993", "ROLL 7", "125.00",
                                           "f 5.6", "  1.50", " 12.00", "  8.00") +
                                 " Paper Selection: -------" + (c.own_line ? "\r\n" : "") + " " + c.paper +
                                 "\r\n\n" + " Contrast Selection: ---- GRADE 2\r\n\n" +
                                 rep::file_line(path + "\\NEGS.BWN") + rep::times_box(&sc) + rep::END;
    EXPECT_EQ(run.r.printer, expected) << c.what;
    // the test time itself stands in the f5.6 row
    EXPECT_NE(run.r.printer.find(cp437("    │   5.6 - 125.00 │\r\n")), std::string::npos) << c.what;
}

// The first two cases stand on either side of the limit: a pair of blanks starting at index 50
// keeps the text beside its label, one at index 51 moves it down.
INSTANTIATE_TEST_SUITE_P(
    Papers, FilledReport,
    ::testing::Values(PaperCase{"pair of blanks at 50", std::string(50, 'A') + "  (SPEED 200)", false},
                      PaperCase{"pair of blanks at 51", std::string(51, 'A') + "  (SPEED 200)", true},
                      PaperCase{"no pair of blanks", "ILFORD MULTIGRADE IV RC (SPEED 200)", true},
                      PaperCase{"early pair, bracket printed whole", "AGFA  BROVIRA (SPEED 250)", false}));

}  // namespace
