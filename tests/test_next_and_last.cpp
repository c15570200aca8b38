// F4 NEXT in the Negative I.D. Entry dialog (the last save's identifier with
// its number one up) and F4 LAST of the file dialogs kept across runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "module/next_id.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/module_cases.h"

namespace {

using form::Form;
using harness::Screen;
using modcase::Module;

TEST(NextIdentifier, TrailingNumberOneUp) {
    struct {
        const char* id;
        const char* next;  // nullptr: none
    } cases[] = {
        {"R26-07", "R26-08"},
        {"ROLL 9", "ROLL 10"},
        {"K64-3", "K64-4"},
        {"099", "100"},
        {"R26-099", "R26-100"},
        {"R26-09", "R26-10"},
        {"99", "100"},
        {"R26-99", "R26-100"},
        {"7", "8"},
        {"A1B2", "A1B3"},
        {"ROLL", nullptr},
        {"R26-07A", nullptr},
        {"", nullptr},
        {"9999999999999999999", "10000000000000000000"},  // 20 characters: still fits the field
        {"99999999999999999999", nullptr},                // 21 would not
    };
    for (const auto& c : cases) {
        char out[30] = "untouched";
        bool ok = next_identifier(c.id, 20, out, sizeof out);
        EXPECT_EQ(ok, c.next != nullptr) << c.id;
        EXPECT_STREQ(out, c.next ? c.next : "untouched") << c.id;
    }
}

// The identifier on the main screen (text row 4).
std::string id_shown(const Screen& sc) {
    std::string v = form::value(sc, 4, 20);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

Form& save(Form& f, const std::string& file) {
    f.key(F6).key(ENTER).keys(file).key(ENTER);
    return f;
}

MODULE_SUITE(NextAndLast);

TEST_P(NextAndLast, NextFrameInOneKey) {
    const Module& m = GetParam();
    harness::TempDir dir;
    Form f;
    // No save yet: F4 changes nothing and the dialog stays; the box row shows F4 NEXT.
    f.open(form::ID).keys("R26-07").key(F4).snap().key(ENTER);
    f.time("01000");
    save(f, "ROLL26");
    f.open(form::ID).key(F4).snap();  // R26-08 taken at once
    save(f, "ROLL26");
    f.open(form::ID).key(F4).snap();
    harness::Run r = modcase::run(m, f.s, dir);
    ASSERT_GE(r.snaps(), 3u);
    const Screen first = r.screen(0);
    EXPECT_TRUE(form::on_screen(first, " Negative I.D. Entry ")) << first.dump();
    EXPECT_EQ(first.text(m.fkey_col[3] + 1, 23, 6), " NEXT ") << first.dump();
    EXPECT_NE(first.row(11).find("R26-07"), std::string::npos) << "the text stays as typed";
    EXPECT_EQ(id_shown(r.screen(1)), "R26-08") << r.screen(1).dump();
    EXPECT_FALSE(form::on_screen(r.screen(1), " Negative I.D. Entry "));
    EXPECT_EQ(id_shown(r.screen(2)), "R26-09");
    // Both saves went into the file: R26-07 and R26-08.
    std::string file = dir.read(std::string("ROLL26") + m.ext);
    ASSERT_EQ(file.size(), 2u * static_cast<std::size_t>(m.record_size));
    EXPECT_EQ(file.substr(0, 6), "R26-07");
    EXPECT_EQ(file.substr(static_cast<std::size_t>(m.record_size), 6), "R26-08");
}

// A second run in the same suite directory: F4 LAST in the read dialog
// brings back the file of the first run's save, and F4 NEXT its identifier.
TEST_P(NextAndLast, LastAndNextSurviveARestart) {
    const Module& m = GetParam();
    harness::TempDir dir;
    Form first;
    first.open(form::ID).keys("R26-07").key(ENTER).time("01000");
    save(first, "ROLL26");
    first.key(F2);
    (void)modcase::run(m, first.s, dir);
    ASSERT_TRUE(dir.exists("lastfile.txt"));
    EXPECT_EQ(dir.read("lastfile.txt"), std::string(m.ext) + "\t\tROLL26\tR26-07\n");

    Form second;
    second.key(F5).key(F4).keys("R26-07").key(ENTER).snap();
    second.open(form::ID).key(F4).snap();
    harness::Run r = modcase::run(m, second.s, dir);
    ASSERT_GE(r.snaps(), 2u);
    const Screen read = r.screen(0);
    EXPECT_FALSE(form::on_screen(read, "ERROR CONDITION")) << read.dump();
    EXPECT_EQ(id_shown(read), "R26-07") << read.dump();
    EXPECT_EQ(form::value(read, 6, 5), "10.00");
    EXPECT_EQ(id_shown(r.screen(1)), "R26-08");
}

// Each module keeps its own line; a line of another module stays as it was.
TEST(LastFile, OneLinePerModuleTheOthersKept) {
    harness::TempDir dir;
    dir.write("lastfile.txt", ".COS\tSLIDES\\\tBOX1\tS-3\n");
    Form f;
    f.open(form::ID).keys("N-1").key(ENTER).time("01000");
    save(f, "NEGS");
    (void)harness::run(grayexp::main, f.s, dir.path);
    EXPECT_EQ(dir.read("lastfile.txt"), ".COS\tSLIDES\\\tBOX1\tS-3\n.BWN\t\tNEGS\tN-1\n");
}

// A damaged, foreign or special file recalls nothing and holds nothing up.
TEST(LastFile, DamagedOrSpecialFilesRecallNothing) {
    struct {
        const char* what;
        std::string text;  // written as lastfile.txt; "FIFO" and "LINK" make those instead
    } cases[] = {
        {"a path too long for the field", ".BWN\t" + std::string(40, 'P') + "\tNEGS\tN-1\n"},
        {"a file name too long", ".BWN\t\tNEGSNEGSNEGS\tN-1\n"},
        {"too few fields", ".BWN\tNEGS\n"},
        {"control characters", ".BWN\t\tNE\x01S\tN-1\n"},
        {"too big", ".BWN\t\tNEGS\tN-1\n" + std::string(20000, '#')},
        {"a FIFO", "FIFO"},
        {"a link", "LINK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness::TempDir dir;
        if (c.text == "FIFO") {
            ASSERT_EQ(mkfifo(dir.file("lastfile.txt").c_str(), 0600), 0);
        } else if (c.text == "LINK") {
            dir.write("other.txt", ".BWN\t\tNEGS\tN-1\n");
            ASSERT_EQ(symlink(dir.file("other.txt").c_str(), dir.file("lastfile.txt").c_str()), 0);
        } else {
            dir.write("lastfile.txt", c.text);
        }
        // F5 then F4: the fields stay empty, so Enter on the empty file name shows error 6.
        harness::Run r = harness::run(grayexp::main, harness::Script().key(F5).key(F4).snap(), dir.path);
        EXPECT_EQ(r.signal, 0);
        const Screen sc = r.screen(0);
        EXPECT_EQ(sc.row(11).find("NEGS"), std::string::npos) << sc.dump();
        EXPECT_TRUE(form::on_screen(sc, " File Name Entry ")) << sc.dump();
    }
}

}  // namespace
