// SLIDEXP's printed report past what every module prints: the filter pack
// box after the exposure times, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "slidexp/slidexp.h"
#include "support/harness.h"
#include "support/record_fixtures.h"
#include "support/report_fixtures.h"

using harness::cp437;
using harness::Script;
using harness::TempDir;

namespace {

// The filter pack box with its six values, two places each.
std::string pack_box(const std::string& m, const std::string& r, const std::string& c, const std::string& g,
                     const std::string& y, const std::string& b) {
    // Each value must be exactly two characters, 5 as " 5": then 12 + 2 + 14 + 2 + 1 columns fill
    // the 31 between the borders. The bottom border has no line end, so whatever is appended
    // follows it directly.
    return "\r\n\n\n" + cp437("    ┌───── Filter Pack Values ──────┐\r\n") + cp437("    │ Magenta -- ") + m +
           "     Red ---- " + r + cp437(" │\r\n") + cp437("    │ Cyan ----- ") + c + "     Green -- " + g +
           cp437(" │\r\n") + cp437("    │ Yellow --- ") + y + "     Blue --- " + b + cp437(" │\r\n") +
           cp437("    └───────────────────────────────┘");
}

TEST(CsReport, RecordWithMagentaThirtyAndRedFive) {
    TempDir data, work;
    fix::Cs r;
    r.id = "K64-12";
    r.date = "08 APR 1993";
    r.time = 125;
    // An index, not an f-number: 4 prints as f 8.0 and puts the test time in the 8.0 row.
    r.fs = 4;
    r.ns = 1;
    r.ps = 10;
    r.mag = 10;
    // Magenta of the filter pack, while r.mag above is the magnification. The colours not set here
    // are expected as 0.
    r.pack.mag = 30;
    r.pack.red = 5;
    r.pack.yel = 10;
    data.write("SLIDES.COS", fix::cos(r));
    const std::string path = fix::dos_dir(data.path);
    Script s;
    fix::read_keys(s, path, "SLIDES", "K64-12").snap().key(F3);
    harness::Run run = harness::run(slidexp::main, s, work.path);
    ASSERT_EQ(run.signal, 0);
    harness::Screen sc = run.screen(0);
    ASSERT_EQ(sc.text(28, 7, 6), "125.00") << sc.dump();
    // The box values go in row by row as printed, left then right, so yellow's 10 is the fifth
    // argument.
    EXPECT_EQ(run.r.printer, rep::head("COLOR SLIDE PRINTING MODULE", "08 APR 1993", "K64-12", "125.00",
                                       "f 8.0", "  1.00", " 10.00", " 10.00") +
                                 rep::file_line(path + "\\SLIDES.COS") + rep::times_box(&sc) +
                                 pack_box("30", " 5", " 0", " 0", "10", " 0") + rep::END);
    // Whole rows spelled out, so that these two checks rest neither on pack_box nor on the screen
    // given to rep::times_box.
    EXPECT_NE(run.r.printer.find(cp437("    │ Magenta -- 30     Red ----  5 │\r\n")), std::string::npos);
    EXPECT_NE(run.r.printer.find(cp437("    │   8.0 - 125.00 │\r\n")), std::string::npos);
}

}  // namespace
