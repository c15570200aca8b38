// The editor's word, line, block and search commands end to end.
#include <ostream>
#include <string>
#include <vector>

#include "support/launcher_fixture.h"

using namespace launcher_test;

namespace {

std::string numbered_line(int k) { return rec("R" + std::to_string(k)); }

// Records "R<k>" for the line numbers given, in that order.
std::string lines_of(const std::vector<int>& ks) {
    // Expected files are written as lists of the original line numbers in their new order. A
    // copied line simply appears twice, and a deleted one is missing.
    std::string out;
    for (int k : ks) out += numbered_line(k);
    return out;
}

// Both ends belong to the range: range(10, 12) gives 10, 11, 12. If from is greater than to the
// result is empty.
std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int k = from; k <= to; ++k) v.push_back(k);
    return v;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

int cursor_col(const Screen& s) { return s.s.cur_x - EDIT_X; }
int cursor_row(const Screen& s) { return s.s.cur_y - EDIT_Y; }

// The cursor to buffer line n (from 1) of a fresh editor.
Script to_line(int n) { return Script().key(DOWN, n - 1); }

// One run of editor commands: the keys are pressed in a fresh editor on the file, and both the
// saved text and the number of bells are compared.
struct CommandCase {
    const char* name;
    std::string file;
    Script keys;
    std::string saved;
    // The exact count, not a minimum: 0 says the command was accepted, and a case with two refused
    // commands expects 2.
    int bells;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class EditorCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(EditorCommand, ChangesTheLinesAsExpected) {
    const CommandCase& c = GetParam();
    Edit e = edit(c.file, c.keys);
    EXPECT_EQ(e.saved, c.saved);
    EXPECT_EQ(e.run.r.bells, c.bells);
    EXPECT_EQ(e.run.r.status, 0);
}

Script marked(int from, int to) {
    Script s = to_line(from);
    s.key(F5).key(DOWN, to - from).key(F6);
    return s;
}

// Takes the first script by value, so the caller's own script stays as it was and can be used
// again for a second run.
Script then(Script s, const Script& more) { return append(s, more); }

// CTRL_D starts at the cursor, not at the start of the word. At column 5 of "one two three" it
// removes "wo" and the blank after it, which leaves "one tthree". In the case of column 69,
// "word!" takes columns 65 to 69, so there is no blank behind it to delete and the deletion must
// end with the line.
INSTANTIATE_TEST_SUITE_P(
    WordsAndLines, EditorCommand,
    ::testing::Values(CommandCase{"CtrlDDeletesTheWordAndTheBlankAfterIt", records({"one two three"}),
                                  Script().key(RIGHT, 4).key(CTRL_D), records({"one three"}), 0},
                      CommandCase{"CtrlDOnBlanksDeletesOnlyTheBlanks", records({"one   two"}),
                                  Script().key(RIGHT, 3).key(CTRL_D), records({"onetwo"}), 0},
                      CommandCase{"CtrlDInsideAWordDeletesItsRest", records({"one two three"}),
                                  Script().key(RIGHT, 5).key(CTRL_D), records({"one tthree"}), 0},
                      CommandCase{"CtrlDAtTheLineEndNeverJoins", records({"ab", "cd"}),
                                  Script().key(RIGHT, 2).key(CTRL_D, 2), records({"ab", "cd"}), 0},
                      CommandCase{"CtrlDOnAWordEndingInColumn69", rec(std::string(64, 'a') + " word!"),
                                  Script().key(RIGHT, 65).key(CTRL_D), rec(std::string(64, 'a')), 0},
                      CommandCase{"AltDDeletesTheLastTextLine", records({"a", "b", "c"}),
                                  to_line(3).key(ALT_D), records({"a", "b"}), 0},
                      CommandCase{"AltDMovesTheFollowingLinesUp", records({"a", "", "c", "d"}),
                                  to_line(2).key(ALT_D), records({"a", "c", "d"}), 0}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Blocks, EditorCommand,
    ::testing::Values(
        CommandCase{"CopyInsertsBeforeTheCursorLine", lines_of(range(1, 30)),
                    then(marked(10, 12), Script().key(DOWN, 8).key(F8)),
                    lines_of(join({range(1, 19), range(10, 12), range(20, 30)})), 0},
        CommandCase{"CopyAboveTheBlock", lines_of(range(1, 30)),
                    then(marked(10, 12), Script().key(UP, 9).key(F8)),
                    lines_of(join({range(1, 2), range(10, 12), range(3, 30)})), 0},
        CommandCase{"MoveDownKeepsTheTargetLinesNumber", lines_of(range(1, 30)),
                    then(marked(10, 12), Script().key(DOWN, 8).key(F3)),
                    lines_of(join({range(1, 9), range(13, 19), range(10, 12), range(20, 30)})), 0},
        CommandCase{"MoveUp", lines_of(range(1, 30)), then(marked(20, 22), Script().key(UP, 17).key(F3)),
                    lines_of(join({range(1, 4), range(20, 22), range(5, 19), range(23, 30)})), 0},
        CommandCase{"CopyIntoItselfChangesNothing", lines_of(range(1, 30)),
                    then(marked(10, 12), Script().key(UP).key(F8)), lines_of(range(1, 30)), 1},
        CommandCase{"MarksAreClearedAfterACopy", lines_of(range(1, 30)),
                    then(marked(10, 12), Script().key(DOWN, 8).key(F8).key(F9)),
                    lines_of(join({range(1, 19), range(10, 12), range(20, 30)})), 1},
        CommandCase{"DeleteBlock", lines_of(range(1, 30)), then(marked(10, 12), Script().key(F9)),
                    lines_of(join({range(1, 9), range(13, 30)})), 0},
        CommandCase{"DeleteWithOnlyTheEndMarkedRingsTheBell", lines_of(range(1, 30)),
                    to_line(5).key(F6).key(F9), lines_of(range(1, 30)), 1},
        CommandCase{"CopyAndMoveWithOnlyTheEndMarkedRingTheBell", lines_of(range(1, 30)),
                    to_line(5).key(F6).key(DOWN, 5).key(F8).key(F3), lines_of(range(1, 30)), 2},
        CommandCase{"BeginMarkAloneDeletesToTheBufferEnd", lines_of(range(1, 30)),
                    to_line(10).key(F5).key(F9), lines_of(range(1, 9)), 0},
        CommandCase{"EndMarkBeforeTheBeginMarksFromTheTop", lines_of(range(1, 30)),
                    to_line(10).key(F5).key(UP, 5).key(F6).key(F9), lines_of(range(6, 30)), 0},
        CommandCase{"UnmarkThenDeleteRingsTheBell", lines_of(range(1, 30)),
                    then(marked(10, 12), Script().key(F10).key(F9)), lines_of(range(1, 30)), 1},
        CommandCase{"CopyNearTheEndOfTheBufferInsertsNothing", lines_of(range(1, 600)),
                    then(marked(1, 2), Script().key(PGDN, 40).key(CTRL_B).key(F8)), lines_of(range(1, 600)),
                    1},
        CommandCase{"CopyFillingTheBufferExactly", lines_of(range(1, 598)),
                    then(marked(1, 2), Script().key(PGDN, 40).key(CTRL_B).key(UP, 10).key(F8)),
                    lines_of(join({range(1, 589), range(1, 2), range(590, 598)})), 0},
        CommandCase{"CopyThatWouldPushTextOffTheBufferInsertsNothing", lines_of(range(1, 599)),
                    then(marked(1, 2), Script().key(PGDN, 40).key(UP, 5).key(F8)), lines_of(range(1, 599)),
                    1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorBlock, CopyIntoItselfSaysSo) {
    Edit e = edit(lines_of(range(1, 30)), then(marked(10, 12), Script().key(UP).key(F8)));
    EXPECT_EQ(e.editor().text(44, 19, 35), "Can't move/copy a block into itself") << e.editor().dump();
    EXPECT_GE(e.run.r.bells, 1);
}

// A copy the buffer has no room for is refused as Enter refuses a split:
// the message shows, the text stays, the next key removes the message.
TEST(EditorBlock, CopyRefusedForWantOfRoomSaysEndOfBuffer) {
    struct {
        const char* name;
        int lines;
        Script keys;
    } cases[] = {
        {"block would pass the buffer's end", 600, Script().key(PGDN, 40).key(CTRL_B)},
        {"text would be pushed off the end", 599, Script().key(PGDN, 40).key(UP, 5)},
    };
    for (auto& c : cases) {
        std::string file = lines_of(range(1, c.lines));
        // The snap between F8 and HOME keeps the message as screen 0. HOME is the key that removes
        // it and changes no text, so the saved file can still be compared with the original.
        Edit e = edit(file, then(then(marked(1, 2), c.keys), Script().key(F8).snap().key(HOME)));
        EXPECT_EQ(e.run.screen(0).text(51, 19, 15), " End of Buffer ") << c.name << "\n"
                                                                       << e.run.screen(0).dump();
        // The title stands in the frame on row 18, one row above the message.
        EXPECT_NE(e.run.screen(0).row(18).find(" ERROR! "), std::string::npos) << c.name;
        EXPECT_EQ(e.run.screen(1).text(51, 19, 15).find("End of Buffer"), std::string::npos) << c.name;
        EXPECT_EQ(e.saved, file) << c.name;
    }
}

TEST(EditorBlock, MarkedLinesShowInTheAccentColourOnlyOnMonochrome) {
    script::Options mono;
    mono.monochrome = true;
    Script keys = marked(2, 3);
    Edit m = edit(lines_of(range(1, 5)), then(keys, Script().snap().key(F10)), mono);
    EXPECT_EQ(m.run.screen(0).attr(EDIT_X, EDIT_Y), 0x0F);
    EXPECT_EQ(m.run.screen(0).attr(EDIT_X + 30, EDIT_Y + 1), 0x70);
    EXPECT_EQ(m.run.screen(0).attr(EDIT_X, EDIT_Y + 2), 0x70);
    EXPECT_EQ(m.run.screen(0).attr(EDIT_X, EDIT_Y + 3), 0x0F);
    EXPECT_EQ(m.run.screen(1).attr(EDIT_X, EDIT_Y + 1), 0x0F) << "F10 unmarks";
    // In colour the marked and the unmarked row both have 0x70, so a block cannot be seen there.
    // This is why tests that look at marks run on monochrome.
    Edit c = edit(lines_of(range(1, 5)), keys);
    EXPECT_EQ(c.editor().attr(EDIT_X, EDIT_Y + 1), 0x70);
    EXPECT_EQ(c.editor().attr(EDIT_X, EDIT_Y), 0x70);
}

TEST(EditorBlock, EndMarkAloneShowsTheLinesFromTheTopMarked) {
    script::Options mono;
    mono.monochrome = true;
    Edit m = edit(lines_of(range(1, 5)), to_line(3).key(F6), mono);
    EXPECT_EQ(m.editor().attr(EDIT_X, EDIT_Y), 0x70);
    EXPECT_EQ(m.editor().attr(EDIT_X, EDIT_Y + 2), 0x70);
    EXPECT_EQ(m.editor().attr(EDIT_X, EDIT_Y + 3), 0x0F);
}

// ---- Find ------------------------------------------------------------------

TEST(EditorFind, PromptEchoesTheSearchTextOnTheBottomRows) {
    // The snap comes before ENTER, while the prompt is still open and holds the typed text.
    Edit e = edit(lines_of(range(1, 30)), Script().key(F7).keys("R2").snap().key(ENTER));
    Screen p = e.run.screen(0);
    EXPECT_EQ(p.text(1, 23, 34), "Please enter the search string: R2");
    // The corners at column 0 of row 22 and column 79 of row 24 show a frame across the full
    // width, with row 23 inside for the text.
    EXPECT_EQ(p.ch(0, 22), 0xDA);
    EXPECT_EQ(p.ch(79, 24), 0xD9);
}

struct FindCase {
    const char* name;
    int lines;
    Script keys;
    const char* top;  // text of the window's first row afterwards
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class EditorFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(EditorFind, ShowsTheFoundLineOnTopWithTheCursorThere) {
    const FindCase& f = GetParam();
    // The file holds R1 to Rn, so a match is recognised by its number alone. It is compared with
    // the saved text at the end, as searching must not change anything, nor may the key that
    // dismisses a message be typed into the text.
    std::string file = lines_of(range(1, f.lines));
    Edit e = edit(file, f.keys);
    EXPECT_EQ(shown_line(e.editor(), 0), rec(f.top)) << e.editor().dump();
    EXPECT_EQ(cursor_col(e.editor()), 0);
    EXPECT_EQ(cursor_row(e.editor()), 0);
    EXPECT_EQ(e.saved, file);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditorFind,
    ::testing::Values(FindCase{"FoundLineBecomesTheFirstRow", 60,
                               Script().key(DOWN, 5).key(RIGHT, 3).key(F7).keys("R20").key(ENTER), "R20"},
                      FindCase{"SearchAlwaysStartsAtTheTop", 60,
                               Script().key(F7).keys("R2").key(ENTER).key(F7).keys("R2").key(ENTER), "R2"},
                      FindCase{"CaseMatters", 60, Script().key(F7).keys("r2").key(ENTER).key(' '), "R1"},
                      FindCase{"LineNear600ShowsTheLast17Lines", 600,
                               Script().key(F7).keys("R590").key(ENTER), "R584"},
                      FindCase{"NotFoundKeepsTheWindowWhereItWas", 60,
                               Script().key(DOWN, 20).key(F7).keys("nothing").key(ENTER).key('k'), "R5"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditorFind, NotFoundSaysSoAndWaitsForAKey) {
    Edit e = edit(lines_of(range(1, 3)), Script().key(F7).keys("absent").key(ENTER).snap().key('k'));
    Screen s = e.run.screen(0);
    EXPECT_EQ(s.text(1, 23, 57), "Could not find a match. Please press any key to continue.");
    // The message has 57 characters and starts at column 1, so the cursor waits right behind it at
    // column 58.
    EXPECT_EQ(s.s.cur_x, 58);
    EXPECT_EQ(s.s.cur_y, 23);
    // The prompt covered this row; the RETURN box must be back once a key was pressed.
    EXPECT_EQ(e.run.screen(1).text(12, 23, 7), " RETURN") << "the prompt window is gone";
}

// ---- Find and replace ------------------------------------------------------

TEST(EditorReplace, ConfirmationShowsBothTextsAndEscCancels) {
    std::string file = records({"ab ab", "ab"});
    // The q pressed at the confirmation is neither ENTER nor ESC. It must not start the
    // replacement or reach the text, and ESC then cancels.
    Edit e =
        edit(file, Script().key(F4).keys("ab").key(ENTER).keys("xyz").key(ENTER).snap().key('q').key(ESC));
    Screen s = e.run.screen(0);
    EXPECT_EQ(s.text(1, 13, 24), " All occurrances of 'ab'");
    EXPECT_EQ(s.text(1, 14, 28), " Will be replaced with 'xyz'");
    const std::string please = " Please press 'ENTER' to continue or 'ESC' to cancel.";
    // One column more than the text is read, to show that a blank follows it. The text takes
    // columns 1 to 53, and the cursor waits at column 56.
    EXPECT_EQ(s.text(1, 16, static_cast<int>(please.size()) + 1), please + " ");
    EXPECT_EQ(s.ch(0, 12), 0xC9);
    EXPECT_EQ(s.s.cur_x, 56);
    EXPECT_EQ(s.s.cur_y, 16);
    EXPECT_EQ(e.saved, file);
    EXPECT_EQ(cursor_row(e.run.screen(1)), 0);
    // The screen after ESC must not show any rest of the confirmation window.
    EXPECT_EQ(e.run.screen(1).text(0, 12, 80).find("occurrances"), std::string::npos);
}

// Texts of up to 79 characters: each line of the confirmation keeps its row
// (cut at the window's edge), and the question to answer is still there.
TEST(EditorReplace, ConfirmationKeepsItsLinesWithLongTexts) {
    std::string file = records({"ab"});
    // Long enough to pass the 78 columns inside the window. The words before the search text take
    // 21 columns, so its line has 100 characters with 57 of the a visible; the other line starts
    // with 24 and shows 54 of the b. A line that ran on to the next row would push the question
    // off row 16.
    std::string search(79, 'a'), with(79, 'b');
    Edit e = edit(file, Script().key(F4).keys(search).key(ENTER).keys(with).key(ENTER).snap().key(ESC));
    Screen s = e.run.screen(0);
    EXPECT_EQ(s.text(1, 13, 78), (" All occurrances of '" + search).substr(0, 78));
    EXPECT_EQ(s.text(1, 14, 78), (" Will be replaced with '" + with).substr(0, 78)) << s.dump();
    const std::string please = " Please press 'ENTER' to continue or 'ESC' to cancel.";
    EXPECT_EQ(s.text(1, 16, static_cast<int>(please.size())), please) << s.dump();
    EXPECT_EQ(s.s.cur_x, 56);
    EXPECT_EQ(s.s.cur_y, 16);
    EXPECT_EQ(e.saved, file);
}

// One run of find and replace. The texts are typed at the prompts, and saved is the whole file
// afterwards, including the lines that must stay as they were.
struct ReplaceCase {
    const char* name;
    std::string file;
    std::string search;
    std::string with;
    std::string saved;
    std::vector<std::string> messages;  // shown on the prompt row, in order
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class EditorReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(EditorReplace, ReplacesTheFirstOccurrenceInEachLine) {
    const ReplaceCase& c = GetParam();
    Script s;
    // DOWN moves off the first line beforehand, so the cases also show that replacing starts at
    // the top of the text and not at the cursor. The three ENTER end the search text, end the
    // replacement and confirm.
    s.key(DOWN, 2).key(F4).keys(c.search).key(ENTER).keys(c.with).key(ENTER).key(ENTER);
    // Each message waits for a key. The snap is taken before the blank that dismisses it, so
    // screen k shows message k.
    for (std::size_t k = 0; k < c.messages.size(); ++k) s.snap().key(' ');
    Edit e = edit(c.file, s);
    EXPECT_EQ(e.saved, c.saved);
    // Only as many columns as the expected text has are read, so a case may give just the
    // beginning of a message, such as "Replacement made 2 times."
    for (std::size_t k = 0; k < c.messages.size(); ++k)
        EXPECT_EQ(e.run.screen(k).text(1, 23, static_cast<int>(c.messages[k].size())), c.messages[k])
            << e.run.screen(k).dump();
    // The index after the last message is the screen with the editor back in view. The cursor must
    // be at the top left although it was on the third line before.
    Screen after = e.run.screen(c.messages.size());
    EXPECT_EQ(cursor_col(after), 0);
    EXPECT_EQ(cursor_row(after), 0);
}

// Compared character by character with the screen, so the spelling here has to match what the
// program shows.
const std::string too_long = "Replacement string is to long. Please press any key to continue.";
const std::string no_match = "Could not find a match. Please press any key to continue.";

// A line has room for 70 characters. 67 x and "ab" are 69, and "abcd" in place of "ab" would make
// 71: that line stays, the search stops before "ab last", and the two earlier replacements are
// kept and reported. With 66 x the result is exactly 70 and fits. A searched blank is first found
// at column 3 of "abc", where 67 characters fill the line and 68 are too many. When nothing
// matches, the message about it comes without a count.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditorReplace,
    ::testing::Values(ReplaceCase{"OnlyTheFirstInALine",
                                  records({"ab ab", "ab", "x"}),
                                  "ab",
                                  "xyz",
                                  records({"xyz ab", "xyz", "x"}),
                                  {"Replacement made 2 times. Please press any key to continue."}},
                      ReplaceCase{"ShorterReplacement",
                                  records({"one PAPER two", "PAPERPAPER"}),
                                  "PAPER",
                                  "P",
                                  records({"one P two", "PPAPER"}),
                                  {"Replacement made 2 times."}},
                      ReplaceCase{"TooLongStopsAtTheLineAndKeepsEarlierReplacements",
                                  records({"ab one", "two ab", std::string(67, 'x') + "ab", "ab last"}),
                                  "ab",
                                  "abcd",
                                  records({"abcd one", "two abcd", std::string(67, 'x') + "ab", "ab last"}),
                                  {too_long, "Replacement made 2 times."}},
                      ReplaceCase{"ExactFitIsMade",
                                  records({std::string(66, 'x') + "ab"}),
                                  "ab",
                                  "abcd",
                                  records({std::string(66, 'x') + "abcd"}),
                                  {"Replacement made 1 times."}},
                      ReplaceCase{"NoMatch", records({"abc"}), "zz", "y", records({"abc"}), {no_match}},
                      ReplaceCase{"TooLongAtTheFirstMatchMakesNone",
                                  records({std::string(70, 'q')}),
                                  "q",
                                  "qq",
                                  records({std::string(70, 'q')}),
                                  {too_long, "Replacement made 0 times."}},
                      // A blank found in the line's trailing blanks: the replacement itself must fit.
                      ReplaceCase{"ReplacementInTheTrailingBlanksMustFit",
                                  records({"abc"}),
                                  " ",
                                  std::string(68, 'r'),
                                  records({"abc"}),
                                  {too_long, "Replacement made 0 times."}},
                      ReplaceCase{"ReplacementInTheTrailingBlanksFillsTheLine",
                                  records({"abc"}),
                                  " ",
                                  std::string(67, 'r'),
                                  records({"abc" + std::string(67, 'r')}),
                                  {"Replacement made 1 times."}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
