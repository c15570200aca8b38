// The paper and contrast grade selection, run on the whole module over
// parameter files written for each case: the paged paper menu, the grade
// menu, what reaches the main form and how the time follows the speed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "grayexp/paper.h"
#include "support/form_script.h"
#include "support/harness.h"

namespace {

using form::Form;
using harness::Screen;

// Records of 70 characters, blank-padded, with nothing between them.
std::string records(const std::vector<std::string>& lines) {
    // Resizing pads a short line with blanks and cuts a longer one, so record n starts at byte 70
    // * n whatever the text. The 17 lines of example() give 1190 bytes. The lines are taken by
    // value because the resize changes them.
    std::string out;
    for (std::string l : lines) {
        l.resize(70, ' ');
        out += l;
    }
    return out;
}

// Ends with the section mark, so a test goes on with the paper count and then the papers, each
// followed by its grades.
std::vector<std::string> head() { return {"PARAMETER FILE", "VERSION 2.0", "<BW PAPER>"}; }

// The count of 3 covers the papers alone: neither the + records nor the * between the first two
// groups is counted.
std::vector<std::string> example() {
    return {"PARAMETER FILE",
            "VERSION 2.0",
            "<BW PAPER>",
            "3",
            "STUDIO RC GLOSSY      (RESIN COATED)",
            "+GRADE 1, 250",
            "+GRADE 2, 200",
            "+GRADE 3, 160",
            "*",
            "ARCHIVE FIBER MATTE   (FIBER BASE)",
            "+SOFT, 100",
            "+NORMAL, 80",
            "+HARD, 63",
            "VARIO RC PEARL        (VARIABLE CONTRAST)",
            "+FILTER 0, 320",
            "+FILTER 2, 250",
            "+FILTER 4, 125"};
}

// n papers "PAPER 01".. each with one grade, under a count of count.
std::vector<std::string> numbered(int n, int count) {
    // n and count are separate so that a test can announce more papers than it writes, as
    // numbered(3, 5) does.
    std::vector<std::string> r = head();
    r.push_back(std::to_string(count));
    for (int k = 1; k <= n; ++k) {
        char name[32];
        (void)std::snprintf(name, sizeof name, "PAPER %02d", k);
        r.push_back(name);
        r.push_back("+G, 100");
    }
    return r;
}

// Only the end is trimmed. The menus put a blank before each entry, which is why the expected menu
// lines begin with one while the values of the main form do not.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// A value of the main form (the time's unit starts seven columns on).
std::string shown(const Screen& sc, int row) { return trim(form::value(sc, row, row == 6 ? 7 : 50)); }

// Line l of the paper menu (inside rows from screen row 5, column 6).
std::string paper_line(const Screen& sc, int l) { return trim(sc.text(6, 4 + l, 68)); }
std::string grade_line(const Screen& sc, int l) { return trim(sc.text(21, 4 + l, 38)); }

// A null file leaves the directory without tvl2.txt, while a pointer to an empty string writes an
// empty one; the file error cases need that difference. The checks are EXPECT because a fatal
// assertion cannot stand in a function that returns a value.
harness::Run run(const Form& f, const std::string* file) {
    harness::TempDir dir;
    if (file) dir.write("tvl2.txt", *file);
    harness::Run r = harness::run(grayexp::main, f.s, dir.path);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.r.ran_out) << "the module ended: " << r.final_screen().dump();
    return r;
}

// Pads the lines to records first. A test whose bytes must arrive as they are calls the pointer
// form instead.
harness::Run run(const Form& f, const std::vector<std::string>& lines) {
    std::string file = records(lines);
    return run(f, &file);
}

// Opens the paper menu, takes paper line `line` and grade line `grade`.
Form& choose(Form& f, int line, int grade) {
    f.open(form::LAST).key(DOWN, line - 1).key(ENTER).key(DOWN, grade - 1).key(ENTER);
    return f;
}

const char* const ERR9 = "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.";

// ---- the example file ----

TEST(PaperMenu, ExampleFileListsThreePapersAndTheirGrades) {
    Form f;
    // The three screens are the paper menu, the grade menu and the main form after the choice. Two
    // DOWNs from NO SELECTION reach the second paper, one more in the grade menu its second grade.
    f.time("01200").open(form::LAST).snap().key(DOWN, 2).key(ENTER).snap().key(DOWN).key(ENTER).snap();
    harness::Run r = run(f, example());
    const Screen menu = r.screen(0);
    EXPECT_NE(menu.row(4).find(" Paper Selection Menu "), std::string::npos) << menu.dump();
    EXPECT_EQ(paper_line(menu, 1), " NO SELECTION");
    EXPECT_EQ(paper_line(menu, 2), " STUDIO RC GLOSSY      (RESIN COATED)");
    EXPECT_EQ(paper_line(menu, 3), " ARCHIVE FIBER MATTE   (FIBER BASE)");
    EXPECT_EQ(paper_line(menu, 4), " VARIO RC PEARL        (VARIABLE CONTRAST)");
    EXPECT_EQ(paper_line(menu, 5), "") << "the * record is no paper, and no MORE SELECTIONS";
    EXPECT_EQ(menu.attr(6, 5), 0x4F) << "the bar starts on line 1";
    EXPECT_EQ(menu.row(23).find("RETURN"), std::string::npos) << "only HELP in the menus";
    EXPECT_NE(menu.row(23).find("HELP"), std::string::npos);

    const Screen grades = r.screen(1);
    EXPECT_NE(grades.row(4).find(" Contrast Selection Menu "), std::string::npos) << grades.dump();
    EXPECT_EQ(grade_line(grades, 1), " SOFT");
    EXPECT_EQ(grade_line(grades, 2), " NORMAL");
    EXPECT_EQ(grade_line(grades, 3), " HARD");
    // This is the lower left corner of the frame. The title is on row 4 and the grades start on
    // row 5, so the corner stands on row 5 plus the number of grades, here 8.
    EXPECT_EQ(grades.ch(20, 8), 0xC0) << "three grades: a window five rows high";
    // The paper stands on the form behind the menu before a grade is taken, cut before its
    // parenthesis.
    EXPECT_EQ(shown(grades, 16), "ARCHIVE FIBER MATTE");

    const Screen end = r.screen(2);
    EXPECT_EQ(shown(end, 16), "ARCHIVE FIBER MATTE");
    EXPECT_EQ(shown(end, 18), "NORMAL");
    EXPECT_EQ(shown(end, 6), "12.00") << "the first paper does not move the time";
    EXPECT_NE(end.row(23).find("RETURN"), std::string::npos);
    EXPECT_NE(end.row(23).find("SAVE"), std::string::npos);
}

// The first choice only stores speed 80, since there is no earlier speed to move from. The second
// goes from 80 to 100 and shortens the time. The plain ratio would give 12.00 * 80 / 100 = 9.60;
// the module's own calculation gives 9.66, so these figures cannot be worked out by simple
// division.
TEST(PaperMenu, AnotherGradeMovesTheTimeFromTheStoredSpeed) {
    Form f;
    f.time("01200");
    choose(f, 3, 2).snap();  // ARCHIVE FIBER MATTE, NORMAL: speed 80
    choose(f, 3, 1).snap();  // SOFT: speed 100
    harness::Run r = run(f, example());
    EXPECT_EQ(shown(r.screen(0), 6), "12.00");
    EXPECT_EQ(shown(r.screen(1), 6), "9.66");
    EXPECT_EQ(shown(r.screen(1), 18), "SOFT");
}

TEST(PaperMenu, NoSelectionChangesNothing) {
    Form f;
    choose(f, 4, 3).snap().open(form::LAST).key(ENTER).snap();
    harness::Run r = run(f, example());
    EXPECT_EQ(shown(r.screen(0), 16), "VARIO RC PEARL");
    EXPECT_EQ(shown(r.screen(0), 18), "FILTER 4");
    const Screen end = r.screen(1);
    EXPECT_EQ(end.row(4).find("Paper Selection Menu"), std::string::npos);
    EXPECT_EQ(shown(end, 16), "VARIO RC PEARL");
    EXPECT_EQ(shown(end, 18), "FILTER 4");
}

TEST(PaperMenu, EscAndFunctionKeysDoNotLeaveEitherMenu) {
    Form f;
    // The ignored keys must not move the bar either: a single DOWN afterwards still reaches the
    // first paper, and the last ENTER takes its first grade, GRADE 1.
    f.open(form::LAST).key(ESC).key(F2).key(F6).snap().key(DOWN).key(ENTER).key(ESC).key(F2).snap();
    f.key(ENTER).snap();
    harness::Run r = run(f, example());
    EXPECT_NE(r.screen(0).row(4).find(" Paper Selection Menu "), std::string::npos);
    EXPECT_NE(r.screen(1).row(4).find(" Contrast Selection Menu "), std::string::npos);
    EXPECT_EQ(shown(r.screen(2), 18), "GRADE 1");
}

TEST(PaperMenu, F1ShowsTheSectionOfEachMenu) {
    Form f;
    // The second F1 closes the help. The DOWN and ENTER after it must act on the menu as it was
    // before, which the final GRADE 1 confirms.
    f.open(form::LAST).key(F1).snap().key(F1).key(DOWN).key(ENTER).key(F1).snap().key(F1).key(ENTER).snap();
    // Set up by hand because run() writes only the parameter file, and this test needs the help
    // file beside it.
    harness::TempDir dir;
    dir.copy_data("grayexp.hlp");
    dir.write("tvl2.txt", records(example()));
    harness::Run r = harness::run(grayexp::main, f.s, dir.path);
    EXPECT_TRUE(r.r.ran_out);
    EXPECT_TRUE(form::on_screen(r.screen(0), " PAPER TYPE")) << r.screen(0).dump();
    EXPECT_TRUE(form::on_screen(r.screen(1), " CONTRAST GRADE")) << r.screen(1).dump();
    EXPECT_EQ(shown(r.screen(2), 18), "GRADE 1");
}

// Tied to the data file itself: its first paper, that paper's seventh grade and the presence of
// more than ten papers. A change to those entries in tvl2.txt needs a change here.
TEST(PaperMenu, ShippedParameterFile) {
    Form f;
    f.open(form::LAST).snap().key(DOWN).key(ENTER).snap().key(DOWN, 6).key(ENTER).snap();
    harness::TempDir dir;
    dir.copy_data("tvl2.txt");
    harness::Run r = harness::run(grayexp::main, f.s, dir.path);
    EXPECT_TRUE(r.r.ran_out);
    // rfind from position 0 tests the beginning alone, so whatever follows the name in the record
    // does not matter.
    EXPECT_EQ(paper_line(r.screen(0), 2).rfind(" ILFORD MULTIGRADE RC DELUXE", 0), 0u) << r.screen(0).dump();
    EXPECT_EQ(paper_line(r.screen(0), 12), " MORE SELECTIONS");
    EXPECT_EQ(grade_line(r.screen(1), 7), " FILTER 4") << r.screen(1).dump();
    EXPECT_EQ(shown(r.screen(2), 16), "ILFORD MULTIGRADE RC DELUXE");
    EXPECT_EQ(shown(r.screen(2), 18), "FILTER 4");
}

// ---- pages ----

TEST(PaperMenu, TwentyFivePapersTakeThreePages) {
    Form f;
    f.open(form::LAST).snap().key(UP).key(ENTER).snap().key(UP).key(ENTER).snap().key(ENTER).snap();
    f.key(DOWN, 2).key(ENTER).key(ENTER).snap().open(form::LAST).snap();
    harness::Run r = run(f, numbered(25, 25));
    struct Page {
        const char *first_line, *second, *last_paper;
        int last_paper_line;
        const char* line12;
    };
    const Page pages[] = {
        {" NO SELECTION", " PAPER 01", " PAPER 10", 11, " MORE SELECTIONS"},
        {" MORE SELECTIONS", " PAPER 11", " PAPER 20", 11, " MORE SELECTIONS"},
        {" MORE SELECTIONS", " PAPER 21", " PAPER 25", 6, ""},
        {" MORE SELECTIONS", " PAPER 11", " PAPER 20", 11, " MORE SELECTIONS"},  // line 1 went back
    };
    for (int k = 0; k < 4; ++k) {
        const Screen sc = r.screen(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(paper_line(sc, 1), pages[k].first_line) << sc.dump();
        EXPECT_EQ(paper_line(sc, 2), pages[k].second);
        EXPECT_EQ(paper_line(sc, pages[k].last_paper_line), pages[k].last_paper);
        EXPECT_EQ(paper_line(sc, pages[k].last_paper_line + 1),
                  pages[k].last_paper_line == 11 ? pages[k].line12 : "");
        EXPECT_EQ(paper_line(sc, 12), pages[k].line12);
    }
    EXPECT_EQ(shown(r.screen(4), 16), "PAPER 12");
    // The menu opens again on the page it was left on.
    EXPECT_EQ(paper_line(r.screen(5), 1), " MORE SELECTIONS");
    EXPECT_EQ(paper_line(r.screen(5), 2), " PAPER 11");
}

TEST(PaperMenu, ExactlyTenPapersMakeOnePage) {
    Form f;
    f.open(form::LAST).snap().key(UP).key(ENTER).key(ENTER).snap();
    harness::Run r = run(f, numbered(10, 10));
    EXPECT_EQ(paper_line(r.screen(0), 11), " PAPER 10");
    EXPECT_EQ(paper_line(r.screen(0), 12), "");
    // Up from line 1 wraps to the last paper: there is no line 12.
    EXPECT_EQ(shown(r.screen(1), 16), "PAPER 10");
}

TEST(PaperMenu, FiftyPapersAtMost) {
    Form f;
    f.open(form::LAST);
    for (int k = 0; k < 4; ++k) f.key(UP).key(ENTER);
    f.snap().key(UP).key(ENTER).key(ENTER).snap();
    harness::Run r = run(f, numbered(60, 60));
    const Screen page = r.screen(0);
    EXPECT_EQ(paper_line(page, 2), " PAPER 41") << page.dump();
    EXPECT_EQ(paper_line(page, 11), " PAPER 50");
    // Ten more papers are in the file and in its count, yet the last page must not offer a way on
    // to them.
    EXPECT_EQ(paper_line(page, 12), "");
    EXPECT_EQ(shown(r.screen(1), 16), "PAPER 50");
}

TEST(PaperMenu, CountAboveThePapersPresentListsThoseThere) {
    Form f;
    f.open(form::LAST).snap().key(UP).key(ENTER).key(ENTER).snap();
    harness::Run r = run(f, numbered(3, 5));
    EXPECT_EQ(paper_line(r.screen(0), 4), " PAPER 03");
    EXPECT_EQ(paper_line(r.screen(0), 5), "");
    EXPECT_EQ(shown(r.screen(1), 16), "PAPER 03");
}

TEST(PaperMenu, CountThatIsNoNumberListsNothing) {
    std::vector<std::string> file = head();
    file.insert(file.end(), {"none", "PAPER A", "+G, 100"});
    Form f;
    // The line after NO SELECTION is empty and cannot be chosen.
    f.open(form::LAST).snap().key(DOWN).key(ENTER).snap().key(ENTER).snap();
    // The first ENTER must leave the menu open and the second must close it, with no paper taken
    // although PAPER A is in the file.
    harness::Run r = run(f, file);
    EXPECT_EQ(paper_line(r.screen(0), 1), " NO SELECTION");
    EXPECT_EQ(paper_line(r.screen(0), 2), "");
    EXPECT_NE(r.screen(1).row(4).find(" Paper Selection Menu "), std::string::npos);
    EXPECT_EQ(r.screen(2).row(4).find("Paper Selection Menu"), std::string::npos);
    EXPECT_EQ(shown(r.screen(2), 16), "");
}

// ---- records ----

TEST(PaperRecords, BlankRecordIsAPaper) {
    std::vector<std::string> file = head();
    // The empty string becomes 70 blanks and uses up one of the two counted papers. Unlike the
    // empty line under a bad count, this one can be chosen and leads to the grades that follow it.
    file.insert(file.end(), {"2", "", "+G1, 100", "REAL PAPER", "+G2, 200"});
    Form f;
    f.open(form::LAST).snap().key(DOWN).key(ENTER).snap().key(ENTER).snap();
    harness::Run r = run(f, file);
    EXPECT_EQ(paper_line(r.screen(0), 2), "");
    EXPECT_EQ(paper_line(r.screen(0), 3), " REAL PAPER");
    EXPECT_EQ(grade_line(r.screen(1), 1), " G1");
    EXPECT_EQ(shown(r.screen(2), 18), "G1");
    // Trimmed, the blank name looks like no paper at all; the grade G1 is what shows that the
    // choice was taken.
    EXPECT_EQ(shown(r.screen(2), 16), "");
}

// One character is dropped after the comma without looking at it. ", 250" loses its blank and
// reads 250, while ",250" loses the 2 and reads 50. The second choice therefore lengthens the time
// about fivefold.
TEST(PaperRecords, CharacterAfterTheCommaIsAlwaysSkipped) {
    std::vector<std::string> file = head();
    file.insert(file.end(), {"1", "COMMA PAPER", "+SPACED, 250", "+TIGHT,250"});
    Form f;
    f.time("01000");
    choose(f, 2, 1).snap();
    choose(f, 2, 2).snap();
    harness::Run r = run(f, file);
    EXPECT_EQ(shown(r.screen(0), 6), "10.00");
    // From 250 to 50, not to 250.
    EXPECT_EQ(shown(r.screen(1), 6), "54.18");
    EXPECT_EQ(shown(r.screen(1), 18), "TIGHT");
}

// The grades are found by looking for the paper's record from the beginning of the file, not from
// its place in the list. Even a twin ahead of the section mark wins, so EARLY is offered though
// LATE follows the listed paper.
TEST(PaperRecords, IdenticalPapersTakeTheFirstOnesGrades) {
    Form f;
    f.open(form::LAST).key(DOWN).key(ENTER).snap().key(ENTER).snap();
    harness::Run r =
        run(f, std::vector<std::string>{"PARAMETER FILE", "VERSION 2.0", "TWIN PAPER", "+EARLY, 100",
                                        "<BW PAPER>", "1", "TWIN PAPER", "+LATE, 200"});
    EXPECT_EQ(grade_line(r.screen(0), 1), " EARLY") << r.screen(0).dump();
    EXPECT_EQ(r.screen(0).ch(20, 6), 0xC0) << "one grade: a window three rows high";
    EXPECT_EQ(shown(r.screen(1), 18), "EARLY");
}

// Three ways to have no grades: LONELY with nothing chosen yet, LONELY again after OTHER was
// taken, and LAST ALONE, where the file ends straight after the paper. In each the form must keep
// what it had.
TEST(PaperRecords, PaperWithoutGradesChangesNothing) {
    std::vector<std::string> file = head();
    file.insert(file.end(), {"3", "LONELY", "*", "OTHER", "+G, 100", "LAST ALONE"});
    Form f;
    f.open(form::LAST).key(DOWN).key(ENTER).snap();
    choose(f, 3, 1).snap();
    f.open(form::LAST).key(DOWN).key(ENTER).snap();
    f.open(form::LAST).key(DOWN, 3).key(ENTER).snap();
    harness::Run r = run(f, file);
    const Screen first = r.screen(0);
    // Neither menu is left open: a paper without grades leads straight back to the main form,
    // whose key line with SAVE returns.
    EXPECT_EQ(first.row(4).find("Contrast Selection Menu"), std::string::npos) << first.dump();
    EXPECT_EQ(first.row(4).find("Paper Selection Menu"), std::string::npos);
    EXPECT_EQ(shown(first, 16), "");
    EXPECT_NE(first.row(23).find("SAVE"), std::string::npos);
    for (int k : {1, 2, 3}) {
        EXPECT_EQ(shown(r.screen(k), 16), "OTHER") << k;
        EXPECT_EQ(shown(r.screen(k), 18), "G") << k;
    }
}

TEST(PaperRecords, GradeNameOfFortyFiveCharactersKeepsThirtyNine) {
    // 26 letters, 10 digits and 9 small letters. The 39 kept end at the small c, and the whole
    // grade record still fits into 70 characters.
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi";
    std::vector<std::string> file = head();
    file.insert(file.end(), {"1", "LONG PAPER", "+A, 100", "+" + name + ", 200"});
    Form f;
    f.time("01000");
    // No screen is taken here; the choice only stores speed 100, from which the long-named grade
    // then moves the time.
    choose(f, 2, 1);
    choose(f, 2, 2).snap();
    harness::Run r = run(f, file);
    EXPECT_EQ(shown(r.screen(0), 18), name.substr(0, 39));
    // Reading must go on to the comma after the name is full. Going from 100 to 200 about halves
    // 10.00.
    EXPECT_EQ(shown(r.screen(0), 6), "5.04") << "the speed after the long name is read";
}

TEST(PaperRecords, TenGradesAtMost) {
    std::vector<std::string> file = head();
    file.insert(file.end(), {"1", "MANY GRADES"});
    for (int k = 1; k <= 12; ++k) file.push_back("+G" + std::to_string(k) + ", 100");
    Form f;
    f.open(form::LAST).key(DOWN).key(ENTER).snap().key(UP).key(ENTER).snap();
    harness::Run r = run(f, file);
    EXPECT_EQ(grade_line(r.screen(0), 10), " G10");
    EXPECT_EQ(r.screen(0).ch(20, 15), 0xC0) << "ten grades: a window twelve rows high";
    EXPECT_EQ(shown(r.screen(1), 18), "G10");
}

TEST(PaperRecords, SpeedOffTheScaleIsRefusedWithErrorNine) {
    std::vector<std::string> file = head();
    file.insert(file.end(), {"1", "ODD PAPER", "+A, 100", "+B, 5", "+C, 200"});
    Form f;
    f.time("01000");
    choose(f, 2, 1);
    // The first ENTER after the choice closes the error box, and the second screen shows the form
    // as it was left.
    choose(f, 2, 2).snap().key(ENTER).snap();
    choose(f, 2, 3).snap();
    harness::Run r = run(f, file);
    EXPECT_TRUE(form::error_shown(r.screen(0), ERR9)) << r.screen(0).dump();
    const Screen kept = r.screen(1);
    EXPECT_EQ(shown(kept, 6), "10.00");
    EXPECT_EQ(shown(kept, 16), "ODD PAPER");
    EXPECT_EQ(shown(kept, 18), "A");
    // The record kept speed 100: the next grade moves the time from there.
    EXPECT_EQ(shown(r.screen(2), 6), "5.04");
    EXPECT_EQ(shown(r.screen(2), 18), "C");
}

TEST(PaperRecords, SpeedOffTheScaleIsRefusedWithoutATimeTooAndLocksNothing) {
    // Taken silently before a time was set, speed 5 would refuse every later
    // choice: no time could ever move away from it.
    std::vector<std::string> file = head();
    file.insert(file.end(), {"1", "ODD PAPER", "+A, 100", "+B, 5", "+C, 200"});
    Form f;
    choose(f, 2, 2).snap().key(ENTER).snap();
    // The time is set only after the refusal, so the two choices that follow show whether speed 5
    // left any trace.
    f.time("01000");
    choose(f, 2, 3).snap();
    choose(f, 2, 1).snap();
    harness::Run r = run(f, file);
    EXPECT_TRUE(form::error_shown(r.screen(0), ERR9)) << r.screen(0).dump();
    EXPECT_EQ(shown(r.screen(1), 16), "") << "no paper yet: the form shows none";
    EXPECT_EQ(shown(r.screen(1), 18), "");
    // The next choices are taken: the first records its speed, the second moves from it.
    EXPECT_FALSE(form::error_shown(r.screen(2), ERR9)) << r.screen(2).dump();
    EXPECT_EQ(shown(r.screen(2), 18), "C");
    // 10.00 unchanged means that no speed was stored before this choice, which makes C the first
    // paper to count.
    EXPECT_EQ(shown(r.screen(2), 6), "10.00");
    EXPECT_EQ(shown(r.screen(3), 18), "A");
    // From 200 down to 100 the time about doubles.
    EXPECT_EQ(shown(r.screen(3), 6), "20.03");
}

// ---- file errors ----

TEST(PaperFile, FileErrorsAreWrittenOnTheScreen) {
    // present is separate from bytes because a missing file and an empty one must give different
    // errors.
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"no file", false, "", "File Error 1"},
        {"empty file", true, "", "File Error 2"},
        {"no paper section", true, records({"PARAMETER FILE", "VERSION 2.0", "PAPER", "+G, 100"}),
         "File Error 2"},
    };
    for (const Case& c : cases) {
        Form f;
        f.open(form::LAST).snap();
        harness::Run r = run(f, c.present ? &c.bytes : nullptr);
        const Screen sc = r.screen(0);
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(form::on_screen(sc, c.message)) << sc.dump();
        EXPECT_EQ(sc.row(4).find("Paper Selection Menu"), std::string::npos);
        EXPECT_EQ(shown(sc, 16), "");
        // The key line of the main form is back, so the error message does not leave the user
        // inside a menu.
        EXPECT_NE(sc.row(23).find("RETURN"), std::string::npos);
    }
}

// TVL2.TXT beside the regular tvl2.txt is the name the menu opens: a FIFO
// there (which would hold the open for ever) or a link to /dev/zero (which
// never ends) is a file that cannot be opened.
TEST(PaperFile, SpecialFileInPlaceOfTheParameterFileIsFileError1) {
    // The good tvl2.txt stays in place, so a menu appearing here would mean that the module had
    // passed over the special file and read the other one.
    for (const char* kind : {"fifo", "dev-zero link"}) {
        SCOPED_TRACE(kind);
        harness::TempDir dir;
        dir.write("tvl2.txt", records(example()));
        // Needs a file system that tells upper from lower case; elsewhere this name would already
        // exist and making the special file would fail.
        std::string path = dir.file("TVL2.TXT");
        if (std::strcmp(kind, "fifo") == 0)
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        Form f;
        f.open(form::LAST).snap();
        harness::Run r = harness::run(grayexp::main, f.s, dir.path, {}, 20);
        ASSERT_EQ(r.signal, 0) << "held up";
        const Screen sc = r.screen(0);
        EXPECT_TRUE(form::on_screen(sc, "File Error 1")) << sc.dump();
        EXPECT_EQ(sc.row(4).find("Paper Selection Menu"), std::string::npos);
    }
}

TEST(PaperFile, LineFeedsEndRecords) {
    // A hand-edited file with lines: each record ends at its line feed.
    const std::string file =
        "PARAMETER FILE\nVERSION 2.0\n<BW PAPER>\n2\nLINE PAPER (LF)\n+ONE, 100\nSECOND\n+TWO, 200\n";
    Form f;
    f.open(form::LAST).snap().key(DOWN).key(ENTER).snap().key(ENTER).snap();
    // Passed by pointer so that the bytes arrive unpadded. Read as fixed blocks of 70, the first
    // record would swallow several lines and the section would not be found as a record of its
    // own.
    harness::Run r = run(f, &file);
    EXPECT_EQ(paper_line(r.screen(0), 2), " LINE PAPER (LF)");
    EXPECT_EQ(paper_line(r.screen(0), 3), " SECOND");
    EXPECT_EQ(paper_line(r.screen(0), 4), "");
    EXPECT_EQ(grade_line(r.screen(1), 1), " ONE");
    EXPECT_EQ(shown(r.screen(2), 16), "LINE PAPER");
    EXPECT_EQ(shown(r.screen(2), 18), "ONE");
}

// ---- reading one record ----

TEST(GradeRecord, NameAndSpeed) {
    struct Case {
        const char* rec;
        const char* name;
        int speed;
    };
    // The name runs from after the + to the comma. Without a comma the whole rest is the name and
    // the speed is 0, and so it is when nothing follows the comma. A number too large stops at
    // 32767, the highest signed 16-bit value. An empty name is accepted, and a line feed is not
    // part of the speed.
    const Case cases[] = {
        {"+GRADE 1, 250 ", "GRADE 1", 250},    {"+TIGHT,250", "TIGHT", 50},
        {"+NO COMMA 100", "NO COMMA 100", 0},  {"+ENDS,", "ENDS", 0},
        {"+HUGE, 99999999999", "HUGE", 32767}, {"+, 80", "", 80},
        {"+LINE, 63\n", "LINE", 63},
    };
    for (const Case& c : cases) {
        // Room for 39 characters and the terminating zero, the same limit as on the form.
        char name[40];
        // Starts at -1, a value no case expects, so a speed that is never written cannot pass for
        // 0.
        int speed = -1;
        grayexp::parse_grade(c.rec, name, &speed);
        EXPECT_STREQ(name, c.name) << c.rec;
        EXPECT_EQ(speed, c.speed) << c.rec;
    }
}

TEST(GradeRecord, PaperShownUpToTheFirstParenthesis) {
    struct Case {
        const char* rec;
        const char* shown;
    };
    // The blanks before the parenthesis stay in the result; the form tests do not see them because
    // shown() trims the end. A parenthesis in the first place does not cut, since that would leave
    // nothing to show.
    const Case cases[] = {
        {"ARCHIVE FIBER MATTE   (FIBER BASE)", "ARCHIVE FIBER MATTE   "},
        {"(FIRST) PAPER", "(FIRST) PAPER"},  // the first character always
        {"NO PARENTHESIS", "NO PARENTHESIS"},
        {"LINE\n", "LINE"},
    };
    for (const Case& c : cases) {
        // A full record of 70 characters and the terminating zero.
        char out[71];
        grayexp::paper_shown(c.rec, out);
        EXPECT_STREQ(out, c.shown) << c.rec;
    }
}

}  // namespace
