// The record files of every printing module through its F5 and F6 dialogs:
// the search by identifier, the values a read shows, the dialogs' layout,
// help and errors, the path rules, appending, the duplicate menu, and the
// files that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/module_cases.h"
#include "support/record_fixtures.h"

using harness::Script;
using harness::TempDir;
using modcase::Module;

namespace {

// A value on the main screen: column 27 of a form row, inside the frame.
std::string value(const harness::Screen& sc, int row, int n) { return sc.text(28, row + 1, n); }

// The width comes from own_shown even when the result is compared with own_blank, so both strings
// of a module must have the same length for either comparison to hold.
std::string own_value(const Module& m, const harness::Screen& sc) {
    return sc.text(m.own_x, m.own_y, static_cast<int>(std::strlen(m.own_shown)));
}

// Converts once, so that the offsets, substr lengths and size comparisons below use the same
// unsigned type as std::string.
std::size_t size_of(const Module& m) { return static_cast<std::size_t>(m.record_size); }

// The conversion to std::string is what makes + join the two parts. The extension differs by
// module, so tests build a name through this instead of writing it out.
std::string file(const char* name, const Module& m) { return name + std::string(m.ext); }

// A whole record of m: the common fields, then the module's own bytes.
std::string rec(const Module& m, const std::string& id, double time, bool alt = false) {
    // The usual values come first and alt goes on to the module's record builder, so two records
    // with the same identifier can differ in time as well as in the module's own bytes.
    fix::Common c;
    fix::usual_print(c, id, time);
    return m.record(c, alt);
}
// The exposure times tell these records apart: A1 has 10, B2 has 20 and the second A1 has 30. A
// read of A1 that shows 30.00 would have taken the later record.
std::string A1(const Module& m) { return rec(m, "A1", 10); }
std::string B2(const Module& m) { return rec(m, "B2", 20); }
std::string A1b(const Module& m) { return rec(m, "A1", 30, true); }  // A1 again, other values

// Reads identifier id of NEGS into the working record, then saves it into
// OUT, then the extra keys.
Script read_then_save(const std::string& id, const Script& extra = Script()) {
    Script s;
    fix::read_keys(s, "", "NEGS", id);
    fix::save_keys(s, "", "OUT");
    // The extra keys go behind the save's own, so they answer whatever the save put on the screen,
    // such as the duplicate menu.
    for (const auto& e : extra.events) s.events.push_back(e);
    return s;
}

// Compares the bytes of the cell arrays alone. The cursor shape is a separate member, so a
// difference there goes unnoticed here and needs its own check.
bool same_cells(const harness::Screen& a, const harness::Screen& b) {
    return std::memcmp(a.s.cells, b.s.cells, sizeof a.s.cells) == 0;
}

// ---- reading through the dialog ------------------------------------------

struct ReadCase {
    // A name for failure messages; the module takes no part in it.
    const char* what;
    // A function and not a string, because the bytes depend on the module's record size and own
    // fields. Lambdas without captures convert to this pointer type.
    std::string (*file)(const Module& m);  // contents of NEGS, or null for no file
    const char* id;
    const char* time;  // shown exposure time, or null for an error
    // Must be set when time is null, since the test then passes it to std::string::find; a row
    // with a time leaves it null.
    const char* error;
};

// GoogleTest finds this by argument lookup when it prints a parameter, which gives the row's name
// in place of a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

// In the two cut-off rows the identifier is still complete, since it sits in the first 30 bytes of
// a record. The short length alone has to rule the match out. The 70 bytes of Z in the last row
// must not hide the whole B2 record before them.
const ReadCase read_cases[] = {
    {"empty file", [](const Module&) { return std::string(); }, "A1", nullptr,
     "Can Not Find Requested Record."},
    {"no such file", nullptr, "A1", nullptr, "Can Not Open or Create Data File."},
    {"first of A1 B2 A1", [](const Module& m) { return A1(m) + B2(m) + A1b(m); }, "A1", "10.00", nullptr},
    {"second record", [](const Module& m) { return A1(m) + B2(m) + A1b(m); }, "B2", "20.00", nullptr},
    // a stride of another module's record would land inside the second one
    {"second of three", [](const Module& m) { return B2(m) + A1(m) + A1b(m); }, "A1", "10.00", nullptr},
    {"lower case does not find upper", [](const Module& m) { return A1(m) + B2(m); }, "a1", nullptr,
     "Can Not Find Requested Record."},
    {"prefix does not match", [](const Module& m) { return A1(m) + B2(m); }, "A", nullptr,
     "Can Not Find Requested Record."},
    {"trailing blank does not match", [](const Module& m) { return A1(m) + B2(m); }, "A1 ", nullptr,
     "Can Not Find Requested Record."},
    {"matching record cut to 80 bytes", [](const Module& m) { return A1(m) + B2(m).substr(0, 80); }, "B2",
     nullptr, "Can Not Find Requested Record."},
    {"matching record one byte short",
     [](const Module& m) { return A1(m) + B2(m).substr(0, size_of(m) - 1); }, "B2", nullptr,
     "Can Not Find Requested Record."},
    {"oversized file: whole records then a piece",
     [](const Module& m) { return A1(m) + B2(m) + std::string(70, 'Z'); }, "B2", "20.00", nullptr},
};

// Each parameter pairs a module with one row of the table, which the tests unpack as m and c.
MODULE_CASE_SUITE(ReadDialog, ReadCase, read_cases);

// Runs one read and looks at the screen twice, before and after an Enter. After a successful read
// the shown values are checked on the first picture. After a failed one the error text is on the
// first, and the module's own field is checked on the second, once the window has gone.
TEST_P(ReadDialog, FindsTheFirstExactMatchOrShowsTheError) {
    const auto& [m, c] = GetParam();
    TempDir dir;
    // With a null function no file is written, which is the case where NEGS can't be opened.
    if (c.file) dir.write(file("NEGS", m), c.file(m));
    Script s;
    fix::read_keys(s, "", "NEGS", c.id).snap().key(ENTER).snap();  // Enter: the error window goes
    harness::Run run = modcase::run(m, s, dir);
    ASSERT_EQ(run.signal, 0) << c.what;
    ASSERT_EQ(run.snaps(), 3u) << c.what;  // and the final screen
    harness::Screen sc = run.screen(0);
    if (c.time) {
        EXPECT_EQ(value(sc, 6, 5), c.time) << c.what << "\n" << sc.dump();
        // Two cells are enough here because the rows that expect a time all look for a two-letter
        // identifier.
        EXPECT_EQ(value(sc, 4, 2), std::string(c.id)) << c.what;
        EXPECT_EQ(own_value(m, sc), m.own_shown) << c.what;
        EXPECT_FALSE(fix::shows(sc, "ERROR CONDITION")) << c.what;
    } else {
        EXPECT_NE(fix::error_line(sc).find(c.error), std::string::npos) << c.what << "\n" << sc.dump();
        // the working record is unchanged: the identifier row still shows its leader only
        EXPECT_EQ(value(sc, 4, 20), std::string(20, ' ')) << c.what;
        EXPECT_EQ(own_value(m, run.screen(1)), m.own_blank) << c.what << "\n" << run.screen(1).dump();
    }
    // The script ran out while the module was still waiting for keys, so neither a match nor an
    // error ended it, and no other program was asked for.
    EXPECT_TRUE(run.r.ran_out) << c.what;
    EXPECT_EQ(run.r.next_program, "") << c.what;
}

MODULE_SUITE(ReadValues);

// A record read over a longer one leaves none of the old digits behind.
TEST_P(ReadValues, ShorterNumbersWipeTheLongerOnesBefore) {
    const Module& m = GetParam();
    TempDir dir;
    // Each value is chosen to take more columns than its counterpart in A1. Writing 10.00 over
    // 123.45 without wiping would leave 10.005, and 5.33 over 53.33 would leave 5.333.
    fix::Common big;
    big.id = "BIG";
    big.time = 123.45;
    big.fs = 3;
    big.ns = 100;
    big.ps = 800;
    big.mag = 53.33;
    dir.write(file("NEGS", m), m.record(big, false) + A1(m));
    Script s;
    // Both reads belong to one run, because the second has to draw over what the first left on the
    // screen.
    fix::read_keys(s, "", "NEGS", "BIG").snap();
    fix::read_keys(s, "", "NEGS", "A1").snap();
    harness::Run run = modcase::run(m, s, dir);
    ASSERT_EQ(run.signal, 0);
    harness::Screen before = run.screen(0), sc = run.screen(1);
    // Stops the test if the longer number never appeared, since the checks after it would then
    // prove nothing about wiping. Seven columns are compared so that the blanks behind the number
    // count too.
    ASSERT_EQ(value(before, 6, 7), "123.45 ") << before.dump();
    EXPECT_EQ(value(sc, 6, 7), "10.00  ") << sc.dump();
    EXPECT_EQ(value(sc, 10, 7), "1.50   ");
    EXPECT_EQ(value(sc, 12, 7), "8.00   ");
    EXPECT_EQ(value(sc, 14, 7), "5.33   ");
}

// ---- the dialogs' layout, colours and help ----------------------------------

MODULE_SUITE(DialogLayout);

// Takes three pictures in one run: the read dialog, the save dialog and the main screen after both
// are closed. The run is repeated in colour and in monochrome, with the same layout expected and
// other attributes.
TEST_P(DialogLayout, ReadAndSaveWindowsPromptsColoursAndHiddenKeys) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), A1(m));
    for (bool mono : {false, true}) {
        script::Options opt;
        opt.monochrome = mono;
        Script s;
        s.key(F5).snap().key(F2);
        // The read between the two dialogs is needed because F6 shows an error instead of its
        // dialog while the identifier or the time is missing.
        fix::read_keys(s, "", "NEGS", "A1").key(F6).snap().key(F2).snap();
        harness::Run run = modcase::run(m, s, dir, opt);
        // Three pictures from the script and the final screen.
        ASSERT_EQ(run.snaps(), 4u);
        harness::Screen rd = run.screen(0), sv = run.screen(1), back = run.screen(2);
        // The value 0x70 is the normal attribute in colour but the accent in monochrome, so the
        // expected pair has to follow the mode.
        const int normal = mono ? 0x0F : 0x70, accent = mono ? 0x70 : 0x4F;
        for (const harness::Screen* sc : {&rd, &sv}) {
            const bool reading = sc == &rd;
            // Reading has three entry rows, 11 to 13, with the frame's bottom on 14. Saving has no
            // identifier row, so its bottom moves up to 13.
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
            // The prompts on rows 11 and 12 start at column 17 and are 11 cells wide, so column 28
            // is the first cell of the entry field.
            EXPECT_EQ(sc->attr(17, 11), normal) << mono;
            EXPECT_EQ(sc->attr(28, 11), accent) << mono;  // the path field is being edited
            EXPECT_EQ(sc->attr(28, 12), normal) << mono;
            EXPECT_EQ(sc->attr(16, bottom + 1), 0x07);  // shadow below
            EXPECT_EQ(sc->s.cur_shape, CURSOR_NORMAL);
            // F1, F2 stay; F3 to F6 are hidden while the dialog is open, and
            // LIST (reading) and LAST stand in the places of F3 and F4
            EXPECT_NE(sc->row(22).find(" F1 "), std::string::npos) << sc->dump();
            EXPECT_NE(sc->row(22).find(" F2 "), std::string::npos);
            EXPECT_EQ(sc->text(25, 22, 4), reading ? " F3 " : std::string(4, ' '));
            EXPECT_EQ(sc->text(23, 23, 5), reading ? " LIST" : std::string(5, ' '));
            // The check at column 25 covers one place only; this one searches the whole row, so an
            // F3 label left anywhere else while saving is caught too.
            EXPECT_EQ(sc->row(22).find(" F3 ") != std::string::npos, reading) << "LIST only when reading";
            EXPECT_EQ(fix::shows(*sc, " LIST"), reading);
            EXPECT_TRUE(fix::shows(*sc, " LAST"));
            EXPECT_EQ(sc->text(36, 22, 4), " F4 ");
            EXPECT_EQ(sc->text(34, 23, 5), " LAST");
            for (const char* k : {" F5 ", " F6 "}) EXPECT_EQ(sc->row(22).find(k), std::string::npos) << k;
        }
        // Closing the save dialog with F2 must bring back the four labels that were hidden or
        // replaced while it was open.
        for (const char* k : {" F3 ", " F4 ", " F5 ", " F6 "})
            EXPECT_NE(back.row(22).find(k), std::string::npos) << k << "\n" << back.dump();
        // back in their places
        EXPECT_EQ(back.text(m.fkey_col[4] + 3, 22, 4), " F5 ") << back.dump();
        // The column table counts from zero, so entry 4 belongs to F5 and entry 5 to F6.
        EXPECT_EQ(back.text(m.fkey_col[5] + 3, 22, 4), " F6 ");
        EXPECT_EQ(back.s.cur_shape, CURSOR_HIDDEN);
    }
}

// Presses F1 in each entry field of both dialogs and looks for the title of the topic. Enter moves
// from one field to the next, so the number of Enters before F1 picks the field. The identifier
// field when reading and the file name field when saving share one topic.
TEST_P(DialogLayout, EachFieldShowsItsOwnHelpTopic) {
    const Module& m = GetParam();
    TempDir dir;
    // The help files have to be in the directory the module runs in before the first run starts.
    dir.copy_data(m.help_file);
    dir.copy_data("bwerr.hlp");
    dir.write(file("NEGS", m), A1(m));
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
             // The save dialog opens only after a record with an identifier and a time was read.
             // The key helpers extend a named script, so a lambda called on the spot builds it
             // inside the table.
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
        harness::Run run = modcase::run(m, c.s, dir);
        EXPECT_TRUE(fix::shows(run.screen(0), c.text)) << c.what << "\n" << run.screen(0).dump();
    }
}

// ---- the path rules -------------------------------------------------------

MODULE_SUITE(PathRules);

// The two files hold different identifiers, so the one that is found tells which directory was
// searched: A1 is only in data and B2 only in work.
TEST_P(PathRules, DriveBackslashesAndCaseAllNameTheSameFile) {
    const Module& m = GetParam();
    TempDir data;  // somewhere else than the working directory
    TempDir work;
    // the stored names differ in case from what the user types (the path
    // field upper-cases, the temporary directory's name is mixed case)
    std::string lower = std::string("roll1") + m.ext;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    data.write(lower, A1(m));
    work.write(file("ROLL1", m), B2(m));  // only an empty path finds this one

    const std::string abs = fix::dos_dir(data.path);
    // Leaves room for the longest form typed below, the directory with a backslash behind it. A
    // path of 28 characters passes, as 28 + 1 is below 30, and one of 29 stops the test before a
    // cut-off path could cause a puzzling failure.
    ASSERT_LT(abs.size() + 1, 30u) << "the path field holds 30 characters";
    struct Case {
        // The first two rows differ only in the closing backslash. The empty path stands for the
        // working directory of the run.
        std::string path;
        const char* id;
    } cases[] = {{abs, "A1"}, {abs + "\\", "A1"}, {"", "B2"}};
    for (const Case& c : cases) {
        Script s;
        fix::read_keys(s, c.path, "roll1", c.id).snap();
        harness::Run run = modcase::run(m, s, work);
        harness::Screen sc = run.screen(0);
        EXPECT_EQ(value(sc, 4, 2), c.id) << "path '" << c.path << "'\n" << sc.dump();
    }
}

TEST_P(PathRules, TotalFileNameClosesThePathWithOneBackslash) {
    // C:\DATA and C:\DATA\ give the same name; the report shows it.
    const Module& m = GetParam();
    TempDir work;
    for (const char* path : {"C:\\DATA", "C:\\DATA\\"}) {
        Script s;
        // No NEGS file is set up for this path, so Enter closes the error window of the failed
        // read before F3 prints the report. The entered name is printed although no record was
        // read.
        fix::read_keys(s, path, "NEGS", "A1").key(ENTER).key(F3);
        harness::Run run = modcase::run(m, s, work);
        // Both typed forms must give the same line, with one backslash before the file name. The
        // line end is part of the search, so extra text behind the name would fail as well.
        EXPECT_NE(run.r.printer.find(" File Name: ------------- C:\\DATA\\" + file("NEGS", m) + "\r\n"),
                  std::string::npos)
            << path;
    }
}

// ---- saving ---------------------------------------------------------------

MODULE_SUITE(Save);

TEST_P(Save, NewFileHoldsTheCommonFieldsFieldByFieldAndTheModulesOwnBytes) {
    const Module& m = GetParam();
    TempDir dir;
    fix::Common c;
    // The length of 7 is needed, because a plain literal would stop at the NUL. The search for S1
    // must end its comparison there, and the bytes of junk must not reach the saved file.
    c.id = std::string("S1\0junk", 7);
    c.date = "08 APR 1993";
    c.time = 125;
    c.fs = 6;
    c.ns = 1.5;
    c.ps = 8;
    c.mag = 5.33;
    // Uses the alternative own bytes, kept in src so that the saved tail can be compared with
    // exactly what was read.
    const std::string src = m.record(c, true);
    dir.write(file("NEGS", m), src);
    harness::Run run = modcase::run(m, read_then_save("S1").snap(), dir);
    ASSERT_EQ(run.signal, 0);
    const std::string out = dir.read(file("OUT", m));
    // The offsets below depend on a single whole record. The fields follow one another without
    // padding: 30 + 12 gives 42 for the time, 8 more gives 50 for the 16-bit number, and 2 more
    // gives 52 for the next double. A change that aligned the doubles would break files already
    // written.
    ASSERT_EQ(out.size(), size_of(m)) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, 30), fix::text("S1", 30));  // zeros behind the NUL
    EXPECT_EQ(out.substr(30, 12), fix::text("08 APR 1993", 12));
    EXPECT_EQ(fix::get_f64(out, 42), 125.0);
    EXPECT_EQ(fix::get_i16(out, 50), 6);
    EXPECT_EQ(fix::get_f64(out, 52), 1.5);
    EXPECT_EQ(fix::get_f64(out, 60), 8.0);
    EXPECT_EQ(fix::get_f64(out, 68), 5.33);
    // The bytes behind the common fields belong to the module and have to pass through a read and
    // a save unchanged.
    EXPECT_EQ(out.substr(fix::COMMON_BYTES), src.substr(fix::COMMON_BYTES));
}

// The saves run in the opposite order to the records in NEGS, so the result shows that OUT follows
// the order of saving: B2 created the file and A1 went behind it.
TEST_P(Save, SecondIdentifierIsAppended) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), A1(m) + B2(m));
    Script s = read_then_save("B2");
    fix::read_keys(s, "", "NEGS", "A1");
    fix::save_keys(s, "", "OUT");
    harness::Run run = modcase::run(m, s, dir);
    const std::string out = dir.read(file("OUT", m));
    ASSERT_EQ(out.size(), 2 * size_of(m)) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, size_of(m)), B2(m));
    EXPECT_EQ(out.substr(size_of(m)), A1(m));
}

// The replaced record stands in the middle, with A1 before it and a second A1 behind it, so a
// write at a wrong offset or of a wrong length would damage a neighbour. The new B2 has time 44
// against 20 in the old one.
TEST_P(Save, DuplicateReplacesExactlyOneRecordAndANewIdentifierAppends) {
    const Module& m = GetParam();
    const std::size_t n = size_of(m);
    TempDir dir;
    const std::string newer = rec(m, "B2", 44, true), z3 = rec(m, "Z3", 15);
    dir.write(file("NEGS", m), newer + z3);
    const std::string old = A1(m) + B2(m) + A1b(m);
    dir.write(file("OUT", m), old);

    Script s = read_then_save("B2");
    s.key(ENTER);  // replace
    // This second save comes in the same run, after a replacement in the middle of the file, and
    // must still go to the end: three old records and one new make four.
    fix::read_keys(s, "", "NEGS", "Z3");
    fix::save_keys(s, "", "OUT");
    harness::Run run = modcase::run(m, s, dir);
    ASSERT_EQ(run.signal, 0);
    const std::string out = dir.read(file("OUT", m));
    ASSERT_EQ(out.size(), old.size() + n) << run.final_screen().dump();
    EXPECT_EQ(out.substr(0, n), A1(m));
    EXPECT_EQ(out.substr(n, n), newer);
    EXPECT_EQ(out.substr(2 * n, n), A1b(m));
    EXPECT_EQ(out.substr(3 * n), z3);
}

struct DupCase {
    const char* what;
    std::vector<int> keys;  // in the duplicate menu
    // True when the first record of OUT is expected to become the new one; otherwise the file must
    // stay as it was.
    bool replaced;
};

// Prints the row's name for GoogleTest, as the one for ReadCase does.
void PrintTo(const DupCase& c, std::ostream* os) { *os << c.what; }

// A lone Enter replaces, so the first line is the one selected when the menu opens. Leaving
// through Esc, F2 or F9 counts as a refusal.
const DupCase dup_cases[] = {
    {"Enter on the first line", {ENTER}, true},
    {"second line", {DOWN, ENTER}, false},
    {"down, up, enter", {DOWN, UP, ENTER}, true},
    {"Esc", {ESC}, false},
    {"F2", {F2}, false},
    {"F9", {F9}, false},
};

MODULE_CASE_SUITE(Duplicate, DupCase, dup_cases);

// OUT holds A1 twice, and only the first may change. The size has to stay the same in every row,
// since a replacement is made in place and a refusal must not append the record instead.
TEST_P(Duplicate, OnlyTheFirstChoiceReplacesAndOnlyThatRecord) {
    const auto& [m, c] = GetParam();
    const std::size_t n = size_of(m);
    TempDir dir;
    const std::string newer = rec(m, "A1", 44);
    dir.write(file("NEGS", m), newer);
    const std::string old = A1(m) + B2(m) + A1b(m);  // A1, B2 and A1 again
    dir.write(file("OUT", m), old);
    Script extra;
    for (int k : c.keys) extra.key(k);
    // Taken after the menu keys, so that the last check can tell that the menu has closed.
    extra.snap();
    harness::Run run = modcase::run(m, read_then_save("A1", extra), dir);
    ASSERT_EQ(run.signal, 0) << c.what;
    const std::string out = dir.read(file("OUT", m));
    ASSERT_EQ(out.size(), old.size()) << c.what;
    EXPECT_EQ(out.substr(0, n), c.replaced ? newer : A1(m)) << c.what;
    // Covers B2 and the second A1, which stay untouched whichever line was chosen.
    EXPECT_EQ(out.substr(n), old.substr(n)) << c.what;
    EXPECT_TRUE(run.r.ran_out) << c.what;  // the module kept running
    EXPECT_FALSE(fix::shows(run.screen(0), "Record With Duplicate")) << c.what;
}

TEST_P(Save, DuplicateMenuShowsBothChoicesOverTheDialogPlace) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), A1(m));
    dir.write(file("OUT", m), A1(m));
    // No keys follow the save, so the picture is taken with the menu still open. Its title is on
    // row 10, the row where the file dialog has its own.
    harness::Run run = modcase::run(m, read_then_save("A1").snap(), dir);
    harness::Screen sc = run.screen(0);
    EXPECT_NE(sc.row(10).find(" Record With Duplicate Negative I.D. Exists "), std::string::npos)
        << sc.dump();
    EXPECT_EQ(sc.text(16, 11, 42), "     Replace This Record With The New One.");
    EXPECT_EQ(sc.text(16, 12, 42), "     Do Not Replace This Duplicate Record.");
}

// The first script has neither an identifier nor a time. The second has read A1 with a time of 0,
// which counts as missing, so an identifier alone is not enough.
TEST_P(Save, MissingIdentifierOrTimeIsErrorThreeAndWritesNothing) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), rec(m, "A1", 0));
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
        harness::Run run = modcase::run(m, c.s, dir);
        harness::Screen sc = run.screen(0);
        EXPECT_NE(fix::error_line(sc).find("Exposure Time or Negative I.D. Missing."), std::string::npos)
            << c.what << "\n"
            << sc.dump();
        // The error comes in place of the file dialog, before a name can be entered.
        EXPECT_FALSE(fix::shows(sc, " File Name Entry ")) << c.what;
    }
    EXPECT_FALSE(dir.exists(file("OUT", m)));
}

// With a record size of n, OUT starts with n + 50 bytes. The new record must begin at the next
// multiple of n, which is 2n, making the file 3n long. Put directly behind the piece, it would lie
// off the steps the search takes and could not be found.
TEST_P(Save, AppendAfterATrailingPieceKeepsThePieceAndFindsTheNewRecord) {
    const Module& m = GetParam();
    const std::size_t n = size_of(m);
    TempDir dir;
    dir.write(file("NEGS", m), rec(m, "C3", 15));
    const std::string old = A1(m) + std::string(50, 'Q');
    dir.write(file("OUT", m), old);
    Script s = read_then_save("C3");
    // Reads the record back from OUT in the same run, which shows that the search reaches it past
    // the piece.
    fix::read_keys(s, "", "OUT", "C3").snap();
    harness::Run run = modcase::run(m, s, dir);
    const std::string out = dir.read(file("OUT", m));
    ASSERT_EQ(out.size(), 3 * n);
    // Checks the old bytes with the piece included. The filling between the piece and offset 2n is
    // left unchecked.
    EXPECT_EQ(out.substr(0, old.size()), old);
    EXPECT_EQ(out.substr(2 * n), rec(m, "C3", 15));
    EXPECT_EQ(value(run.screen(0), 6, 5), "15.00") << run.screen(0).dump();
}

// ---- files that cannot be written ------------------------------------------

// Runs the program as an unprivileged user when the tests run as root, so
// that file permissions apply.
harness::Run run_unprivileged(const Module& m, const Script& s, const TempDir& dir) {
    // An ordinary user is already bound by the permission bits; root would open a read-only file
    // for writing regardless.
    if (geteuid() != 0) return modcase::run(m, s, dir);
    // The directory is opened to everyone first, because the chmod needs the rights that the
    // seteuid gives up. If either call fails, the run goes ahead without the change of user.
    if (chmod(dir.path.c_str(), 0777) != 0 || seteuid(65534) != 0) return modcase::run(m, s, dir);
    harness::Run run = modcase::run(m, s, dir);
    // Only the effective user was changed, so the process can switch back. It has to, as the rest
    // of the test and those after it run in the same process. A failure is recorded and the run is
    // still returned.
    if (seteuid(0) != 0) ADD_FAILURE() << "could not return to root";
    return run;
}

TEST_P(Save, FileThatCannotBeOpenedOrCreatedIsErrorFourAndStaysUnchanged) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), rec(m, "C3", 15));
    // The other user must be able to read NEGS. Otherwise the read would fail first and the test
    // would see an error about the wrong file.
    ASSERT_EQ(chmod(dir.file(file("NEGS", m)).c_str(), 0644), 0);
    const std::string old = A1(m) + B2(m);

    {  // a read-only file
        dir.write(file("OUT", m), old);
        ASSERT_EQ(chmod(dir.file(file("OUT", m)).c_str(), 0444), 0);
        harness::Run run = run_unprivileged(m, read_then_save("C3").snap(), dir);
        EXPECT_NE(fix::error_line(run.screen(0)).find("Can Not Open or Create Data File."), std::string::npos)
            << run.screen(0).dump();
        EXPECT_EQ(dir.read(file("OUT", m)), old);
    }
    {  // a directory of that name
        // No change of user is needed here, since opening a directory for writing fails for root
        // as well.
        std::filesystem::create_directory(dir.file(file("DIR", m)));
        Script s;
        fix::read_keys(s, "", "NEGS", "C3");
        fix::save_keys(s, "", "DIR").snap();
        harness::Run run = modcase::run(m, s, dir);
        EXPECT_NE(fix::error_line(run.screen(0)).find("Can Not Open or Create Data File."), std::string::npos)
            << run.screen(0).dump();
        EXPECT_TRUE(std::filesystem::is_directory(dir.file(file("DIR", m))));
    }
}

// A FIFO would block the open or the search for ever and a device never
// ends: neither holds records.
TEST_P(Save, FileThatIsNoPlainFileIsErrorFourAndNothingWaits) {
    const Module& m = GetParam();
    struct Case {
        const char* what;
        // The lambdas return void because ASSERT_EQ requires it. A failed assertion in one leaves
        // only the lambda, and the test body goes on.
        void (*make)(const std::string& path);
    } cases[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, since both create a special file under the same name.
        TempDir dir;
        dir.write(file("NEGS", m), rec(m, "C3", 15));
        c.make(dir.file(file("OUT", m)));
        Script s;
        // Tries OUT in both directions. Enter closes the first error, and the read from NEGS then
        // supplies a valid record, without which F6 would stop at the missing identifier and never
        // try to open OUT.
        fix::read_keys(s, "", "OUT", "C3").snap().key(ENTER);
        fix::read_keys(s, "", "NEGS", "C3");
        fix::save_keys(s, "", "OUT").snap();
        harness::Run run = modcase::run(m, s, dir);
        ASSERT_EQ(run.signal, 0) << c.what;
        ASSERT_EQ(run.snaps(), 3u) << c.what;
        // Picture 0 is the failed read and picture 1 the failed save; both must give the same
        // error.
        for (std::size_t k : {0u, 1u})
            EXPECT_NE(fix::error_line(run.screen(k)).find("Can Not Open or Create Data File."),
                      std::string::npos)
                << c.what << "\n"
                << run.screen(k).dump();
    }
}

// ---- F2, Esc and the required fields ---------------------------------------

MODULE_SUITE(FileDialogs);

// Each script takes one picture before the dialog opens and one after F2, and the two must match
// cell for cell. With the final screen that makes three.
TEST_P(FileDialogs, F2AbandonsWithoutEndingTheModule) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), A1(m));
    // F2 from each field of the read dialog, and from the save dialog after a read
    std::vector<Script> scripts;
    scripts.push_back(Script().snap().key(F5).key(F2).snap());
    scripts.push_back(Script().snap().key(F5).keys("C:\\X").key(ENTER).keys("NEGS").key(F2).snap());
    scripts.push_back(Script().snap().key(F5).key(ENTER).keys("NEGS").key(ENTER).keys("A1").key(F2).snap());
    {
        Script s;
        // Here the first picture comes after the read, because the values it puts on the main
        // screen would otherwise count as a difference.
        fix::read_keys(s, "", "NEGS", "A1").snap().key(F6).key(ENTER).keys("OUT").key(F2).snap();
        scripts.push_back(s);
    }
    for (std::size_t k = 0; k < scripts.size(); ++k) {
        harness::Run run = modcase::run(m, scripts[k], dir);
        ASSERT_EQ(run.snaps(), 3u) << k;
        harness::Screen before = run.screen(0), after = run.screen(1);
        EXPECT_TRUE(same_cells(before, after)) << "script " << k << "\n" << before.dump() << after.dump();
        EXPECT_TRUE(run.r.ran_out) << k;
        EXPECT_EQ(run.r.next_program, "") << k;
    }
    EXPECT_FALSE(dir.exists(file("OUT", m)));
}

// The first F2 closes the dialog and the second reaches the main screen. The module then ends by
// itself, so ran_out stays false, unlike in the tests where it is left waiting for keys.
TEST_P(FileDialogs, F2OnTheMainScreenAfterADialogStillEndsTheModule) {
    TempDir dir;
    harness::Run run = modcase::run(GetParam(), Script().key(F5).key(F2).key(F2), dir);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.r.ran_out);
}

// Esc in a file dialog accepts the entries as they stand, in contrast to F2 here and to Esc in the
// duplicate menu, which both give up. The save is proved by the file, which must equal the record
// read.
TEST_P(FileDialogs, EscWithTheFieldsFilledGoesAhead) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), A1(m));
    Script s;
    s.key(F5).key(ENTER).keys("NEGS").key(ENTER).keys("A1").key(ESC).snap();
    s.key(F6).key(ENTER).keys("OUT").key(ESC).snap();
    harness::Run run = modcase::run(m, s, dir);
    EXPECT_EQ(value(run.screen(0), 4, 2), "A1") << run.screen(0).dump();
    EXPECT_EQ(dir.read(file("OUT", m)), A1(m));
}

// Each script leaves one required field empty and takes a picture of the error. The path is not
// among them, as an empty one is allowed.
TEST_P(FileDialogs, EmptyRequiredFieldShowsItsErrorAndTheEntryRunsAgain) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), A1(m));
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
        // Works on a copy, because the table rows are const in this loop and the script still
        // needs its closing keys.
        Script s = c.s;
        // after Enter the same dialog is back with what was typed so far
        s.key(ENTER).snap();
        harness::Run run = modcase::run(m, s, dir);
        // Makes sure that picture 1 exists before it is used below.
        ASSERT_GE(run.snaps(), 2u) << c.what;
        EXPECT_NE(fix::error_line(run.screen(0)).find(c.error), std::string::npos) << c.what << "\n"
                                                                                   << run.screen(0).dump();
        harness::Screen again = run.screen(1);
        EXPECT_FALSE(fix::shows(again, "ERROR CONDITION")) << c.what;
        EXPECT_TRUE(fix::shows(again, " File Name Entry ")) << c.what << "\n" << again.dump();
    }
}

TEST_P(FileDialogs, ErrorThenFilledFieldCompletesTheRead) {
    const Module& m = GetParam();
    TempDir dir;
    dir.write(file("NEGS", m), A1(m));
    Script s;
    // no identifier: error 7, then the entry again on the same text
    s.key(F5).key(ENTER).keys("NEGS").key(ENTER).key(ENTER).key(ENTER);
    // the entry starts again at the path field
    s.key(ENTER).key(ENTER).keys("A1").key(ENTER).snap();
    harness::Run run = modcase::run(m, s, dir);
    EXPECT_EQ(value(run.screen(0), 4, 2), "A1") << run.screen(0).dump();
}

}  // namespace
