// The launcher end to end: its main screen in colour and monochrome, the menu,
// the module starts and their errors, and the version text.
#include <cstring>
#include <ostream>
#include <string>

#include "support/launcher_fixture.h"
#include "window/twindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#include <utility>
#endif

using namespace launcher_test;

namespace {

// The second record is the one the version window shows, so tests using this file expect "VERSION
// 2.0" there.
const std::string sample =
    records({"PARAMETER FILE", "VERSION 2.0", "<BW PAPER>", "1", "STUDIO RC", "+GRADE 2, 200"});

// Runs the launcher in a fresh directory that holds only the parameter file, so no module and no
// help file is found. The directory object goes out of scope on return; tests that add files or
// read the file back afterwards keep a TempDir of their own.
Run launch(const std::string& file, const Script& keys, script::Options opt = {}) {
    TempDir dir;
    dir.write("tvl2.txt", file);
    return harness::run(tvl2::main, keys, dir.path, std::move(opt));
}

// The version window's inside row: columns 26..78 of row 23.
std::string version_row(const Screen& s) { return s.text(26, 23, 53); }

// Looks at characters only, so colours left behind do not matter. A cell holding character 0 does
// not count as empty: the screen must have been filled with blanks.
bool screen_empty(const Screen& s) {
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x)
            if (s.ch(x, y) != ' ') return false;
    return true;
}

TEST(LauncherScreen, ColourStartUpShowsEveryWindowInItsColours) {
    harness::Run r = launch(sample, Script().snap().key(F2));
    ASSERT_EQ(r.r.status, 0);
    Screen s = r.screen(0);
    // Main window: double frame, bright white on blue, its title centred.
    EXPECT_EQ(s.ch(0, 0), 0xC9);
    // The main window takes rows 0 to 21, which leaves the three bottom rows to the function-key
    // boxes and the version window.
    EXPECT_EQ(s.ch(79, 21), 0xBC);
    EXPECT_EQ(s.attr(0, 0), 0x1F);
    // Nine characters centred in 80 columns start at (80 - 9) / 2, which is 35 in whole numbers.
    EXPECT_EQ(s.text(35, 0, 9), " TORVELA ");
    EXPECT_EQ(s.attr(60, 10), 0x1F);
    // Menu: four choices, the bar on the first in bright white on red.
    EXPECT_EQ(s.text(11, 6, 25), " BLACK AND WHITE PRINTING");
    EXPECT_EQ(s.text(11, 7, 24), " COLOR NEGATIVE PRINTING");
    EXPECT_EQ(s.text(11, 8, 23), "   COLOR SLIDE PRINTING");
    EXPECT_EQ(s.text(11, 9, 22), "   EDIT PARAMETER FILE");
    EXPECT_EQ(s.attr(11, 6), 0x4F);
    EXPECT_EQ(s.attr(11, 7), 0x70);
    EXPECT_NE(s.row(5).find(" MAIN MENU "), std::string::npos);
    // The menu's shadow: the row below and the column to the right.
    EXPECT_EQ(s.attr(11, 11), 0x07);
    EXPECT_EQ(s.attr(38, 6), 0x07);
    // The shadow starts one column in from the menu's left edge, so this cell keeps the main
    // window's blue.
    EXPECT_EQ(s.attr(10, 11), 0x1F);
    // Mouse status, blue on white.
    EXPECT_EQ(s.text(51, 14, 19), "   Mouse Available ");
    EXPECT_EQ(s.attr(51, 14), 0x71);
    EXPECT_NE(s.row(13).find(" MOUSE STATUS "), std::string::npos);
    // Version window, moved up to rows 22..24, bright white on cyan.
    EXPECT_EQ(version_row(s), rec(" VERSION 2.0").substr(0, 53));
    EXPECT_EQ(s.attr(26, 23), 0x3F);
    EXPECT_EQ(s.ch(25, 22), 0xDA);
    EXPECT_NE(s.row(22).find(" PROGRAM VERSION "), std::string::npos);
    // Function-key boxes F1 and F2 on the bottom rows.
    EXPECT_EQ(s.text(1, 23, 6), "  HELP");
    EXPECT_EQ(s.text(12, 23, 6), "  EXIT");
    EXPECT_EQ(s.attr(1, 23), 0x4F);
    EXPECT_EQ(s.text(3, 22, 4), " F1 ");
    // The maker's logo and the emblem's rows at their columns.
    EXPECT_EQ(s.text(1, 18, 32), harness::cp437("╔═════╗ ╔═══╗ ╔═══╗  TORVELA 2.0"));
    EXPECT_EQ(s.text(22, 20, 8), "QUENDRIL");
    EXPECT_EQ(s.ch(46, 2), 0xC9);
    EXPECT_EQ(s.ch(43, 4), 0xCD);
    EXPECT_EQ(s.ch(43, 8), 0xCD);
    EXPECT_EQ(s.ch(43, 3), ' ');
    EXPECT_EQ(s.s.cur_shape, CURSOR_HIDDEN);
}

TEST(LauncherScreen, MonochromeKeepsDefaultColoursAndShowsVersionBlackOnWhite) {
    script::Options mono;
    mono.monochrome = true;
    harness::Run r = launch(sample, Script().snap().key(F2), mono);
    Screen s = r.screen(0);
    EXPECT_EQ(s.attr(0, 0), 0x0F);
    EXPECT_EQ(s.attr(60, 10), 0x0F);
    // The bar must still stand out from the other choices without colour: 0x70 here against 0x0F
    // on the row below.
    EXPECT_EQ(s.attr(11, 6), 0x70);  // the bar in the default accent colour
    EXPECT_EQ(s.attr(11, 7), 0x0F);
    EXPECT_EQ(s.attr(26, 23), 0x70);
    EXPECT_EQ(s.attr(51, 14), 0x0F);
    EXPECT_EQ(s.attr(1, 23), 0x70);
    EXPECT_EQ(version_row(s).substr(0, 12), " VERSION 2.0");
}

TEST(LauncherScreen, WithoutMouseTheStatusSaysSo) {
    script::Options opt;
    opt.mouse = false;
    harness::Run r = launch(sample, Script().snap().key(F2), opt);
    EXPECT_EQ(r.screen(0).text(51, 14, 21), " Mouse Not Available ");
}

TEST(LauncherMenu, EscAndOtherFunctionKeysRestartTheMenuOnTheFirstChoice) {
    harness::Run r =
        launch(sample, Script().key(DOWN).key(DOWN).snap().key(ESC).snap().key(DOWN).key(F5).snap().key(F2));
    // The script takes three pictures and the count is four, because the last screen of a run is
    // counted as well.
    ASSERT_EQ(r.snaps(), 4u);
    // Two presses of DOWN move the bar from row 6 to row 8. After ESC, and again after F5, it must
    // be back on row 6, which shows that the menu was started afresh.
    EXPECT_EQ(r.screen(0).attr(11, 8), 0x4F);
    EXPECT_EQ(r.screen(1).attr(11, 6), 0x4F);
    EXPECT_EQ(r.screen(1).attr(11, 8), 0x70);
    EXPECT_EQ(r.screen(2).attr(11, 6), 0x4F);
    EXPECT_EQ(r.r.status, 0);
    // The run has to end because F2 was read and not because the script had no keys left.
    EXPECT_FALSE(r.r.ran_out);
}

TEST(LauncherMenu, F2EndsWithAnEmptyScreenAndTheNormalCursor) {
    harness::Run r = launch(sample, Script().key(F2));
    EXPECT_EQ(r.r.status, 0);
    EXPECT_TRUE(screen_empty(r.final_screen())) << r.final_screen().dump();
    EXPECT_EQ(r.final_screen().s.cur_shape, CURSOR_NORMAL);
    // An empty name means that the launcher ended without handing over to another program.
    EXPECT_EQ(r.r.next_program, "");
}

// The choice counts from 1, and the bar starts on the first choice, so reaching it takes choice -
// 1 presses of DOWN.
struct MissingModule {
    int choice;
    const char* message;
};

class LauncherMissingModule : public ::testing::TestWithParam<MissingModule> {};

TEST_P(LauncherMissingModule, ShowsItsErrorWhichOnlyF2EndsAndThenTheLauncherEnds) {
    const MissingModule& m = GetParam();
    Script s;
    // ENTER, ESC and 'x' go in between the two pictures. Both are checked alike below, so a key
    // that closed or changed the error window would be noticed.
    s.key(DOWN, m.choice - 1).key(ENTER).snap().key(ENTER).key(ESC).key('x').snap().key(F2);
    harness::Run r = launch(sample, s);
    ASSERT_EQ(r.snaps(), 3u) << r.final_screen().dump();
    int n = static_cast<int>(std::strlen(m.message));
    for (int k = 0; k < 2; ++k) {
        Screen e = r.screen(k);
        // The message is centred on the 34th inside column. With n = 57 there are 34 - 28 = 6
        // blanks before it, and the comparison covers 6 + 57 = 63 columns, blanks included.
        EXPECT_EQ(e.text(6, 19, 34 - n / 2 + n), std::string(34 - n / 2, ' ') + m.message) << e.dump();
        EXPECT_NE(e.row(18).find(" ERROR CONDITION "), std::string::npos);
        EXPECT_EQ(e.ch(5, 18), 0xDA);
        EXPECT_EQ(e.attr(6, 19), 0x4E);
        EXPECT_EQ(e.attr(6, 21), 0x1F) << "the launcher's error window has no shadow";
    }
    EXPECT_EQ(r.r.status, 0);
    EXPECT_EQ(r.r.next_program, "");
    EXPECT_TRUE(screen_empty(r.final_screen())) << r.final_screen().dump();
}

INSTANTIATE_TEST_SUITE_P(
    EachModule, LauncherMissingModule,
    ::testing::Values(MissingModule{1, "No Black and White Printing Module. [F2] to return to DOS"},
                      MissingModule{2, "No Color Negative Printing Module. [F2] to return to DOS."},
                      MissingModule{3, "No Color Slide Printing Module. [F2] to return to DOS."}));

// The file names differ in case, and one carries an extension. The name handed over must be
// spelled exactly as the file in the directory is, not in some fixed form.
struct PresentModule {
    int choice;
    const char* file;
};

class LauncherStartsModule : public ::testing::TestWithParam<PresentModule> {};

// The missing-module test turned round: with a program file in the directory, ENTER must end the
// launcher with that name as the next program, and no error window waits for F2.
TEST_P(LauncherStartsModule, ClearsTheScreenAndReplacesItselfByTheProgram) {
    const PresentModule& m = GetParam();
    TempDir dir;
    dir.write("tvl2.txt", sample);
    dir.program(m.file);
    harness::Run r = harness::run(tvl2::main, Script().key(DOWN, m.choice - 1).key(ENTER), dir.path);
    EXPECT_EQ(r.r.next_program, m.file);
    EXPECT_EQ(r.r.status, 0);
    EXPECT_TRUE(screen_empty(r.final_screen())) << r.final_screen().dump();
}

INSTANTIATE_TEST_SUITE_P(EachModule, LauncherStartsModule,
                         ::testing::Values(PresentModule{1, "grayexp"}, PresentModule{2, "NEGAEXP.EXE"},
                                           PresentModule{3, "SlideXP"}));

TEST(LauncherParameterFile, MissingFileShowsErrorFourAndEndsAfterF2) {
    TempDir dir;
    // ENTER between the two pictures must not close the error, so the message is looked for in the
    // second one. F2 then ends the run, still with status 0.
    harness::Run r = harness::run(tvl2::main, Script().snap().key(ENTER).snap().key(F2), dir.path);
    ASSERT_EQ(r.snaps(), 3u);
    const char* msg = "Can not open Paramreter File. [F2] to return to DOS.";
    int n = static_cast<int>(std::strlen(msg));
    EXPECT_EQ(r.screen(1).text(6, 19, 34 - n / 2 + n), std::string(34 - n / 2, ' ') + msg);
    EXPECT_EQ(r.r.status, 0);
    EXPECT_TRUE(screen_empty(r.final_screen()));
}

struct VersionCase {
    const char* name;
    std::string file;
    std::string shown;  // the 53 inside columns
};

// GoogleTest finds this by the argument's type and prints the case name with it, in place of the
// raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class LauncherVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(LauncherVersion, ShowsTheSecondRecordTrimmed) {
    const VersionCase& v = GetParam();
    harness::Run r = launch(v.file, Script().snap().key(F2));
    std::string expect = v.shown;
    // Pads the expected text to the full inside width, so the comparison also demands that the
    // rest of the row is blank. Tables can then give just the text.
    expect.resize(53, ' ');
    EXPECT_EQ(version_row(r.screen(0)), expect);
    EXPECT_EQ(r.screen(0).ch(79, 23), 0xB3) << "the text is cut inside the frame";
}

// The window has 53 inside columns and puts one blank in front, so 52 of these 60 characters are
// shown and the last eight are cut.
const std::string long_text = "PAPER DATA 2026 " + std::string(44, 'v');  // 60 characters

// The second record is shown if there is one, otherwise the first, and an empty file gives a blank
// row. Trimming is at the end only: "   V 2" keeps its three blanks and gains the window's own,
// four in all. A second record that is present but blank does not fall back to the first.
INSTANTIATE_TEST_SUITE_P(
    Records, LauncherVersion,
    ::testing::Values(VersionCase{"FullRecordWithTrailingBlanks", rec("FIRST") + rec(long_text),
                                  " " + long_text.substr(0, 52)},
                      VersionCase{"ShortRecordsWithLineFeeds", "PARAMETERS\nVERSION 3.1   \n<BW PAPER>\n",
                                  " VERSION 3.1"},
                      VersionCase{"OneRecordOnly", "ONLY ONE", " ONLY ONE"},
                      VersionCase{"OneRecordWithLineFeed", "ONLY ONE\n", " ONLY ONE"},
                      VersionCase{"EmptyFile", "", " "},
                      VersionCase{"LeadingBlanksStay", records({"P", "   V 2"}), "    V 2"},
                      VersionCase{"BlankRecordGivesNoText", records({"P", ""}), " "}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LauncherVersion, ShowsTextEditedInTheEditorAtOnce) {
    TempDir dir;
    dir.write("tvl2.txt", sample);
    Script s;
    // UP on the first choice wraps round to the last, the editor. DOWN goes to the second line,
    // where twenty DELs are more than the eleven characters of "VERSION 2.0", so nothing of the
    // old text is left behind the new. ESC returns to the menu.
    s.key(UP).key(ENTER).key(DOWN).key(DEL, 20).keys("EDITED 4.2").key(ESC).snap().key(F2);
    harness::Run r = harness::run(tvl2::main, s, dir.path);
    ASSERT_EQ(r.snaps(), 2u);
    EXPECT_EQ(version_row(r.screen(0)).substr(0, 12), " EDITED 4.2 ");
    EXPECT_EQ(r.screen(0).text(12, 23, 6), "  EXIT") << "the F2 box has its label back";
    EXPECT_EQ(r.screen(0).s.cur_shape, CURSOR_HIDDEN);
    // Lines count from 0 here, so 1 is the version record. The file already holds the edit, though
    // the script pressed no key between the typing and ESC.
    EXPECT_EQ(saved_line(dir.read("tvl2.txt"), 1), rec("EDITED 4.2"));
}

// ---- Help ------------------------------------------------------------------

const std::string help_file =
    "<mainmen >\n MENU HELP TEXT\n<edit    >\n EDITOR HELP TEXT\n<err2    >\n ERROR TWO HELP\n<end>\n";

// Searches the whole screen, so the help tests do not depend on where a help window stands.
bool shows(const Screen& s, const std::string& text) { return s.dump().find(text) != std::string::npos; }

// The two scripts frame the part common to all contexts: before brings the launcher to the place
// where F1 is pressed, and after must lead from that same place to the end of the run.
struct HelpCase {
    const char* name;
    Script before;     // keys that reach the context
    const char* text;  // its help text
    Script after;      // keys that end the run from there
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class LauncherHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(LauncherHelp, F1ShowsTheContextsSectionOverTheScreenUntilF1) {
    const HelpCase& h = GetParam();
    TempDir dir;
    dir.write("tvl2.txt", sample);
    dir.write("tvl2.hlp", help_file);
    // A copy, because the keys are added to it in place and the parameter has to stay as it was.
    Script s = h.before;
    s.snap().key(F1).snap().key(F1).snap();
    append(s, h.after);
    harness::Run r = harness::run(tvl2::main, s, dir.path);
    ASSERT_GE(r.snaps(), 3u);
    // Checked before F1 as well, so that finding the text in the next picture can only be due to
    // the help window.
    EXPECT_FALSE(shows(r.screen(0), h.text));
    EXPECT_TRUE(shows(r.screen(1), h.text)) << r.screen(1).dump();
    EXPECT_FALSE(shows(r.screen(2), h.text));
    EXPECT_EQ(r.screen(2).dump(), r.screen(0).dump()) << "the screen comes back as it was";
    EXPECT_EQ(r.r.status, 0);
    EXPECT_FALSE(r.r.ran_out);
}

// Each context selects its own section of the help file. The error case has no module file in its
// directory, so ENTER on the second choice brings up the error window and with it the section
// err2.
INSTANTIATE_TEST_SUITE_P(Contexts, LauncherHelp,
                         ::testing::Values(HelpCase{"MainMenu", Script(), "MENU HELP TEXT", Script().key(F2)},
                                           HelpCase{"Editor", Script().key(UP).key(ENTER), "EDITOR HELP TEXT",
                                                    Script().key(ESC).key(F2)},
                                           HelpCase{"ErrorWindow", Script().key(DOWN).key(ENTER),
                                                    "ERROR TWO HELP", Script().key(F2)}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LauncherHelp, SearchPromptTakesNoHelpKey) {
    TempDir dir;
    dir.write("tvl2.txt", sample);
    dir.write("tvl2.hlp", help_file);
    Script s;
    // F1 is pressed in the prompt before any typing. It must neither open help nor leave a
    // character, so the prompt shows just "VERSION" after its 32 characters, 39 in all.
    s.key(UP).key(ENTER).key(F7).key(F1).keys("VERSION").snap().key(ENTER).snap().key(ESC).key(F2);
    harness::Run r = harness::run(tvl2::main, s, dir.path);
    ASSERT_EQ(r.snaps(), 3u);
    EXPECT_FALSE(shows(r.screen(0), "EDITOR HELP TEXT"));
    EXPECT_EQ(r.screen(0).text(1, 23, 39), "Please enter the search string: VERSION");
    EXPECT_EQ(r.screen(1).text(5, 3, 11), "VERSION 2.0") << "found on line 2";
    EXPECT_EQ(r.r.status, 0);
}

// Many passes through the editor in one run: every pass replaces the windows
// and shadows of the one before, so the window list stays as long as after
// the first pass and nothing is left unreachable.
int count_windows() {
    int n = 0;
    // The limit ends the walk even if the list were damaged into a ring, so the test fails with a
    // wrong count and does not hang.
    for (WINDOW* w = listhead; w && n < 10000; w = w->_nx) ++n;
    return n;
}

// Calls start_up once and then main_pass directly, which lets it count windows between passes
// inside a single process. The result goes out as the exit status: the window count if it held
// steady, 99 for leaks, 100 or more if the count changed.
int repeated_editor_passes() {
    tvl2::start_up();
    tvl2::main_pass();
    // Counted after the first pass and not before it, since that pass is the one that creates the
    // windows later passes replace.
    int first = count_windows();
    for (int k = 0; k < 40; ++k) tvl2::main_pass();
    int after = count_windows();
    int leaks = 0;
#if defined(__SANITIZE_ADDRESS__)
    // Runs only in address-sanitizer builds and reports leaks without ending the process, so they
    // can be turned into a status. In other builds leaks stays 0 and only the window count is
    // tested.
    leaks = __lsan_do_recoverable_leak_check();
#endif
    if (leaks) return 99;
    return after == first ? first : 100 + after;
}

TEST(LauncherMemory, ManyEditorRunsReplaceTheirWindows) {
    TempDir dir;
    dir.write("tvl2.txt", sample);
    Script s;
    // The 41 rounds match the one pass plus forty in the program. Each goes into the editor, turns
    // insertion on, types one x at the start of the first line and leaves.
    for (int k = 0; k < 41; ++k) s.key(UP).key(ENTER).key(INS).keys("x").key(ESC);
    harness::Run r = harness::run(repeated_editor_passes, s, dir.path);
    // Main window, two function-key boxes, menu, mouse status and version.
    EXPECT_EQ(r.r.status, 6);
    EXPECT_FALSE(r.r.ran_out);
    // Every pass has to load what the one before saved: 41 x's stand before the 14 characters of
    // the old text, 55 in all, which fits in the 70 compared.
    EXPECT_EQ(saved_line(dir.read("tvl2.txt"), 0),
              rec(std::string(41, 'x') + "PARAMETER FILE").substr(0, 70));
}

}  // namespace
