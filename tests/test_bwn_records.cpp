// .BWN record files: the byte layout, the search by identifier, appending and
// replacing in place, the file dialogs and their errors, and records written
// by something else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "form_script.h"
#include "grayexp/grayexp.h"
#include "harness.h"
#include "recfile.h"
#include "record_fixtures.h"

using Run = harness::Run;
using harness::Script;
using harness::TempDir;

namespace {

constexpr int REC = 189;

// A value on the main screen: column 27 of a form row, inside the frame.
std::string value(const harness::Screen& sc, int row, int n) { return sc.text(28, row + 1, n); }

harness::Run gray(const Script& s, const TempDir& dir) { return harness::run(grayexp::main, s, dir.path); }

fix::Bw rec(const std::string& id, double time, int fs = 3) {
    fix::Bw r;
    r.id = id;
    r.time = time;
    r.fs = fs;
    r.ns = 1.5;
    r.ps = 8;
    r.mag = 5.33;
    r.paper = "ILFORD MULTIGRADE IV (SPEED 200)";
    r.contrast = "GRADE 2";
    r.speed = 200;
    r.date = "08 APR 1993";
    return r;
}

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

struct ReadCase {
    const char* what;
    std::string file;  // contents of NEGS.BWN, or "-" for no file
    const char* id;
    const char* time;  // shown exposure time, or null for an error
    const char* error;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadDialog : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadDialog, FindsTheFirstExactMatchOrShowsTheError) {
    const ReadCase& c = GetParam();
    TempDir dir;
    if (c.file != "-") dir.write("NEGS.BWN", c.file);
    Script s;
    fix::read_keys(s, "", "NEGS", c.id).snap();
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0) << c.what;
    harness::Screen sc = run.screen(0);
    if (c.time) {
        EXPECT_EQ(value(sc, 6, 5), c.time) << c.what << "\n" << sc.dump();
        EXPECT_EQ(value(sc, 4, 2), std::string(c.id)) << c.what;
        EXPECT_FALSE(fix::shows(sc, "ERROR CONDITION")) << c.what;
    } else {
        EXPECT_NE(fix::error_line(sc).find(c.error), std::string::npos) << c.what << "\n" << sc.dump();
        // the working record is unchanged: the identifier row still shows its leader only
        EXPECT_EQ(value(sc, 4, 20), std::string(20, ' ')) << c.what;
    }
    EXPECT_TRUE(run.r.ran_out) << c.what;
    EXPECT_EQ(run.r.next_program, "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDialog,
    ::testing::Values(
        ReadCase{"empty file", "", "A1", nullptr, "Can Not Find Requested Record."},
        ReadCase{"no such file", "-", "A1", nullptr, "Can Not Open or Create Data File."},
        ReadCase{"first of A1 B2 A1", A1 + B2 + A1b, "A1", "10.00", nullptr},
        ReadCase{"second record", A1 + B2 + A1b, "B2", "20.00", nullptr},
        ReadCase{"lower case does not find upper", A1 + B2, "a1", nullptr, "Can Not Find Requested Record."},
        ReadCase{"prefix does not match", A1 + B2, "A", nullptr, "Can Not Find Requested Record."},
        ReadCase{"trailing blank does not match", A1 + B2, "A1 ", nullptr, "Can Not Find Requested Record."},
        ReadCase{"matching record cut short", A1 + B2.substr(0, 100), "B2", nullptr,
                 "Can Not Find Requested Record."},
        ReadCase{"oversized file: whole records then a piece", A1 + B2 + std::string(70, 'Z'), "B2", "20.00",
                 nullptr}));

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

// A record read over a longer one leaves none of the old digits behind.
TEST(ReadDialog, ShorterNumbersWipeTheLongerOnesBefore) {
    TempDir dir;
    fix::Bw big = rec("BIG", 123.45);
    big.ns = 100;
    big.ps = 800;
    big.mag = 53.33;
    dir.write("NEGS.BWN", fix::bwn(big) + fix::bwn(rec("A1", 10)));
    Script s;
    fix::read_keys(s, "", "NEGS", "BIG").snap();
    fix::read_keys(s, "", "NEGS", "A1").snap();
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0);
    harness::Screen before = run.screen(0), sc = run.screen(1);
    ASSERT_EQ(value(before, 6, 7), "123.45 ") << before.dump();
    EXPECT_EQ(value(sc, 6, 7), "10.00  ") << sc.dump();
    EXPECT_EQ(value(sc, 10, 7), "1.50   ");
    EXPECT_EQ(value(sc, 12, 7), "8.00   ");
    EXPECT_EQ(value(sc, 14, 7), "5.33   ");
}

// ---- the dialogs' layout, colours and help ----------------------------------

TEST(DialogLayout, ReadAndSaveWindowsPromptsColoursAndHiddenKeys) {
    TempDir dir;
    dir.write("NEGS.BWN", A1);
    for (bool mono : {false, true}) {
        script::Options opt;
        opt.monochrome = mono;
        Script s;
        s.key(F5).snap().key(F2);
        fix::read_keys(s, "", "NEGS", "A1").key(F6).snap().key(F2).snap();
        harness::Run run = harness::run(grayexp::main, s, dir.path, opt);
        ASSERT_EQ(run.snaps(), 4u);
        harness::Screen rd = run.screen(0), sv = run.screen(1), back = run.screen(2);
        const int normal = mono ? 0x0F : 0x70, accent = mono ? 0x70 : 0x4F;
        for (const harness::Screen* sc : {&rd, &sv}) {
            const bool reading = sc == &rd;
            const int bottom = reading ? 14 : 13;
            EXPECT_EQ(sc->ch(15, 10), 0xDA) << sc->dump();  // single-line frame, 50 wide
            EXPECT_EQ(sc->ch(64, 10), 0xBF);
            EXPECT_EQ(sc->ch(15, bottom), 0xC0) << reading;
            EXPECT_EQ(sc->ch(64, bottom), 0xD9) << reading;
            EXPECT_NE(sc->row(10).find(" File Name Entry "), std::string::npos);
            EXPECT_EQ(sc->text(17, 11, 11), "      Path:");
            EXPECT_EQ(sc->text(17, 12, 11), " File Name:");
            EXPECT_EQ(sc->text(17, 13, 15),
                      reading ? " Negative I.D.:" : std::string(15, '\xC4'));  // the bottom frame when saving
            EXPECT_EQ(sc->attr(17, 11), normal) << mono;
            EXPECT_EQ(sc->attr(28, 11), accent) << mono;  // the path field is being edited
            EXPECT_EQ(sc->attr(28, 12), normal) << mono;
            EXPECT_EQ(sc->attr(16, bottom + 1), 0x07);  // shadow below
            EXPECT_EQ(sc->s.cur_shape, CURSOR_NORMAL);
            // F1, F2 stay; F3 to F6 are hidden while the dialog is open
            EXPECT_NE(sc->row(22).find(" F1 "), std::string::npos) << sc->dump();
            EXPECT_NE(sc->row(22).find(" F2 "), std::string::npos);
            for (const char* k : {" F3 ", " F4 ", " F5 ", " F6 "})
                EXPECT_EQ(sc->row(22).find(k), std::string::npos) << k;
        }
        for (const char* k : {" F3 ", " F4 ", " F5 ", " F6 "})
            EXPECT_NE(back.row(22).find(k), std::string::npos) << k << "\n" << back.dump();
        EXPECT_EQ(back.s.cur_shape, CURSOR_HIDDEN);
    }
}

TEST(DialogLayout, EachFieldShowsItsOwnHelpTopic) {
    TempDir dir;
    dir.copy_data("grayexp.hlp");
    dir.copy_data("bwerr.hlp");
    dir.write("NEGS.BWN", A1);
    struct Case {
        const char* what;
        Script s;
        const char* text;
    } cases[] = {
        {"read, path", Script().key(F5).key(F1).snap(), "PATH OF THE DATA FILE"},
        {"read, file name", Script().key(F5).key(ENTER).key(F1).snap(), "DATA FILE NAME"},
        {"read, identifier", Script().key(F5).key(ENTER).key(ENTER).key(F1).snap(),
         "NEGATIVE I.D. TO READ - DATA FILE TO SAVE IN"},
        {"save, path",
         [] {
             Script s;
             fix::read_keys(s, "", "NEGS", "A1").key(F6).key(F1).snap();
             return s;
         }(),
         "PATH OF THE DATA FILE"},
        {"save, file name",
         [] {
             Script s;
             fix::read_keys(s, "", "NEGS", "A1").key(F6).key(ENTER).key(F1).snap();
             return s;
         }(),
         "NEGATIVE I.D. TO READ - DATA FILE TO SAVE IN"},
    };
    for (const Case& c : cases) {
        harness::Run run = gray(c.s, dir);
        EXPECT_TRUE(fix::shows(run.screen(0), c.text)) << c.what << "\n" << run.screen(0).dump();
    }
}

// ---- the path rules -------------------------------------------------------

TEST(PathRules, DriveBackslashesAndCaseAllNameTheSameFile) {
    TempDir data;  // somewhere else than the working directory
    TempDir work;
    // the stored names differ in case from what the user types (the path
    // field upper-cases, the temporary directory's name is mixed case)
    data.write("roll1.bwn", A1);
    work.write("ROLL1.BWN", B2);  // only an empty path finds this one

    const std::string abs = fix::dos_dir(data.path);
    ASSERT_LT(abs.size() + 1, 30u) << "the path field holds 30 characters";
    struct Case {
        std::string path;
        const char* id;
    } cases[] = {{abs, "A1"}, {abs + "\\", "A1"}, {"", "B2"}};
    for (const Case& c : cases) {
        Script s;
        fix::read_keys(s, c.path, "roll1", c.id).snap();
        harness::Run run = gray(s, work);
        harness::Screen sc = run.screen(0);
        EXPECT_EQ(value(sc, 4, 2), c.id) << "path '" << c.path << "'\n" << sc.dump();
    }
}

TEST(PathRules, TotalFileNameClosesThePathWithOneBackslash) {
    // C:\DATA and C:\DATA\ give the same name; the report shows it.
    TempDir work;
    for (const char* path : {"C:\\DATA", "C:\\DATA\\"}) {
        Script s;
        fix::read_keys(s, path, "NEGS", "A1").key(ENTER).key(F3);
        harness::Run run = gray(s, work);
        EXPECT_NE(run.r.printer.find(" File Name: ------------- C:\\DATA\\NEGS.BWN\r\n"), std::string::npos)
            << path;
    }
}

// ---- saving ---------------------------------------------------------------

// Reads src (NEGS.BWN) identifier id into the working record, then saves it
// into OUT.BWN, then the extra keys.
Script read_then_save(const std::string& id, const Script& extra = Script()) {
    Script s;
    fix::read_keys(s, "", "NEGS", id);
    fix::save_keys(s, "", "OUT");
    for (const auto& e : extra.events) s.events.push_back(e);
    return s;
}

TEST(Save, NewFileHoldsExactlyTheRecordFieldByField) {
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

    EXPECT_EQ(out.substr(0, 30), fix::text("A1", 30));  // zeros behind the NUL
    EXPECT_EQ(out.substr(30, 12), fix::text("08 APR 1993", 12));
    EXPECT_EQ(fix::get_f64(out, 42), 125.0);
    EXPECT_EQ(fix::get_i16(out, 50), 6);
    EXPECT_EQ(fix::get_f64(out, 52), 1.5);
    EXPECT_EQ(fix::get_f64(out, 60), 8.0);
    EXPECT_EQ(fix::get_f64(out, 68), 5.33);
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

TEST(Save, SecondIdentifierIsAppended) {
    TempDir dir;
    dir.write("NEGS.BWN", A1 + B2);
    Script s = read_then_save("B2");
    fix::read_keys(s, "", "NEGS", "A1");
    fix::save_keys(s, "", "OUT");
    harness::Run run = gray(s, dir);
    const std::string out = dir.read("OUT.BWN");
    ASSERT_EQ(out.size(), 2u * REC) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, REC), B2);
    EXPECT_EQ(out.substr(REC), A1);
}

struct DupCase {
    const char* what;
    std::vector<int> keys;  // in the duplicate menu
    bool replaced;
};
void PrintTo(const DupCase& c, std::ostream* os) { *os << c.what; }

class Duplicate : public ::testing::TestWithParam<DupCase> {};

TEST_P(Duplicate, OnlyTheFirstChoiceReplacesAndOnlyThatRecord) {
    const DupCase& c = GetParam();
    TempDir dir;
    const std::string newer = fix::bwn(rec("A1", 44));
    dir.write("NEGS.BWN", newer);
    const std::string old = A1 + B2 + A1b;  // A1, B2 and A1 again
    dir.write("OUT.BWN", old);
    Script extra;
    for (int k : c.keys) extra.key(k);
    extra.snap();
    harness::Run run = gray(read_then_save("A1", extra), dir);
    ASSERT_EQ(run.signal, 0) << c.what;
    const std::string out = dir.read("OUT.BWN");
    ASSERT_EQ(out.size(), old.size()) << c.what;
    EXPECT_EQ(out.substr(0, REC), c.replaced ? newer : A1) << c.what;
    EXPECT_EQ(out.substr(REC), old.substr(REC)) << c.what;
    EXPECT_TRUE(run.r.ran_out) << c.what;  // the module kept running
    EXPECT_FALSE(fix::shows(run.screen(0), "Record With Duplicate")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Duplicate,
                         ::testing::Values(DupCase{"Enter on the first line", {ENTER}, true},
                                           DupCase{"second line", {DOWN, ENTER}, false},
                                           DupCase{"down, up, enter", {DOWN, UP, ENTER}, true},
                                           DupCase{"Esc", {ESC}, false}, DupCase{"F2", {F2}, false},
                                           DupCase{"F9", {F9}, false}));

TEST(Duplicate, MenuShowsBothChoicesOverTheDialogPlace) {
    TempDir dir;
    dir.write("NEGS.BWN", A1);
    dir.write("OUT.BWN", A1);
    harness::Run run = gray(read_then_save("A1").snap(), dir);
    harness::Screen sc = run.screen(0);
    EXPECT_NE(sc.row(10).find(" Record With Duplicate Negative I.D. Exists "), std::string::npos)
        << sc.dump();
    EXPECT_EQ(sc.text(16, 11, 42), "     Replace This Record With The New One.");
    EXPECT_EQ(sc.text(16, 12, 42), "     Do Not Replace This Duplicate Record.");
}

TEST(Save, MissingIdentifierOrTimeIsErrorThreeAndWritesNothing) {
    TempDir dir;
    fix::Bw no_time = rec("A1", 0);
    dir.write("NEGS.BWN", fix::bwn(no_time));
    struct Case {
        const char* what;
        Script s;
    } cases[] = {
        {"fresh start", Script().key(F6).snap()},
        {"record without a time",
         [] {
             Script s;
             fix::read_keys(s, "", "NEGS", "A1").key(F6).snap();
             return s;
         }()},
    };
    for (const Case& c : cases) {
        harness::Run run = gray(c.s, dir);
        harness::Screen sc = run.screen(0);
        EXPECT_NE(fix::error_line(sc).find("Exposure Time or Negative I.D. Missing."), std::string::npos)
            << c.what << "\n"
            << sc.dump();
        EXPECT_FALSE(fix::shows(sc, " File Name Entry ")) << c.what;
    }
    EXPECT_FALSE(dir.exists("OUT.BWN"));
}

// ---- F2, Esc and the required fields ---------------------------------------

TEST(Dialogs, F2AbandonsWithoutEndingTheModule) {
    TempDir dir;
    dir.write("NEGS.BWN", A1);
    // F2 from each field of the read dialog, and from the save dialog after a read
    std::vector<Script> scripts;
    scripts.push_back(Script().snap().key(F5).key(F2).snap());
    scripts.push_back(Script().snap().key(F5).keys("C:\\X").key(ENTER).keys("NEGS").key(F2).snap());
    scripts.push_back(Script().snap().key(F5).key(ENTER).keys("NEGS").key(ENTER).keys("A1").key(F2).snap());
    {
        Script s;
        fix::read_keys(s, "", "NEGS", "A1").snap().key(F6).key(ENTER).keys("OUT").key(F2).snap();
        scripts.push_back(s);
    }
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        harness::Run run = gray(scripts[k], dir);
        ASSERT_EQ(run.snaps(), 3u) << k;
        harness::Screen before = run.screen(0), after = run.screen(1);
        EXPECT_EQ(std::memcmp(before.s.cells, after.s.cells, sizeof before.s.cells), 0)
            << "script " << k << "\n"
            << before.dump() << after.dump();
        EXPECT_TRUE(run.r.ran_out) << k;
        EXPECT_EQ(run.r.next_program, "") << k;
    }
    EXPECT_FALSE(dir.exists("OUT.BWN"));
}

TEST(Dialogs, F2OnTheMainScreenAfterADialogStillEndsTheModule) {
    TempDir dir;
    harness::Run run = gray(Script().key(F5).key(F2).key(F2), dir);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.r.ran_out);
}

TEST(Dialogs, EscWithTheFieldsFilledGoesAhead) {
    TempDir dir;
    dir.write("NEGS.BWN", A1);
    Script s;
    s.key(F5).key(ENTER).keys("NEGS").key(ENTER).keys("A1").key(ESC).snap();
    s.key(F6).key(ENTER).keys("OUT").key(ESC).snap();
    harness::Run run = gray(s, dir);
    EXPECT_EQ(value(run.screen(0), 4, 2), "A1") << run.screen(0).dump();
    EXPECT_EQ(dir.read("OUT.BWN"), A1);
}

TEST(Dialogs, EmptyRequiredFieldShowsItsErrorAndTheEntryRunsAgain) {
    TempDir dir;
    dir.write("NEGS.BWN", A1);
    struct Case {
        const char* what;
        Script s;
        const char* error;
    } cases[] = {
        {"read, no file name", Script().key(F5).key(ENTER).key(ENTER).key(ENTER).snap(),
         "No File Name Entry."},
        {"read, Esc without a file name", Script().key(F5).key(ESC).snap(), "No File Name Entry."},
        {"read, no identifier", Script().key(F5).key(ENTER).keys("NEGS").key(ENTER).key(ENTER).snap(),
         "No Negative I.D. Entry."},
        {"save, no file name",
         [] {
             Script s;
             fix::read_keys(s, "", "NEGS", "A1").key(F6).key(ENTER).key(ENTER).snap();
             return s;
         }(),
         "No File Name Entry."},
    };
    for (const Case& c : cases) {
        Script s = c.s;
        // after Enter the same dialog is back with what was typed so far
        s.key(ENTER).snap();
        harness::Run run = gray(s, dir);
        ASSERT_GE(run.snaps(), 2u) << c.what;
        EXPECT_NE(fix::error_line(run.screen(0)).find(c.error), std::string::npos) << c.what << "\n"
                                                                                   << run.screen(0).dump();
        harness::Screen again = run.screen(1);
        EXPECT_FALSE(fix::shows(again, "ERROR CONDITION")) << c.what;
        EXPECT_TRUE(fix::shows(again, " File Name Entry ")) << c.what << "\n" << again.dump();
    }
}

TEST(Dialogs, ErrorThenFilledFieldCompletesTheRead) {
    TempDir dir;
    dir.write("NEGS.BWN", A1);
    Script s;
    // no identifier: error 7, then the entry again on the same text
    s.key(F5).key(ENTER).keys("NEGS").key(ENTER).key(ENTER).key(ENTER);
    // the entry starts again at the path field
    s.key(ENTER).key(ENTER).keys("A1").key(ENTER).snap();
    harness::Run run = gray(s, dir);
    EXPECT_EQ(value(run.screen(0), 4, 2), "A1") << run.screen(0).dump();
}

// ---- files that cannot be written ------------------------------------------

// Runs the program as an unprivileged user when the tests run as root, so
// that file permissions apply.
harness::Run gray_unprivileged(const Script& s, const TempDir& dir) {
    if (geteuid() != 0) return gray(s, dir);
    chmod(dir.path.c_str(), 0777);
    if (seteuid(65534) != 0) return gray(s, dir);
    harness::Run run = gray(s, dir);
    if (seteuid(0) != 0) ADD_FAILURE() << "could not return to root";
    return run;
}

TEST(Save, FileThatCannotBeOpenedOrCreatedIsErrorFourAndStaysUnchanged) {
    TempDir dir;
    dir.write("NEGS.BWN", fix::bwn(rec("C3", 15)));
    chmod(dir.file("NEGS.BWN").c_str(), 0644);
    const std::string old = A1 + B2;

    {  // a read-only file
        dir.write("OUT.BWN", old);
        chmod(dir.file("OUT.BWN").c_str(), 0444);
        harness::Run run = gray_unprivileged(read_then_save("C3").snap(), dir);
        EXPECT_NE(fix::error_line(run.screen(0)).find("Can Not Open or Create Data File."), std::string::npos)
            << run.screen(0).dump();
        EXPECT_EQ(dir.read("OUT.BWN"), old);
    }
    {  // a directory of that name
        std::filesystem::create_directory(dir.file("DIR.BWN"));
        Script s;
        fix::read_keys(s, "", "NEGS", "C3");
        fix::save_keys(s, "", "DIR").snap();
        harness::Run run = gray(s, dir);
        EXPECT_NE(fix::error_line(run.screen(0)).find("Can Not Open or Create Data File."), std::string::npos)
            << run.screen(0).dump();
    }
}

// A FIFO would block the open or the search for ever and a device never
// ends: neither holds records.
TEST(Save, FileThatIsNoPlainFileIsErrorFourAndNothingWaits) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("NEGS.BWN", fix::bwn(rec("C3", 15)));
        c.make(dir.file("OUT.BWN"));
        Script s;
        fix::read_keys(s, "", "OUT", "C3").snap().key(ENTER);
        fix::read_keys(s, "", "NEGS", "C3");
        fix::save_keys(s, "", "OUT").snap();
        harness::Run run = gray(s, dir);
        ASSERT_EQ(run.signal, 0) << c.what;
        ASSERT_EQ(run.snaps(), 3u) << c.what;
        for (std::size_t k : {0u, 1u})
            EXPECT_NE(fix::error_line(run.screen(k)).find("Can Not Open or Create Data File."),
                      std::string::npos)
                << c.what << "\n"
                << run.screen(k).dump();
    }
}

TEST(Save, AppendAfterATrailingPieceKeepsThePieceAndFindsTheNewRecord) {
    TempDir dir;
    dir.write("NEGS.BWN", fix::bwn(rec("C3", 15)));
    const std::string old = A1 + std::string(50, 'Q');
    dir.write("OUT.BWN", old);
    Script s = read_then_save("C3");
    fix::read_keys(s, "", "OUT", "C3").snap();
    harness::Run run = gray(s, dir);
    const std::string out = dir.read("OUT.BWN");
    ASSERT_EQ(out.size(), 3u * REC);
    EXPECT_EQ(out.substr(0, old.size()), old);
    EXPECT_EQ(out.substr(std::size_t{2} * REC), fix::bwn(rec("C3", 15)));
    EXPECT_EQ(value(run.screen(0), 6, 5), "15.00") << run.screen(0).dump();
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
        EXPECT_EQ(value(sc, 2, 13), std::string(11, 'D') + "  ") << sc.dump();
        EXPECT_EQ(value(sc, 6, 5), "0.00 ") << c.fs;
        EXPECT_EQ(value(sc, 8, 5), c.shown) << c.fs;
        EXPECT_EQ(value(sc, 10, 5), "0.00 ") << c.fs;
        EXPECT_EQ(value(sc, 14, 5), "0.00 ") << c.fs;
        // the paper line is cut at the window's right edge, the grade at 39
        EXPECT_EQ(value(sc, 16, 51), std::string(51, 'P')) << c.fs;
        EXPECT_EQ(value(sc, 18, 40), std::string(39, 'C') + " ") << c.fs;
        // every exposure time is blank
        for (int r = 0; r < 8; ++r) EXPECT_EQ(sc.text(70, 2 + r, 6), std::string(6, ' ')) << r;
        // the report prints the texts bounded and the numbers as 0
        EXPECT_NE(run.r.printer.find(" Exposure Time: ---------   0.00\r\n"), std::string::npos);
        EXPECT_NE(run.r.printer.find(" " + std::string(70, 'P') + "\r\n"), std::string::npos);
    }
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
