// An identifier of blanks only is no identifier, on save as on read: the
// save refuses it with error 3 and writes nothing, so no record is stored
// that F5 could never find again.
#include <gtest/gtest.h>

#include <string>

#include "form_script.h"
#include "grayexp/grayexp.h"
#include "harness.h"
#include "record_fixtures.h"
#include "slidexp/slidexp.h"

namespace {

const char* const ERR3 = "Exposure Time or Negative I.D. Missing. [ENTER] to Go Back.";

struct Module {
    const char* name;
    int (*main)();
    const char* file;
};

class BlankIdentifier : public testing::TestWithParam<Module> {};

TEST_P(BlankIdentifier, SaveIsRefusedWithErrorThreeAndWritesNothing) {
    harness::TempDir dir;
    form::Form f;
    f.open(form::ID).keys("   ").key(ENTER).time("01000");
    f.key(F6).snap().key(ENTER);
    // A real identifier afterwards saves as before.
    f.go(form::ID).key(ENTER).keys(" A1").key(ENTER);
    fix::save_keys(f.s, "", "ROLL");
    harness::Run run = harness::run(GetParam().main, f.s, dir.path);
    const harness::Screen sc = run.screen(0);
    EXPECT_TRUE(form::error_shown(sc, ERR3)) << sc.dump();
    EXPECT_EQ(sc.text(15, 10, 50).find("File Name Entry"), std::string::npos) << "no file dialog opened";
    std::string bytes = dir.read(GetParam().file);
    ASSERT_FALSE(bytes.empty()) << "the second save wrote nothing";
    EXPECT_EQ(fix::cstr(bytes, 0, 30), " A1");
    EXPECT_EQ(bytes.size(), std::string(GetParam().file).ends_with("BWN") ? 189u : 100u) << "one record only";
}

INSTANTIATE_TEST_SUITE_P(Modules, BlankIdentifier,
                         testing::Values(Module{"grayexp", grayexp::main, "ROLL.BWN"},
                                         Module{"slidexp", slidexp::main, "ROLL.COS"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
