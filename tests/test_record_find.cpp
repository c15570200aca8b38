// Finding records again: the list of a record file behind F3 in the read
// dialog, the last file recalled by F4 in the two file dialogs, and the CSV
// export of the record files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codec_cp437.h"
#include "grayexp/grayexp.h"
#include "module/csv.h"
#include "module/list.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using harness::Screen;
using harness::Script;
using harness::TempDir;

namespace {

fix::Bw rec(const std::string& id, double time) { return fix::bw_print(id, time); }

// Two records share the identifier A1: only their times tell them apart.
const std::string DUPES = fix::bwn(rec("A1", 10)) + fix::bwn(rec("B2", 20)) + fix::bwn(rec("A1", 30));

harness::Run gray(const Script& s, const TempDir& dir) { return harness::run(grayexp::main, s, dir.path); }

// The read dialog with the file named, the cursor left on the identifier.
Script& to_list(Script& s, const std::string& file) {
    return s.key(F5).key(ENTER).keys(file).key(ENTER).key(F3);
}

// The list window: frame at row 1, its lines from row 2, text from column 1.
constexpr int TOP = 2;
std::string line(const Screen& sc, int r) { return sc.text(1, TOP + r, LIST_LINE); }
bool marked(const Screen& sc, int r) { return sc.attr(1, TOP + r) == 0x4F && sc.attr(76, TOP + r) == 0x4F; }
int marker(const Screen& sc) {
    for (int r = 0; r < LIST_ROWS; ++r)
        if (marked(sc, r)) return r;
    return -1;
}
bool list_open(const Screen& sc) { return sc.row(1).find(" Record List ") != std::string::npos; }
bool dialog_open(const Screen& sc) { return sc.row(10).find(" File Name Entry ") != std::string::npos; }

std::string value(const Screen& sc, int row, int n) { return sc.text(28, row + 1, n); }

// ---- the list -------------------------------------------------------------

TEST(RecordList, OneLinePerRecordInFileOrderWithTheFirstMarked) {
    TempDir dir;
    dir.write("NEGS.BWN", DUPES);
    Script s;
    to_list(s, "NEGS").snap();
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0);
    const Screen sc = run.screen(0);
    ASSERT_TRUE(list_open(sc)) << sc.dump();
    // identifier, date, time, lens opening, then paper (up to its bracket) and grade
    const std::string rest = " 08 APR 1993  10.00 f 5.6  ILFORD MULTIGRAD GRADE 2     ";
    EXPECT_EQ(line(sc, 0), "A1" + std::string(18, ' ') + rest) << sc.dump();
    EXPECT_EQ(line(sc, 1).substr(0, 40), "B2" + std::string(18, ' ') + " 08 APR 1993  20.00 ");
    EXPECT_EQ(line(sc, 2).substr(0, 40), "A1" + std::string(18, ' ') + " 08 APR 1993  30.00 ");
    EXPECT_EQ(line(sc, 3), std::string(LIST_LINE, ' '));
    EXPECT_EQ(marker(sc), 0);
    // LIST and LAST make way while the list is open
    EXPECT_FALSE(fix::shows(sc, " LIST")) << sc.dump();
    EXPECT_FALSE(fix::shows(sc, " LAST"));
}

// Choosing a line reads the record at that place, the second A1 included.
TEST(RecordList, EnterReadsTheChosenRecordByItsPlace) {
    struct Case {
        int downs;
        const char* id;
        const char* time;
    };
    for (const Case& c : {Case{0, "A1", "10.00"}, Case{1, "B2", "20.00"}, Case{2, "A1", "30.00"}}) {
        TempDir dir;
        dir.write("NEGS.BWN", DUPES);
        Script s;
        to_list(s, "NEGS").key(DOWN, c.downs).key(ENTER).snap();
        harness::Run run = gray(s, dir);
        ASSERT_EQ(run.signal, 0);
        const Screen sc = run.final_screen();
        EXPECT_FALSE(list_open(sc)) << sc.dump();
        EXPECT_FALSE(dialog_open(sc));
        EXPECT_EQ(value(sc, 4, 2), c.id) << c.downs;
        EXPECT_EQ(value(sc, 6, 5), c.time) << c.downs << "\n" << sc.dump();
        // the exposure times follow, as after a read by identifier
        EXPECT_EQ(form::opening(sc, 3), std::string(" ") + c.time);
        EXPECT_TRUE(run.r.ran_out);
    }
}

TEST(RecordList, TypedTextJumpsToTheNextIdentifierStartingWithIt) {
    TempDir dir;
    std::string file;
    for (const char* id : {"ALPHA", "BETA", "alpine", "GAMMA", "ALPS"}) file += fix::bwn(rec(id, 10));
    dir.write("NEGS.BWN", file);
    Script s;
    to_list(s, "NEGS");
    s.keys("b").snap();            // BETA
    s.keys("a").snap();            // "ba" fits nothing: "a" from the next line, alpine
    s.keys("lp").snap();           // "alp" still fits alpine
    s.keys("s").snap();            // "alps": ALPS
    s.key(DOWN).keys("g").snap();  // an arrow starts the text anew; from ALPS "g" wraps to GAMMA
    s.keys("x").snap();            // fits nothing: the marker stays
    s.key(ENTER).snap();
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0);
    const int expect[] = {1, 2, 2, 4, 3, 3};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(marker(run.screen(k)), expect[k]) << k << "\n" << run.screen(k).dump();
    EXPECT_EQ(value(run.screen(6), 4, 6), "GAMMA ");
}

// A file past any cap (250,000 records, more than the 200,000 a list once
// held): End reaches its last record, the type-ahead finds an identifier near
// the end, and Enter reads the record at that place.
TEST(RecordList, EveryRecordOfALargeFileCanBePicked) {
    constexpr long N = 250'000;
    constexpr long ZEBRA = 240'123;
    TempDir dir;
    std::string file;
    file.reserve(static_cast<std::size_t>(N) * 189);
    for (long k = 0; k < N; ++k) {
        char id[16];
        (void)std::snprintf(id, sizeof id, "N%06ld", k);
        file += fix::bwn(rec(k == ZEBRA ? "ZEBRA" : id, 10 + k % 7));
    }
    dir.write("BIG.BWN", file);
    Script s;
    to_list(s, "BIG").key(END).snap();
    s.keys("ze").snap().key(ENTER).snap();
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0);
    const Screen end = run.screen(0);
    EXPECT_EQ(marker(end), LIST_ROWS - 1) << end.dump();
    EXPECT_EQ(line(end, LIST_ROWS - 1).substr(0, 8), "N249999 ");
    EXPECT_EQ(line(end, 0).substr(0, 8), "N249982 ");
    const Screen typed = run.screen(1);
    EXPECT_EQ(line(typed, marker(typed)).substr(0, 6), "ZEBRA ") << typed.dump();
    EXPECT_EQ(value(run.screen(2), 4, 6), "ZEBRA ");
    char want[16];
    (void)std::snprintf(want, sizeof want, "%.2f", 10.0 + ZEBRA % 7);
    EXPECT_EQ(value(run.screen(2), 6, 5), want);
}

TEST(RecordList, PagesHomeAndEnd) {
    TempDir dir;
    std::string file;
    char id[8];
    for (int k = 1; k <= 45; ++k) {
        (void)std::snprintf(id, sizeof id, "R%02d", k);
        file += fix::bwn(rec(id, 10));
    }
    dir.write("NEGS.BWN", file);
    Script s;
    to_list(s, "NEGS");
    s.key(PGDN).snap().key(END).snap().key(PGUP).snap().key(HOME).snap().key(UP).snap();
    s.key(END).key(DOWN).key(ENTER).snap();
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0);
    struct Case {
        int row;
        const char* id;
    };
    // PgDn: R19 on the last row; End: R45; PgUp: 18 back, R27 at the top; Home; Up stays.
    const Case cases[] = {{17, "R19"}, {17, "R45"}, {0, "R27"}, {0, "R01"}, {0, "R01"}};
    for (int k = 0; k < 5; ++k) {
        const Screen sc = run.screen(k);
        EXPECT_EQ(marker(sc), cases[k].row) << k << "\n" << sc.dump();
        EXPECT_EQ(line(sc, cases[k].row).substr(0, 3), cases[k].id) << k;
    }
    EXPECT_EQ(value(run.screen(5), 4, 3), "R45");  // Down stops at the last record
}

// Esc and F2 leave the list for the dialog, the cursor where F3 was pressed.
TEST(RecordList, EscAndF2GoBackToTheDialog) {
    for (int key : {ESC, F2}) {
        TempDir dir;
        dir.write("NEGS.BWN", DUPES);
        Script s;
        to_list(s, "NEGS").key(key).snap().keys("B2").key(ENTER).snap();
        harness::Run run = gray(s, dir);
        ASSERT_EQ(run.signal, 0);
        const Screen back = run.screen(0);
        EXPECT_FALSE(list_open(back)) << back.dump();
        EXPECT_TRUE(dialog_open(back)) << back.dump();
        EXPECT_EQ(back.text(23, 23, 5), " LIST");
        EXPECT_EQ(value(run.screen(1), 6, 5), "20.00") << run.screen(1).dump();
        EXPECT_TRUE(run.r.ran_out) << "F2 in the list ended the module";
    }
}

TEST(RecordList, ErrorsLeaveTheDialogOpen) {
    struct Case {
        const char* what;
        std::string file;  // contents of NEGS.BWN, or "-" for none
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"no file name", "-", "", "No File Name Entry."},
        {"no such file", "-", "NEGS", "Can Not Open or Create Data File."},
        {"empty file", "", "NEGS", "Can Not Find Requested Record."},
        {"only a piece of a record", DUPES.substr(0, 100), "NEGS", "Can Not Find Requested Record."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.file != "-") dir.write("NEGS.BWN", c.file);
        Script s;
        to_list(s, c.name).snap().key(ENTER).snap();
        harness::Run run = gray(s, dir);
        ASSERT_EQ(run.signal, 0) << c.what;
        EXPECT_NE(fix::error_line(run.screen(0)).find(c.error), std::string::npos) << c.what << "\n"
                                                                                   << run.screen(0).dump();
        EXPECT_FALSE(list_open(run.screen(1))) << c.what;
        EXPECT_TRUE(dialog_open(run.screen(1))) << c.what << "\n" << run.screen(1).dump();
        EXPECT_EQ(value(run.screen(1), 4, 20), std::string(20, ' '))
            << "working record unchanged: " << c.what;
    }
}

TEST(RecordList, ColourModulesListTheirFilterPack) {
    TempDir dir;
    fix::Cs c;
    c.id = "X1";
    c.time = 12.5;
    c.fs = 4;
    c.pack = {10, 20, 30, 0, 5, 99};
    dir.write("SLIDES.COS", fix::cos(c));
    // .CNG: the common bytes, then yellow, magenta, cyan.
    std::string cng = fix::cos(c).substr(0, 76) + fix::f32(150) + fix::f32(20) + fix::f32(7);
    dir.write("NEGS.CNG", cng);
    Script s;
    to_list(s, "SLIDES").snap();
    harness::Run slide = harness::run(slidexp::main, s, dir.path);
    Script n;
    to_list(n, "NEGS").snap();
    harness::Run nega = harness::run(negaexp::main, n, dir.path);
    const std::string head = "X1" + std::string(18, ' ') + " 01 JAN 1990  12.50 f 8.0 ";
    EXPECT_EQ(line(slide.screen(0), 0), head + " Y 10 C 20 M 30 R  0 G  5 B 99") << slide.screen(0).dump();
    EXPECT_EQ(line(nega.screen(0), 0), head + " Y 150 M  20 C   7" + std::string(12, ' '))
        << nega.screen(0).dump();
}

// ---- the last file --------------------------------------------------------

// The dialog's fields on the screen: path, file name, identifier.
std::string path_field(const Screen& sc) { return sc.text(28, 11, 30); }
std::string file_field(const Screen& sc) { return sc.text(28, 12, 8); }

TEST(LastFile, F4AfterASaveFillsPathAndFileNameAndTheNextField) {
    TempDir dir;
    ::mkdir(dir.file("rolls").c_str(), 0755);
    const std::string path = "ROLLS";
    form::Form f;
    f.open(form::ID).keys("FR1").key(ENTER).time("01000");
    fix::save_keys(f.s, path, "ROLL12");
    f.open(form::ID).keys("FR2").key(ENTER);
    f.key(F6).key(F4).snap().key(ENTER);  // saving: the cursor on the file name, Enter saves
    f.time("02000");
    f.key(F5).key(F4).snap().keys("FR1").key(ENTER).snap();  // reading: on the identifier
    harness::Run run = gray(f.s, dir);
    ASSERT_EQ(run.signal, 0);
    const std::string typed = path + "\\";
    for (int k : {0, 1}) {
        const Screen sc = run.screen(k);
        EXPECT_EQ(path_field(sc), typed + std::string(30 - typed.size(), '\0')) << sc.dump();
        EXPECT_EQ(file_field(sc), std::string("ROLL12\0\0", 8));
    }
    // both records went into the one file, and the read found the first
    EXPECT_EQ(dir.read("rolls/ROLL12.BWN").size(), 2u * 189);
    EXPECT_EQ(value(run.screen(2), 4, 4), "FR1 ") << run.screen(2).dump();
    EXPECT_EQ(value(run.screen(2), 6, 5), "10.00");
}

TEST(LastFile, PickFromTheListIsALastRead) {
    TempDir dir;
    dir.write("NEGS.BWN", DUPES);
    Script s;
    to_list(s, "NEGS").key(DOWN).key(ENTER);
    s.key(F6).key(F4).snap();
    harness::Run run = gray(s, dir);
    EXPECT_EQ(file_field(run.screen(0)), std::string("NEGS\0\0\0\0", 8)) << run.screen(0).dump();
}

// Nothing to recall: before any file, and after a read that failed. The
// entry goes on in the field where F4 was pressed.
TEST(LastFile, NothingToRecallLeavesTheFieldsAsTheyAre) {
    TempDir dir;
    Script s;
    s.key(F5).key(F4).snap().key(F2);
    fix::read_keys(s, "", "NOFILE", "A1").key(ENTER);  // error 4
    s.key(F5).keys("C:").key(F4).snap().keys("X").snap();
    harness::Run run = gray(s, dir);
    ASSERT_EQ(run.signal, 0);
    const std::string empty_path(30, '\0'), empty_file(8, '\0');
    EXPECT_EQ(path_field(run.screen(0)), empty_path) << run.screen(0).dump();
    EXPECT_EQ(file_field(run.screen(0)), empty_file);
    EXPECT_EQ(path_field(run.screen(1)), "C:" + empty_path.substr(2)) << run.screen(1).dump();
    EXPECT_EQ(file_field(run.screen(1)), empty_file);
    EXPECT_EQ(path_field(run.screen(2)).substr(0, 2), "X:") << "typed into the path field again";
    EXPECT_EQ(file_field(run.screen(2)), empty_file);
}

// ---- CSV ------------------------------------------------------------------

struct CsvRun {
    int status;
    std::string out, err;
};

std::string slurp(FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    EXPECT_EQ(std::fclose(f), 0);
    return s;
}

CsvRun csv(const ModuleDesc& desc, const std::string& path) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    int status = records_csv(desc, path.c_str(), cp437_utf8, out, err);
    return {status, slurp(out), slurp(err)};
}

const std::string BW_HEAD =
    "identifier,date,date (ISO 8601),time (s),lens opening (f-number),negative size (in),"
    "projection size (in),magnification,paper,grade,speed\r\n";

TEST(Csv, QuotesCommasAndCodePage437ByteForByte) {
    TempDir dir;
    fix::Bw a = rec("FRAME \"3\"", 12.5);
    a.paper = "ILFORD MG, RC (SPEED 200)";
    a.contrast = std::string("GRADE 2\0junk", 12);
    fix::Bw b =
        rec("CAF\x82 \x9c"
            "5",
            0);  // é and £ in code page 437
    b.fs = 7;
    b.ns = b.ps = b.mag = 0;
    b.paper = b.contrast = "";
    b.speed = 0;
    dir.write("ROLL.BWN", fix::bwn(a) + fix::bwn(b));
    CsvRun r = csv(grayexp::desc, dir.file("ROLL.BWN"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, BW_HEAD +
                         "\"FRAME \"\"3\"\"\",08 APR 1993,1993-04-08,12.5,5.6,1.5,8,5.33,"
                         "\"ILFORD MG, RC\",GRADE 2,200\r\n"
                         "CAF\xC3\xA9 \xC2\xA3"
                         "5,08 APR 1993,1993-04-08,,22.0,,,,,,\r\n");
    EXPECT_EQ(r.err, "");
}

TEST(Csv, ColourModulesWriteTheirFilterValues) {
    TempDir dir;
    fix::Cs c;
    c.id = "X1";
    c.time = 12.5;
    c.fs = 4;
    c.pack = {10, 20, 30, 0, 5, 150};  // 150 is no slide filter value: read as 0, as F5 reads it
    dir.write("S.COS", fix::cos(c));
    dir.write("N.CNG", fix::cos(c).substr(0, 76) + fix::f32(150) + fix::f32(20) + fix::f32(7));
    const std::string common =
        "identifier,date,date (ISO 8601),time (s),lens opening (f-number),negative size (in),"
        "projection size (in),magnification";
    CsvRun s = csv(slidexp::desc, dir.file("S.COS"));
    EXPECT_EQ(s.out, common +
                         ",yellow,cyan,magenta,red,green,blue\r\nX1,01 JAN "
                         "1990,1990-01-01,12.5,8.0,,,,10,20,30,0,5,0\r\n");
    CsvRun n = csv(negaexp::desc, dir.file("N.CNG"));
    EXPECT_EQ(n.out, common + ",yellow,magenta,cyan\r\nX1,01 JAN 1990,1990-01-01,12.5,8.0,,,,150,20,7\r\n");
}

TEST(Csv, TrailingPieceIsReportedAndTheWholeRecordsWritten) {
    TempDir dir;
    dir.write("ROLL.BWN", fix::bwn(rec("A1", 10)) + std::string(50, 'Z'));
    const std::string path = dir.file("ROLL.BWN");
    CsvRun r = csv(grayexp::desc, path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              BW_HEAD + "A1,08 APR 1993,1993-04-08,10,5.6,1.5,8,5.33,ILFORD MULTIGRADE IV,GRADE 2,200\r\n");
    EXPECT_EQ(r.err, path + ": 50 bytes after the last whole record ignored\n");
}

TEST(Csv, EmptyFileIsTheHeaderAlone) {
    TempDir dir;
    dir.write("ROLL.BWN", "");
    CsvRun r = csv(grayexp::desc, dir.file("ROLL.BWN"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, BW_HEAD);
    EXPECT_EQ(r.err, "");
}

TEST(Csv, FileThatCannotBeReadIsOneLineAndStatusOne) {
    TempDir dir;
    ::mkdir(dir.file("DIR.BWN").c_str(), 0755);
    for (const char* name : {"NONE.BWN", "DIR.BWN"}) {
        CsvRun r = csv(grayexp::desc, dir.file(name));
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.out, "") << name;
        ASSERT_FALSE(r.err.empty()) << name;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind(dir.file(name) + ": ", 0), 0u) << r.err;
    }
}

// Numbers of any size in their shortest exact form (each reads back as the
// same double), and texts without a NUL at the whole width of their field:
// identifier 30, date 12, paper 71, grade 40.
TEST(Csv, EveryValueIsWrittenInFull) {
    TempDir dir;
    fix::Bw a = rec("A1", 1e70);
    a.ns = 1e300;
    a.ps = 0.1 + 0.2;
    a.mag = 8.0 / 1.5;
    fix::Bw b = rec(std::string(30, 'I'), 2.5e-300);
    b.date = std::string(12, 'D');
    b.paper = std::string(71, 'P');
    b.contrast = std::string(40, 'C');
    b.ns = -1.7976931348623157e308;
    b.ps = b.mag = 0;
    std::string bytes = fix::bwn(a) + fix::bwn(b);
    ASSERT_EQ(bytes.size(), 2u * 189);
    dir.write("ROLL.BWN", bytes);
    CsvRun r = csv(grayexp::desc, dir.file("ROLL.BWN"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, BW_HEAD +
                         "A1,08 APR 1993,1993-04-08,1e+70,5.6,1e+300,0.30000000000000004,5.333333333333333,"
                         "ILFORD MULTIGRADE IV,GRADE 2,200\r\n" +
                         std::string(30, 'I') + "," + std::string(12, 'D') +
                         ",,2.5e-300,5.6,-1.7976931348623157e+308,,," + std::string(71, 'P') + "," +
                         std::string(40, 'C') + ",200\r\n");
}

}  // namespace

// The date column after the record's own text: its ISO 8601 form, empty
// for a text that is no date of the calendar.
TEST(Csv, TheDateTextAgainInIso8601) {
    struct Case {
        const char* text;
        const char* iso;
    };
    const Case cases[] = {
        {"25 DEC 2026", "2026-12-25"}, {"01 jan 1990", "1990-01-01"},
        {"29 FEB 2024", "2024-02-29"}, {"29 FEB 2023", ""},
        {"29 FEB 1900", ""},           {"29 FEB 2000", "2000-02-29"},
        {"31 APR 1993", ""},           {"00 MAY 1993", ""},
        {"12 XYZ 1993", ""},           {"", ""},
        {"8 APR 1993X", ""},           {" 8 APR 1993", "1993-04-08"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fix::Bw b = rec("D", 10);
        b.date = c.text;
        dir.write("ROLL.BWN", fix::bwn(b));
        CsvRun r = csv(grayexp::desc, dir.file("ROLL.BWN"));
        std::string line = r.out.substr(BW_HEAD.size());
        EXPECT_EQ(line.rfind("D," + std::string(c.text) + "," + c.iso + ",10,", 0), 0u)
            << c.text << ": " << line;
    }
}
