// Every save and every report says where it went, on the main screen's last
// free row until the next key; a printer that refused the job shows error 2
// with the printer's reason instead.
#include <gtest/gtest.h>

#include <string>

#include "port/backend.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/module_cases.h"

namespace {

using form::Form;
using harness::Screen;
using modcase::Module;

// The status line: screen row 20 from column 2, trailing blanks cut.
std::string status(const Screen& sc) {
    std::string v = sc.text(2, 20, 76);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

// A negative with identifier and time, saved with F6 into file name.
Form& save(Form& f, const std::string& id, const std::string& file) {
    f.open(form::ID).keys(id).key(ENTER);
    f.time("01000");
    f.key(F6).key(ENTER).keys(file).key(ENTER);
    return f;
}

MODULE_SUITE(WhereItWent);

TEST_P(WhereItWent, EverySaveSaysWhereAndWhichRecord) {
    const Module& m = GetParam();
    const std::string ext = m.ext;
    harness::TempDir dir;
    Form f;
    save(f, "R26-01", "ROLL26").snap();
    f.key('x').snap();  // the next key takes the line away
    save(f, "R26-02", "ROLL26").snap();
    save(f, "R26-01", "ROLL26").key(ENTER).snap();            // the duplicate menu: replace
    save(f, "R26-02", "ROLL26").key(DOWN).key(ENTER).snap();  // do not replace
    harness::Run r = modcase::run(m, f.s, dir);
    ASSERT_GE(r.snaps(), 5u);
    EXPECT_EQ(status(r.screen(0)), "Saved R26-01 in ROLL26" + ext + " (record 1 of 1)") << r.screen(0).dump();
    EXPECT_EQ(status(r.screen(1)), "");
    EXPECT_EQ(status(r.screen(2)), "Saved R26-02 in ROLL26" + ext + " (record 2 of 2)");
    EXPECT_EQ(status(r.screen(3)), "Replaced R26-01 in ROLL26" + ext + " (record 1 of 2)")
        << r.screen(3).dump();
    EXPECT_EQ(status(r.screen(4)), "") << "nothing saved, nothing said\n" << r.screen(4).dump();
    EXPECT_EQ(dir.read("ROLL26" + ext).size(), 2u * static_cast<std::size_t>(m.record_size));
}

TEST_P(WhereItWent, EveryKindOfPrinterSaysWhere) {
    const Module& m = GetParam();
    struct {
        int kind;
        const char* where;
        const char* said;
    } cases[] = {
        {PRINT_SPOOLER, "office-12", "Report sent to the printer (office-12)"},
        {PRINT_SPOOLER, "", "Report sent to the printer"},
        {PRINT_COMMAND, "lpr -P darkroom", "Report sent to |lpr -P darkroom"},
        {PRINT_FILE, "/home/ann/dark/TVL2.PRN", "Report written to /home/ann/dark/TVL2.PRN"},
        {PRINT_FILE, "/dev/usb/lp0", "Report written to /dev/usb/lp0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        harness::TempDir dir;
        script::Options opt;
        opt.printer_kind = c.kind;
        opt.printer_where = c.where;
        harness::Run r = modcase::run(m, harness::Script().key(F3).snap().key(UP).snap(), dir, opt);
        EXPECT_EQ(status(r.screen(0)), c.said) << r.screen(0).dump();
        EXPECT_EQ(status(r.screen(1)), "");
        EXPECT_EQ(r.r.printer.find("Report"), std::string::npos) << "the line is not on the report";
        EXPECT_EQ(r.r.printer.find(c.said), std::string::npos);
    }
}

// A refused job: error 2 with the reason on its second line; Enter prints
// again (and is refused again), F2 gives the report up; nothing is said on
// the status line.
TEST_P(WhereItWent, RefusedJobShowsErrorTwoWithTheReason) {
    const Module& m = GetParam();
    harness::TempDir dir;
    script::Options opt;
    opt.printer_kind = PRINT_SPOOLER;
    opt.printer_failure = "lp: The printer or class does not exist.";
    harness::Run r =
        modcase::run(m, harness::Script().key(F3).snap().key(ENTER).snap().key(F2).snap(), dir, opt);
    ASSERT_GE(r.snaps(), 3u);
    for (int k : {0, 1}) {
        const Screen sc = r.screen(k);
        EXPECT_TRUE(form::error_shown(sc, "Printer Not Ready. [ENTER] to Try Again.")) << sc.dump();
        EXPECT_NE(sc.row(19).find("lp: The printer or class does not exist."), std::string::npos)
            << sc.dump();
    }
    const Screen after = r.screen(2);
    EXPECT_FALSE(form::on_screen(after, "ERROR CONDITION")) << after.dump();
    EXPECT_EQ(status(after), "");
    // Printed twice, refused twice: the report went out once per try.
    std::string one = r.r.printer.substr(0, r.r.printer.size() / 2);
    EXPECT_EQ(r.r.printer, one + one);
}

}  // namespace
