// An identifier of blanks only is no identifier, on save as on read: the
// save refuses it with error 3 and writes nothing, so no record is stored
// that F5 could never find again.
#include <gtest/gtest.h>

#include <string>

#include "support/form_script.h"
#include "support/harness.h"
#include "support/module_cases.h"
#include "support/record_fixtures.h"

namespace {

const char* const ERR3 = "Exposure Time or Negative I.D. Missing. [ENTER] to Go Back.";

MODULE_SUITE(BlankIdentifier);

TEST_P(BlankIdentifier, SaveIsRefusedWithErrorThreeAndWritesNothing) {
    harness::TempDir dir;
    form::Form f;
    f.open(form::ID).keys("   ").key(ENTER).time("01000");
    f.key(F6).snap().key(ENTER);
    // A real identifier afterwards saves as before.
    f.go(form::ID).key(ENTER).keys(" A1").key(ENTER);
    fix::save_keys(f.s, "", "ROLL");
    const modcase::Module& m = GetParam();
    harness::Run run = modcase::run(m, f.s, dir);
    const harness::Screen sc = run.screen(0);
    EXPECT_TRUE(form::error_shown(sc, ERR3)) << sc.dump();
    EXPECT_EQ(sc.text(15, 10, 50).find("File Name Entry"), std::string::npos) << "no file dialog opened";
    std::string bytes = dir.read(std::string("ROLL") + m.ext);
    ASSERT_FALSE(bytes.empty()) << "the second save wrote nothing";
    EXPECT_EQ(fix::cstr(bytes, 0, 30), " A1");
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(m.record_size)) << "one record only";
}

}  // namespace
