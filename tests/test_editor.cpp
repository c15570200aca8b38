// The parameter-file editor end to end: loading and saving, the display,
// cursor movement, typing with word wrap, tabs, Enter and deletion.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>

#include "support/launcher_fixture.h"

using namespace launcher_test;

namespace {

// Records "R1" .. "Rn".
std::string numbered(int n) {
    // Each name goes through rec, so the records follow one another without line ends. The first
    // byte of the result is the R of "R1", which lets tests patch it with expect[0] or substr(1)
    // when they type one character at the start.
    std::string out;
    for (int k = 1; k <= n; ++k) out += rec("R" + std::to_string(k));
    return out;
}

// Turns the screen cursor into a position inside the edit window, counted from 0. The cases below
// use columns 0 to 69 and rows 0 to 16; a negative result means the cursor stands left of or above
// the text.
int cursor_col(const Screen& s) { return s.s.cur_x - EDIT_X; }
int cursor_row(const Screen& s) { return s.s.cur_y - EDIT_Y; }

// The message window of " End of Buffer ": 17 columns at column 50, row 18.
bool shows_end_of_buffer(const Screen& s) { return s.text(51, 19, 15) == " End of Buffer "; }

// ---- Loading and saving ----------------------------------------------------

TEST(EditorFile, LinesOf69CharactersWithLineEndsLoadAsLinesAndSaveWithout) {
    // 69 characters and their line feed make 70 bytes, the width of one full line. The file can
    // thus be read as whole records whose last byte happens to be a line feed, and that byte must
    // turn into a blank instead of showing up as text.
    std::string file;
    for (char c : {'a', 'b', 'c'}) file += std::string(69, c) + "\n";
    // The X gives the editor a change to save. Typed in overwrite mode at column 0 of the third
    // line it replaces the first c, so 68 of them stay.
    Edit e = edit(file, Script().key(DOWN, 2).keys("X"));
    EXPECT_EQ(shown_line(e.editor(), 0), std::string(69, 'a') + " ");
    EXPECT_EQ(shown_line(e.editor(), 2), "X" + std::string(68, 'c') + " ");
    // The line feed after the last c must not leave anything visible on a fourth line.
    EXPECT_EQ(shown_line(e.editor(), 3), rec(""));
    EXPECT_EQ(e.saved,
              rec(std::string(69, 'a')) + rec(std::string(69, 'b')) + rec("X" + std::string(68, 'c')));
}

TEST(EditorFile, ShortLinesEndingInLineFeedsLoseTheLineFeed) {
    // One file mixes the forms: a line ended by LF, one by CR LF, an empty one, and a last line
    // without any end. The CR has to go along with the LF, and the empty line has to stay as a
    // record of its own.
    Edit e = edit("abc\nde\r\n\nlast", Script().keys("X"));
    EXPECT_EQ(e.saved, records({"Xbc", "de", "", "last"}));
}

// Leaving without a change writes nothing: the file keeps its own form, and
// a save that another program made meanwhile stays.
TEST(EditorFile, LeavingWithoutAChangeWritesNothing) {
    // The line ends make a rewrite visible: had the editor saved, the text would have come back as
    // padded records.
    const std::string file = "abc\nde\r\n\nlast";
    // The second script types X over the a, steps back and types the a again. The text then equals
    // what was loaded, so keys having been typed is not enough to count as a change. The third
    // script moves without typing.
    for (const Script& keys :
         {Script(), Script().keys("X").key(LEFT).keys("a"), Script().key(PGDN).key(DOWN)}) {
        Edit e = edit(file, keys);
        EXPECT_EQ(e.saved, file);
        EXPECT_EQ(e.run.r.status, 0);
    }
}

struct SaveCase {
    // Also becomes the last part of the test's name through the lambda given to the suite, so it
    // must be unique within the suite and is kept to letters and digits.
    const char* name;
    std::string file;
    std::string saved;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SaveCase. Failures then show the case's name rather than a dump of the object's bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class EditorSave : public ::testing::TestWithParam<SaveCase> {};

// One character typed at the start makes the change that is saved.
TEST_P(EditorSave, WritesTheLinesUpToTheLastOneWithText) {
    // The editor starts in overwrite mode, so X replaces the first character and the line keeps
    // its length: "A" becomes "X", and "R1" becomes "X1". On a blank first line it becomes the
    // text.
    Edit e = edit(GetParam().file, Script().keys("X"));
    EXPECT_EQ(e.saved, GetParam().saved);
    EXPECT_EQ(e.run.r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditorSave,
    ::testing::Values(SaveCase{"EmptyFileBecomesOneRecord", "", rec("X")},
                      SaveCase{"TrailingBlankLinesDropped", records({"A", "", "B", "", ""}),
                               records({"X", "", "B"})},
                      SaveCase{"LeadingBlankLinesKept", records({"", "", "C"}), records({"X", "", "C"})},
                      SaveCase{"FullRecordsUnchanged", numbered(30), "X" + numbered(30).substr(1)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorFile, RecordsBeyondTheBufferAreWrittenBackAfterTheEditedLines) {
    // The buffer takes 600 lines, so R601 to R605 and the 16-byte tail lie beyond it. The tail is
    // shorter than a record and must come back at its own length, without padding; this is why the
    // sizes are compared as well.
    std::string file = numbered(605) + "tail without end";
    Edit e = edit(file, Script().keys("X"));
    std::string expect = file;
    expect[0] = 'X';
    EXPECT_EQ(e.saved.size(), expect.size());
    EXPECT_EQ(e.saved, expect);
}

TEST(EditorFile, RecordsBeyondTheBufferKeepTheirPlaceAfterBlankLines) {
    std::string file = numbered(598) + rec("") + rec("") + rec("R601") + "R602";
    Edit e = edit(file, Script().keys("X"));
    file[0] = 'X';
    EXPECT_EQ(e.saved, file);
}

TEST(EditorFile, SavedFileIsByteExact) {
    Edit e = edit(
        records({"PARAMETER FILE", "VERSION 2.0"}),
        Script().key(DOWN).key(END).keys(" B").key(DOWN, 2).key(HOME).keys("third").key(ENTER).keys("4"));
    EXPECT_EQ(e.saved, records({"PARAMETER FILE", "VERSION 2.0 B", "", "third", "4"}));
    EXPECT_EQ(e.saved.find('\n'), std::string::npos);
    EXPECT_EQ(e.saved.size(), 5u * REC);
}

// A file size limit below the text to save (and above what the test's own
// results take): the save must fail before it writes anything.
int main_with_file_size_limit() {
    (void)signal(SIGXFSZ, SIG_IGN);
    // The limit is 262144 bytes. As SIGXFSZ is ignored, a write past it fails with an error the
    // program can handle; with the signal's default action the process would be killed before it
    // could show a message.
    rlimit limit{rlim_t{256} * 1024, RLIM_INFINITY};
    (void)setrlimit(RLIMIT_FSIZE, &limit);
    return tvl2::main();
}

TEST(EditorFile, FailedSaveKeepsTheOldFileAndTheEditsAndSaysSo) {
    TempDir dir;
    // 15002 records of 70 bytes are 1050140 bytes, about four times the limit. The 600 lines of
    // the buffer alone, 42000 bytes, would fit, so it is the records written back after them that
    // make the save fail.
    std::string old = records({"PARAMETER FILE", "VERSION 2.0"}) + numbered(15000);
    dir.write("tvl2.txt", old);
    Script s;
    // UP and ENTER open the editor from the menu, and ESC leaves it, which starts the save. The
    // first snap catches the error message, and q is the key that has to remove it before the
    // second snap.
    s.key(UP).key(ENTER).keys("CHANGED").key(ESC).snap().key('q').snap();
    // Opening the editor again shows whether the edits outlived the failed save. The ESC after the
    // snap tries the save once more under the same limit, so q is needed again for the second
    // message before F2 ends the program.
    s.key(UP).key(ENTER).snap().key(ESC).key('q').key(F2);  // the edits are there for another try
    harness::Run r = harness::run(main_with_file_size_limit, s, dir.path);
    // An ASSERT, because the screens are read by index below. The script takes three snaps itself,
    // with indices 0 to 2, and the run is expected to hold one more.
    ASSERT_EQ(r.snaps(), 4u);
    EXPECT_EQ(r.screen(0).text(33, 19, 46), "Parameter file not saved, the old file is kept")
        << r.screen(0).dump();
    EXPECT_NE(r.screen(0).row(18).find(" ERROR! "), std::string::npos);
    EXPECT_EQ(r.screen(1).text(33, 19, 46).find("Parameter"), std::string::npos) << "the next key removes it";
    // CHANGED has seven letters and overwrites the seven of "PARAMET", which leaves "ER FILE"
    // behind it.
    EXPECT_EQ(shown_line(r.screen(2), 0), rec("CHANGEDER FILE")) << r.screen(2).dump();
    // Compared after both failed tries: not a byte of the old file may have been cut off or
    // overwritten.
    EXPECT_EQ(dir.read("tvl2.txt"), old);
    EXPECT_EQ(r.r.status, 0);
}

TEST(EditorFile, SaveKeepsTheFileModeAndLeavesNoTemporaryFile) {
    TempDir dir;
    dir.write("tvl2.txt", records({"P", "V"}));
    // 0640 is unlike the modes a newly created file usually gets, such as 0644 or 0600. A save
    // that puts a new file in the old one's place without carrying the mode over would therefore
    // be noticed.
    chmod(dir.file("tvl2.txt").c_str(), 0640);
    Script s;
    s.key(UP).key(ENTER).keys("Q").key(ESC).key(F2);
    harness::run(tvl2::main, s, dir.path);
    struct stat st;
    ASSERT_EQ(stat(dir.file("tvl2.txt").c_str(), &st), 0);
    // st_mode holds the file type too; the mask leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.read("tvl2.txt"), records({"Q", "V"}));
    // The directory starts with tvl2.txt as its one entry, so a count of 2 would mean that the
    // save left a helper file behind.
    int entries = 0;
    for (const auto& ent : std::filesystem::directory_iterator(dir.path)) {
        (void)ent;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(EditorFile, UpperCaseFileNameIsEditedInPlace) {
    TempDir dir;
    // The two spellings have to be different files for this test, so it needs a file system that
    // tells upper from lower case. On one that does not, the last check would find TVL2.TXT under
    // the lower-case name.
    dir.write("TVL2.TXT", records({"P", "V"}));
    Script s;
    s.key(UP).key(ENTER).keys("Z").key(ESC).key(F2);
    harness::run(tvl2::main, s, dir.path);
    EXPECT_EQ(dir.read("TVL2.TXT"), records({"Z", "V"}));
    EXPECT_FALSE(dir.exists("tvl2.txt"));
}

TEST(EditorFile, LinkedFileIsSavedWhereTheLinkPoints) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("shared"));
    dir.write("shared/papers.txt", records({"P", "V"}));
    // The link's target is relative and is resolved from the directory that holds the link, which
    // keeps it valid wherever the temporary directory is.
    std::filesystem::create_symlink("shared/papers.txt", dir.file("tvl2.txt"));
    Script s;
    s.key(UP).key(ENTER).keys("L").key(ESC).key(F2);
    harness::run(tvl2::main, s, dir.path);
    // Renaming a new file onto the link's name would replace the link itself and leave
    // shared/papers.txt with its old text. Both the link and the text behind it are checked for
    // that reason.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("tvl2.txt")));
    EXPECT_EQ(dir.read("shared/papers.txt"), records({"L", "V"}));
}

// ---- The window ------------------------------------------------------------

TEST(EditorWindow, FramedTitledBlackOnWhiteWithReturnBoxAndNormalCursor) {
    Edit e = edit(records({"first line"}), Script());
    Screen s = e.editor();
    // Two opposite corners fix the frame: columns 4 to 75 and rows 2 to 20 leave 75 - 4 - 1 = 70
    // columns and 20 - 2 - 1 = 17 rows inside. These are the line length and the page size that
    // the movement cases count with.
    EXPECT_EQ(s.ch(4, 2), 0xD5);
    EXPECT_EQ(s.ch(75, 20), 0xBE);
    EXPECT_NE(s.row(2).find(" Parameter File Editor "), std::string::npos);
    EXPECT_EQ(shown_line(s, 0), rec("first line"));
    EXPECT_EQ(s.attr(EDIT_X, EDIT_Y), 0x70);
    EXPECT_EQ(s.text(12, 23, 7), " RETURN");
    EXPECT_EQ(s.s.cur_shape, CURSOR_NORMAL);
    EXPECT_EQ(cursor_col(s), 0);
    EXPECT_EQ(cursor_row(s), 0);
    EXPECT_EQ(s.text(26, 23, 10), std::string(10, ' ')) << "the version window is hidden";
}

TEST(EditorWindow, MonochromeKeepsDefaultColours) {
    script::Options mono;
    mono.monochrome = true;
    Edit e = edit(records({"x"}), Script(), mono);
    // The same cell is 0x70 in the colour run above. The frame is checked too, since text and
    // frame could be given their colours separately.
    EXPECT_EQ(e.editor().attr(EDIT_X, EDIT_Y), 0x0F);
    EXPECT_EQ(e.editor().attr(4, 2), 0x0F);
}

TEST(EditorWindow, InsertTogglesTheCursorShape) {
    // The snap between the two INS keys keeps the insert-mode screen as screen 0; the screen after
    // the second key is screen 1. Together they show that the editor starts in overwrite mode and
    // that INS switches both ways.
    Edit e = edit(records({"x"}), Script().key(INS).snap().key(INS));
    EXPECT_EQ(e.run.screen(0).s.cur_shape, CURSOR_TALL_BLOCK);
    EXPECT_EQ(e.run.screen(1).s.cur_shape, CURSOR_NORMAL);
}

// ---- Movement --------------------------------------------------------------

struct MoveCase {
    const char* name;
    std::string file;
    Script keys;
    int col, row;          // cursor in the window afterwards
    const char* top_text;  // text of the window's first row; null: not checked
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class EditorMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(EditorMove, PutsTheCursorWhereExpected) {
    const MoveCase& m = GetParam();
    Edit e = edit(m.file, m.keys);
    Screen s = e.editor();
    EXPECT_EQ(cursor_col(s), m.col);
    EXPECT_EQ(cursor_row(s), m.row);
    // Most cases leave the window at the top of the file and pass null. The scrolling cases give
    // the first row's text, because the same cursor row can stand for different buffer lines.
    if (m.top_text) {
        EXPECT_EQ(shown_line(s, 0), rec(m.top_text));
    }
    EXPECT_EQ(e.saved, m.file) << "movement changes nothing";
}

std::string words = records({"one two  three", "  four", "alpha"});

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorMove,
    ::testing::Values(
        MoveCase{"LeftAtColumnZeroGoesAfterThePreviousLine", records({"abc", "def"}),
                 Script().key(DOWN).key(LEFT), 3, 0, nullptr},
        MoveCase{"LeftAtBufferStartStays", records({"abc"}), Script().key(LEFT), 0, 0, nullptr},
        MoveCase{"UpAtBufferStartStays", numbered(60), Script().key(UP), 0, 0, "R1"},
        MoveCase{"RightPastColumn69GoesToNextLine", records({"abc"}), Script().key(RIGHT, 70), 0, 1, nullptr},
        MoveCase{"DownOnBottomRowScrolls", numbered(60), Script().key(DOWN, 17), 0, 16, "R2"},
        MoveCase{"UpOnTopRowScrollsBack", numbered(60), Script().key(DOWN, 20).key(CTRL_T).key(UP), 0, 0,
                 "R4"},
        MoveCase{"PgDnMovesSeventeenLines", numbered(60), Script().key(PGDN), 0, 0, "R18"},
        MoveCase{"PgUpReturns", numbered(60), Script().key(PGDN).key(PGDN).key(DOWN, 3).key(PGUP), 0, 0,
                 "R18"},
        MoveCase{"PgDnStopsAtTheLastPage", numbered(600), Script().key(PGDN, 40), 0, 0, "R584"},
        MoveCase{"DownOnLine600DoesNothing", numbered(600), Script().key(PGDN, 40).key(CTRL_B).key(DOWN, 3),
                 0, 16, "R584"},
        MoveCase{"RightOnTheLastPositionStays", numbered(600),
                 Script().key(PGDN, 40).key(CTRL_B).key(END).key(RIGHT, 80), 69, 16, "R584"},
        MoveCase{"CtrlBAndCtrlT", numbered(60), Script().key(CTRL_B).key(RIGHT).key(CTRL_T), 1, 0, "R1"},
        MoveCase{"EndAfterTheLastCharacter", records({"abc"}), Script().key(END), 3, 0, nullptr},
        MoveCase{"EndOnAFullLineStaysOnColumn69", rec(std::string(70, 'f')), Script().key(END), 69, 0,
                 nullptr},
        MoveCase{"EndOnALineWithOnlyColumn0", records({"a"}), Script().key(RIGHT, 5).key(END), 0, 0, nullptr},
        MoveCase{"HomeToColumn0", records({"abc"}), Script().key(END).key(HOME), 0, 0, nullptr},
        MoveCase{"CtrlRightToNextWords", words, Script().key(CTRL_RIGHT, 2), 9, 0, nullptr},
        MoveCase{"CtrlRightAcrossLines", words, Script().key(CTRL_RIGHT, 3), 2, 1, nullptr},
        MoveCase{"CtrlRightStopsAtAWordOnTheNextLinesColumn0",
                 rec("ab" + std::string(63, ' ') + "cdefg") + rec("hij"),
                 Script().key(RIGHT, 65).key(CTRL_RIGHT), 0, 1, nullptr},
        MoveCase{"CtrlRightStopsAtTheEndOfText", words, Script().key(CTRL_RIGHT, 10), 5, 2, nullptr},
        MoveCase{"CtrlLeftToWordStarts", words, Script().key(DOWN).key(END).key(CTRL_LEFT), 2, 1, nullptr},
        MoveCase{"CtrlLeftAcrossLines", words, Script().key(DOWN).key(RIGHT, 2).key(CTRL_LEFT), 9, 0,
                 nullptr},
        MoveCase{"CtrlLeftStopsAtBufferStart", words, Script().key(RIGHT).key(CTRL_LEFT, 3), 0, 0, nullptr},
        MoveCase{"CtrlEndGoesBelowTheLastLinesPage", numbered(40), Script().key(CTRL_END), 0, 6, "R35"},
        MoveCase{"CtrlEndOnTheLastPageShowsTheLast17Lines", numbered(598), Script().key(CTRL_END), 0, 15,
                 "R584"},
        MoveCase{"CtrlHomeBackToTheStart", numbered(60), Script().key(CTRL_END).key(RIGHT, 3).key(CTRL_HOME),
                 0, 0, "R1"},
        MoveCase{"ShiftTabBelowColumn10GoesUpToColumn60", records({"a", "b"}),
                 Script().key(DOWN).key(RIGHT, 5).key(SHIFT_TAB), 60, 0, nullptr},
        MoveCase{"ShiftTabToThePreviousStop", records({"a"}), Script().key(RIGHT, 25).key(SHIFT_TAB), 20, 0,
                 nullptr},
        MoveCase{"ShiftTabOnAStopGoesToTheOneBefore", records({"a"}), Script().key(RIGHT, 20).key(SHIFT_TAB),
                 10, 0, nullptr},
        MoveCase{"TabInOverwriteModeMovesToTheNextStop", records({"abcdef"}), Script().key(RIGHT, 3).key(TAB),
                 10, 0, nullptr},
        MoveCase{"TabFromColumn62ActsAsEnter", records({"abcdef"}), Script().key(RIGHT, 62).key(TAB), 0, 1,
                 nullptr},
        MoveCase{"EnterInOverwriteModeMovesOnly", records({"abcdefghij", "second"}),
                 Script().key(RIGHT, 5).key(ENTER), 0, 1, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// PgDn and PgUp draw the window once; what they show must be what 17
// one-line scrolls show: the same cells, attributes and cursor.
struct PageCase {
    const char* name;
    int lines;
    // Pressed in both runs, so that the page key and the single scrolls start from the same
    // window, cursor and marks.
    Script before;
    int key;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class EditorPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(EditorPage, ShowsWhatSeventeenOneLineScrollsShow) {
    const PageCase& c = GetParam();
    script::Options mono;  // marked lines differ in colour only on monochrome
    mono.monochrome = true;
    // The page key leaves the cursor on the top row, but single lines scroll only at the window's
    // edge. The scrolled script therefore goes to the bottom row for DOWN, or the top row for UP,
    // presses it 17 times and ends on the top row. Near the ends of the buffer the surplus presses
    // do nothing, just as the page is cut short.
    Script paged = c.before, scrolled = c.before;
    paged.key(c.key);
    if (c.key == PGDN)
        scrolled.key(CTRL_B).key(DOWN, 17).key(CTRL_T);
    else
        scrolled.key(CTRL_T).key(UP, 17);
    Edit a = edit(numbered(c.lines), paged, mono);
    Edit b = edit(numbered(c.lines), scrolled, mono);
    const Screen pa = a.editor(), sc = b.editor();
    // The dump comes first because it is readable when the two differ. The loop then compares the
    // 80 by 25 cells one by one, with their attributes, and stops at the first difference.
    EXPECT_EQ(pa.dump(), sc.dump());
    for (int k = 0; k < 2000; ++k)
        ASSERT_EQ(pa.s.cells[k], sc.s.cells[k]) << "cell " << k % 80 << "," << k / 80;
    EXPECT_EQ(pa.s.cur_x, sc.s.cur_x);
    EXPECT_EQ(pa.s.cur_y, sc.s.cur_y);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorPage,
    ::testing::Values(
        PageCase{"PgDnFromTheTop", 60, Script().key(RIGHT, 4), PGDN},
        PageCase{"PgDnWithAMarkedBlockAcrossThePage", 60,
                 Script().key(DOWN, 10).key(F5).key(DOWN, 12).key(F6).key(RIGHT, 7), PGDN},
        PageCase{"PgDnWithFewerThan17LinesLeft", 600, Script().key(PGDN, 34).key(DOWN, 3), PGDN},
        PageCase{"PgDnOnTheLastPage", 600, Script().key(PGDN, 40), PGDN},
        PageCase{"PgUpFromTheMiddle", 120, Script().key(PGDN, 3).key(DOWN, 5).key(RIGHT, 9), PGUP},
        PageCase{"PgUpWithFewerThan17LinesBefore", 120, Script().key(DOWN, 16).key(DOWN, 5), PGUP},
        PageCase{"PgUpAtTheTop", 60, Script().key(DOWN, 4), PGUP},
        PageCase{"PgUpWithAMarkedBlock", 120, Script().key(PGDN, 2).key(F5).key(DOWN, 3).key(F6).key(DOWN, 2),
                 PGUP}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Typing ----------------------------------------------------------------

struct TypeCase {
    const char* name;
    std::string file;
    Script keys;
    std::string saved;
    // Cursor in the window after the last key. It tells wraps apart that save the same text but
    // leave the cursor on another line.
    int col, row;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class EditorType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EditorType, ChangesTheTextAsExpected) {
    const TypeCase& t = GetParam();
    Edit e = edit(t.file, t.keys);
    EXPECT_EQ(e.saved, t.saved);
    EXPECT_EQ(cursor_col(e.editor()), t.col);
    EXPECT_EQ(cursor_row(e.editor()), t.row);
    // Each of these changes has room in the buffer, so the refusal message must not show.
    EXPECT_FALSE(shows_end_of_buffer(e.editor()));
}

// Thirteen words of four letters with a blank after each take 65 columns, and zzzzz fills columns
// 65 to 69: exactly 70 characters. It must keep this length, because the wrap cases rely on an
// insertion pushing one character out.
const std::string full_line = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm zzzzz";
const std::string pushed = full_line.substr(0, 10) + "Q" + full_line.substr(10);  // 71 characters

// A wrap starts when column 69 is filled. After 63 x the blank stands in column 63 and a to f fill
// 64 to 69; the word moves down, g and h follow it, and the cursor ends at column 8 of row 1. In
// the pushed line zzzzz starts at column 66, so the first 66 characters stay and the word gets a
// new line above "next". A line of 70 characters without a blank moves down whole when
// overwritten, but gives up just the pushed character on insertion.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorType,
    ::testing::Values(
        TypeCase{"OverwriteReplaces", records({"abcdef"}), Script().key(RIGHT).keys("XY"),
                 records({"aXYdef"}), 3, 0},
        TypeCase{"InsertShiftsRight", records({"abcdef"}), Script().key(INS).key(RIGHT).keys("XY"),
                 records({"aXYbcdef"}), 3, 0},
        TypeCase{"TypingBelowTheTextExtendsIt", records({"a"}), Script().key(DOWN, 3).key(RIGHT, 2).keys("b"),
                 records({"a", "", "", "  b"}), 3, 3},
        TypeCase{"EnterInInsertModeSplitsTheLine", records({"ABCDEFGHIJKLMNOPQRST", "next"}),
                 Script().key(INS).key(RIGHT, 5).key(ENTER), records({"ABCDE", "FGHIJKLMNOPQRST", "next"}), 0,
                 1},
        TypeCase{"EnterInInsertModeAtColumn0OpensABlankLine", records({"one", "two"}),
                 Script().key(INS).key(DOWN).key(ENTER), records({"one", "", "two"}), 0, 2},
        TypeCase{"EnterInOverwriteModeChangesNothing", records({"abcdefghij", "second"}),
                 Script().key(RIGHT, 5).key(ENTER).keys("S"), records({"abcdefghij", "Second"}), 1, 1},
        TypeCase{"TabInInsertModeInsertsBlanksToTheStop", records({"abcdef"}),
                 Script().key(INS).key(RIGHT, 3).key(TAB), records({"abc       def"}), 10, 0},
        TypeCase{"TypingAWordAcrossColumn69WrapsItWithTheCursor", rec(std::string(63, 'x')),
                 Script().key(END).keys(" abcdefgh"), records({std::string(63, 'x'), "abcdefgh"}), 8, 1},
        TypeCase{"InsertOnAFullLineWrapsTheLastWordWithThePushedCharacter", rec(full_line) + rec("next"),
                 Script().key(INS).key(RIGHT, 10).keys("Q"), records({pushed.substr(0, 66), "zzzzz", "next"}),
                 11, 0},
        TypeCase{"InsertIntoALineWithoutBlanksMovesOnlyThePushedCharacter", rec(std::string(70, 'a')),
                 Script().key(INS).keys("b"), records({"b" + std::string(69, 'a'), "a"}), 1, 0},
        TypeCase{"OverwriteFillingALineWithoutBlanksMovesItDownWhole", rec(std::string(69, 'a')),
                 Script().key(END).keys("b"), records({"", std::string(69, 'a') + "b"}), 0, 2},
        TypeCase{"DelDeletesUnderTheCursor", records({"abcdef"}), Script().key(DEL), records({"bcdef"}), 0,
                 0},
        TypeCase{"DelNeverJoinsLines", records({"ab", "cd"}), Script().key(RIGHT, 2).key(DEL, 3),
                 records({"ab", "cd"}), 2, 0},
        TypeCase{"BackspaceDeletesTheCharacterBefore", records({"abcdef"}), Script().key(RIGHT, 3).key(BS),
                 records({"abdef"}), 2, 0},
        TypeCase{"BackspaceAtColumn0GoesToThePreviousLineWithoutJoining", records({"abc", "def"}),
                 Script().key(DOWN).key(BS), records({"abc", "def"}), 3, 0},
        TypeCase{"BackspaceAtTheBufferStartDoesNothing", records({"abc"}), Script().key(BS), records({"abc"}),
                 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorType, WrapOnTheBottomRowScrollsTheWordIntoView) {
    std::string file = numbered(16) + rec(std::string(66, 'y') + " w");
    Edit e = edit(file, Script().key(CTRL_B).key(END).keys("zz"));
    EXPECT_EQ(e.saved, numbered(16) + records({std::string(66, 'y'), "wzz"}));
    EXPECT_EQ(cursor_row(e.editor()), 16);
    EXPECT_EQ(cursor_col(e.editor()), 3);
    EXPECT_EQ(shown_line(e.editor(), 16), rec("wzz"));
    EXPECT_EQ(shown_line(e.editor(), 0), rec("R2"));
}

TEST(EditorType, EnterInInsertModeDropsTheBlankLastLine) {
    std::string file = numbered(599);
    Edit e = edit(file, Script().key(INS).key(ENTER));
    EXPECT_EQ(e.saved, rec("") + file);
}

// The buffer's last line holds text: a split would push it off the end.
TEST(EditorType, EnterInInsertModeRefusesToPushTextOffTheBuffer) {
    std::string file = numbered(600);
    // RIGHT puts the cursor inside "R1", so a split would really change the text. The refusal must
    // leave the cursor at column 1 as well as the lines.
    Edit e = edit(file, Script().key(INS).key(RIGHT).key(ENTER));
    EXPECT_TRUE(shows_end_of_buffer(e.editor())) << e.editor().dump();
    EXPECT_EQ(e.saved, file);
    EXPECT_EQ(cursor_col(e.editor()), 1);
    EXPECT_GE(e.run.r.bells, 1);
}

struct RefuseCase {
    const char* name;
    std::string file;
    // Must bring the cursor to the spot and end with the key that is refused. There is no field
    // for the saved text, since it has to equal the file.
    Script keys;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class EditorEndOfBuffer : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(EditorEndOfBuffer, RefusesTheCharacterAndKeepsTheText) {
    const RefuseCase& c = GetParam();
    Edit e = edit(c.file, c.keys);
    EXPECT_TRUE(shows_end_of_buffer(e.editor())) << e.editor().dump();
    EXPECT_EQ(e.saved, c.file);
    EXPECT_GE(e.run.r.bells, 1);
}

const std::string last_line_68 = numbered(599) + rec(std::string(69, 'k'));
const std::string second_last_full = numbered(598) + rec(full_line);

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorEndOfBuffer,
    ::testing::Values(RefuseCase{"LastPositionOfTheBuffer", numbered(600),
                                 Script().key(PGDN, 40).key(CTRL_B).key(END).key(RIGHT, 80).keys("q")},
                      RefuseCase{"InsertOnTheLastLineWithColumn68Taken", last_line_68,
                                 Script().key(PGDN, 40).key(CTRL_B).key(INS).keys("q")},
                      RefuseCase{"InsertThatWouldPushOutACharacterThatCannotWrap", second_last_full,
                                 Script().key(PGDN, 40).key(CTRL_B).key(UP).key(INS).keys("q")}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorEndOfBuffer, MessageGoesWithTheNextKey) {
    // HOME serves as the next key here: screen 0 is taken while the message is up, screen 1 after
    // HOME.
    Edit e = edit(numbered(600),
                  Script().key(PGDN, 40).key(CTRL_B).key(END).key(RIGHT, 80).keys("q").snap().key(HOME));
    EXPECT_TRUE(shows_end_of_buffer(e.run.screen(0)));
    EXPECT_FALSE(shows_end_of_buffer(e.run.screen(1)));
}

TEST(EditorType, OverwriteWrapOnTheLastTwoLinesKeepsTheText) {
    std::string file = numbered(598) + rec(std::string(60, 'w'));
    Edit e = edit(file, Script().key(PGDN, 40).key(CTRL_B).key(UP).key(END).keys(" abcdefghi"));
    EXPECT_EQ(e.saved, numbered(598) + rec(std::string(60, 'w') + " abcdefghi"));
    EXPECT_EQ(cursor_col(e.editor()), 0);
    EXPECT_EQ(cursor_row(e.editor()), 16);
}

// ---- Key storms inside the editor -------------------------------------------

// Every editor key but the two that leave it, with insert mode and the
// commands often enough to reach the buffer's ends and the prompts.
Script editor_storm(unsigned seed, int n) {
    std::vector<int> keys = {ENTER,     TAB,      SHIFT_TAB, BS,         DEL,    INS,   LEFT,   RIGHT,
                             UP,        DOWN,     HOME,      END,        PGUP,   PGDN,  CTRL_T, CTRL_B,
                             CTRL_HOME, CTRL_END, CTRL_LEFT, CTRL_RIGHT, CTRL_D, ALT_D, F3,     F4,
                             F5,        F6,       F7,        F8,         F9,     F10,   LF,     ' '};
    for (int c = 'a'; c <= 'z'; c += 2) keys.push_back(c);
    // The seed fixes the sequence of keys, so a failing seed can be run again. The standard fixes
    // the numbers of mt19937 but not how the distributions use them, so another standard library
    // may give another storm.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    std::uniform_int_distribution<int> roll(0, 99);
    Script s;
    for (int k = 0; k < n; ++k) {
        int r = roll(rng);
        if (r < 25)
            s.key('a' + r % 26);
        else if (r < 30)
            s.key(PGDN);
        else
            s.key(keys[pick(rng)]);
    }
    // Whatever prompt the storm ends in, these keys get out of it.
    for (int k = 0; k < 4; ++k) s.key(ENTER).key(' ').key(ESC);
    return s.key(F2).key(F2).key(F2);
}

class EditorStorm : public ::testing::TestWithParam<unsigned> {};

TEST_P(EditorStorm, NeverCrashesAndSavesWholeRecords) {
    // The short file leaves most of the buffer blank; the long one fills it, so the storm starts
    // with no room for another line. Each gets its own directory, so the second run does not meet
    // what the first one saved.
    for (const std::string& file : {numbered(40), numbered(600)}) {
        TempDir dir;
        dir.write("tvl2.txt", file);
        Script s;
        s.key(UP).key(ENTER);
        append(s, editor_storm(GetParam(), 6000));
        harness::Run r = harness::run(tvl2::main, s, dir.path);
        // Checked first and as an ASSERT: after a crash the exit status and the saved file would
        // tell nothing, while the last screen helps to find the cause.
        ASSERT_EQ(r.signal, 0) << r.final_screen().dump();
        EXPECT_EQ(r.r.status, 0);
        EXPECT_FALSE(r.r.ran_out);
        std::string saved = dir.read("tvl2.txt");
        // The storm's text cannot be foretold, so the file's form is checked instead: whole
        // records, at most the 600 of the buffer as neither file has any beyond it, and at least
        // one even if the storm deleted nearly everything.
        EXPECT_EQ(saved.size() % REC, 0u);
        EXPECT_LE(saved.size(), 600u * REC);
        EXPECT_GE(saved.size(), 1u * REC);
    }
}

// Four seeds with two files each make eight runs of 6000 storm keys.
INSTANTIATE_TEST_SUITE_P(Seeds, EditorStorm, ::testing::Values(11u, 12u, 13u, 14u));

}  // namespace
