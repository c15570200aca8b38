// The print program end to end on the headless back end: the window opened
// from the timer and from the strip, its keys, the program timed in turn on
// the scripted clock, its seconds following the magnification and the grade,
// the dry-down of a paper, and the report with and without a program. The
// expected seconds are worked by hand from 2^s and the scales.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "grayexp/dry_down.h"
#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/launcher_fixture.h"

namespace {

using form::Form;
using harness::Screen;
using Bells = std::vector<long long>;

constexpr int SPACE = ' ';

// Only blanks at the end go. Leading blanks and inner spacing stay, so a field moved by one column
// fails the comparison, and a row of nothing but blanks becomes the empty string.
std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The program window's inside rows: screen columns 7..72 from row 4.
std::string prow(const Screen& sc, int r) { return trim(sc.text(7, 4 + r, 66)); }
// The program timer's (the timer window's) line above the digits and its
// status line.
std::string trow(const Screen& sc, int r) { return trim(sc.text(11, 6 + r, 44)); }

// The records of a parameter file, one after the other.
std::string records(const std::vector<std::string>& lines) {
    // The records are joined with nothing added between them, so whatever ends or pads a record
    // has to come from rec().
    std::string out;
    for (const std::string& l : lines) out += launcher_test::rec(l);
    return out;
}

// Three papers for the paper menu: the first has its own 8 %, the second 12, and the third has no
// record, so it falls back on the setting. With false the same list comes without the two records,
// which lets a test compare the two files.
std::vector<std::string> papers(bool dry_down) {
    std::vector<std::string> r = {
        "PARAMETER FILE", "VERSION 2.0",   "<BW PAPER>",   "3", "STUDIO RC GLOSSY      (RESIN COATED)",
        "+GRADE 1, 250",  "+GRADE 2, 200", "+GRADE 3, 160"};
    // The record stands after the grades of the paper it belongs to and before whatever ends that
    // paper. Here that is the lone "*", further down the name of the next paper.
    if (dry_down) r.push_back("*DRY-DOWN 8 %");
    r.push_back("*");
    r.insert(r.end(), {"ARCHIVE FIBER MATTE   (FIBER BASE)", "+SOFT, 100", "+NORMAL, 80", "+HARD, 63"});
    if (dry_down) r.push_back("*DRY-DOWN 12");
    r.insert(r.end(), {"VARIO RC PEARL        (VARIABLE CONTRAST)", "+FILTER 0, 320", "+FILTER 2, 250"});
    return r;
}

// Holds the dry-down setting for one scope. It has to be built before run() starts the program and
// live until the run is over. Tests that expect undried seconds use Env(nullptr), so that a value
// set in the shell can't change them.
struct Env {
    explicit Env(const char* value) {
        if (value)
            (void)setenv("TORVELA_DRYDOWN", value, 1);
        else
            (void)unsetenv("TORVELA_DRYDOWN");
    }
    // Unsets the variable and does not bring back an earlier value, so the next test or block
    // starts without a setting.
    ~Env() { (void)unsetenv("TORVELA_DRYDOWN"); }
    // A copy would unset the variable when it went away, while the first object was still meant to
    // hold it.
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
};

// Runs one main in a fresh directory with the help files and a parameter file, and hands back its
// screens, bells and printer text. The form is only a script of keys until this call, so nothing
// that a test builds earlier has run yet.
harness::Run run(int (*program)(), const Form& f, const std::string* param = nullptr) {
    harness::TempDir dir;
    for (const char* name : {"grayexp.hlp", "slidexp.hlp", "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
    // Has to follow the copying, because it replaces the copied tvl2.txt under the same name.
    // Without param the copied file stays in use.
    if (param) dir.write("tvl2.txt", *param);
    harness::Run r = harness::run(program, f.s, dir.path);
    // An EXPECT and not an ASSERT: a program ended by a signal fails the test, but the caller
    // still gets the run and can dump its screens.
    EXPECT_EQ(r.signal, 0);
    return r;
}

// 12.50 s at f 8.0, the timer, then the program window.
Form twelve_fifty() {
    Form f;
    // "01250" is typed without the decimal point and reads as 12.50. The first F8 opens the timer,
    // the second the program window over it, so it takes two Escs to get back to the form.
    f.time("01250").fstop(0, 4).key(F8).key(F8);
    return f;
}
// Burn "sky" by 1/3 and dodge "face" by 1/6 (1/3 turned into a dodge by "-",
// then the increment made 1/6 and the dodge made smaller by "+").
Form& sky_and_face(Form& f) {
    // Expects the increment at 1/3, as a new program has it, and the program window open. It
    // leaves the increment at 1/6 and the second step marked, which matters to the keys a test
    // sends next.
    f.key(INS).keys("Nsky").key(ENTER);
    // The signs run through one scale: "-" makes +1/3 into -1/3, two LEFTs bring the increment
    // from 1/3 to 1/6, and "+" then gives -1/3 + 1/6 = -1/6.
    f.key(INS).key('-').key(LEFT, 2).key('+').keys("nface").key(ENTER);
    return f;
}

// An exposure of ms given on the scripted clock, the window as it then
// stands, and Space for the next.
Form& given(Form& f, int ms) {
    // The exposure has to be running already, so a test presses the first Space itself. The wait
    // brings it to its end, the snap shows what comes next, and the Space starts that or, after
    // the last exposure, closes the program timer.
    f.s.wait(ms);
    return f.snap().key(SPACE);
}

// Adds, names and removes steps, and checks that the list closes up after a removal.
TEST(ProgramWindow, OpensFromTheTimerAndEditsItsSteps) {
    Env env(nullptr);
    Form f = twelve_fifty();
    f.snap();
    sky_and_face(f).snap();
    // The new dodge is marked, so one UP goes to the burn. Once that is deleted, the dodge moves
    // up a row and takes number 1.
    f.key(UP).key(DEL).snap();  // the burn goes
    harness::Run r = run(grayexp::main, f);
    // Screens are numbered by the order of the snap() calls: 0 is the fresh window, 1 has both
    // steps, 2 is the list after the removal. A snap put in between shifts the later numbers.
    const Screen empty = r.screen(0);
    EXPECT_NE(empty.row(3).find(" Print Program "), std::string::npos) << empty.dump();
    EXPECT_EQ(prow(empty, 0), " Base 12.50 s at f 8.0");
    EXPECT_EQ(prow(empty, 1), " Steps of 1/3 stop");
    EXPECT_EQ(prow(empty, 2), "  #  Step  Stops   Seconds  Name");
    EXPECT_EQ(prow(empty, 3), "    Base            12.50");
    // Steps start at row 5, since row 4 is kept for the Hard exposure of a split program. Nine
    // steps therefore end at row 13.
    EXPECT_EQ(prow(empty, 5), "");
    EXPECT_EQ(prow(empty, 15), " Ins add  +/- stops  N name  G grade  Del remove  S split  F8 time");

    const Screen two = r.screen(1);
    // 12.5 x (2^(1/3) - 1) = 3.249; 12.5 x (1 - 2^(-1/6)) = 1.364.
    EXPECT_EQ(prow(two, 5), " 1  Burn  +1/3       3.25  sky") << two.dump();
    EXPECT_EQ(prow(two, 6), " 2  Dodge -1/6       1.36  face");
    EXPECT_EQ(prow(two, 1), " Steps of 1/6 stop");
    // Screen row 10 is inside row 6 (4 + 6), the second step, and column 8 is the second column of
    // the window's text.
    EXPECT_EQ(two.attr(8, 10), 0x4F) << "the new step is marked";

    const Screen one = r.screen(2);
    EXPECT_EQ(prow(one, 5), " 1  Dodge -1/6       1.36  face") << one.dump();
    EXPECT_EQ(prow(one, 6), "");
}

TEST(ProgramWindow, F1ShowsItsHelpInEveryModule) {
    Env env(nullptr);
    for (int (*program)() : {grayexp::main, slidexp::main}) {
        Form f = twelve_fifty();
        f.key(F1).snap();
        harness::Run r = run(program, f);
        EXPECT_TRUE(form::on_screen(r.screen(0), "PRINT PROGRAM (F8 in the timer window"))
            << r.screen(0).dump();
        EXPECT_TRUE(form::on_screen(r.screen(0), "or a dodge (below it).")) << "the whole section";
    }
}

TEST(ProgramWindow, StepsStayWithinATwelfthAndThreeStopsAndNineSteps) {
    Env env(nullptr);
    Form f = twelve_fifty();
    // Two RIGHTs take the increment from 1/3 to 1 stop. The new step starts at +1, and five more
    // would make 6, so the result of +3 shows the limit.
    f.key(RIGHT, 2).key(INS).key('+', 5).snap();  // 1 stop steps: 3 at most
    f.key(LEFT, 4).key('-', 20).snap();           // 1/6 steps down, through 0
    // One step is there already, so eight more fill the program. They are added with the increment
    // still at 1/6, which is why the ninth reads +1/6.
    for (int k = 0; k < 8; ++k) f.key(INS);
    // The first snap shows the full list, the second the answer to a tenth Ins.
    f.snap().key(INS).snap();
    harness::Run r = run(grayexp::main, f);
    // 12.5 x 7 = 87.50.
    EXPECT_EQ(prow(r.screen(0), 5), " 1  Burn  +3        87.50") << r.screen(0).dump();
    // 3 stops less 20 sixths: 17 of them to +1/6, the 18th turns it into
    // -1/6, two more make -1/2. 12.5 x (1 - 2^(-1/2)) = 3.661.
    EXPECT_EQ(prow(r.screen(1), 5), " 1  Dodge -1/2       3.66") << r.screen(1).dump();
    EXPECT_EQ(prow(r.screen(2), 13), " 9  Burn  +1/6       1.53") << r.screen(2).dump();  // 12.5 x 0.12246
    EXPECT_TRUE(form::on_screen(r.screen(3), "A program holds nine steps")) << r.screen(3).dump();
}

TEST(ProgramWindow, NameEntryTakesEightCharactersAndEscKeepsTheOld) {
    Env env(nullptr);
    Form f = twelve_fifty();
    // Ten letters are typed. The last two are dropped and the entry goes on, so "highligh" stays.
    f.key(INS).keys("Nhighlights").key(ENTER).snap();
    // The edits before Esc would give "highlXY". Esc ends only the name entry, not the window, so
    // the next N reaches the same step.
    f.keys("N").key(BS, 3).keys("XY").key(ESC).snap();
    // Eight backspaces clear even a name of full length, so only the new letters are left. The
    // blank inside "a b" counts as a character of the name.
    f.keys("N").key(BS, 8).keys("a b").key(ENTER).snap();
    harness::Run r = run(grayexp::main, f);
    EXPECT_EQ(prow(r.screen(0), 5), " 1  Burn  +1/3       3.25  highligh");
    EXPECT_EQ(prow(r.screen(1), 5), " 1  Burn  +1/3       3.25  highligh");
    EXPECT_EQ(prow(r.screen(2), 5), " 1  Burn  +1/3       3.25  a b");
}

TEST(ProgramWindow, TheStripAddsItsMarkedStepAsABurnOrADodge) {
    Env env(nullptr);
    Form f;
    // The strip opens with its mark on 10 s itself. One DOWN goes to the longer neighbour, +1/3
    // stop, which P adds as a burn.
    f.time("01000").key(F7).key(DOWN).keys("P").snap().key(ESC);
    // Two UPs pass the middle and reach -1/3, which becomes a dodge. Each Esc after a snap goes
    // back to the strip, where the mark has stayed, so the second "p" adds the same dodge again.
    // The last Esc leaves the strip for the form.
    f.key(UP, 2).keys("p").snap().key(ESC).keys("p").snap().key(ESC).key(ESC).snap();
    harness::Run r = run(grayexp::main, f);
    // 10 x (2^(1/3) - 1) = 2.599; 10 x (1 - 2^(-1/3)) = 2.063.
    EXPECT_EQ(prow(r.screen(0), 5), " 1  Burn  +1/3       2.60") << r.screen(0).dump();
    EXPECT_EQ(prow(r.screen(1), 6), " 2  Dodge -1/3       2.06") << r.screen(1).dump();
    EXPECT_EQ(prow(r.screen(2), 7), " 3  Dodge -1/3       2.06");
    // Adding a step must leave the time on the form alone: it is still 10.00 and not the time of
    // the marked strip step.
    EXPECT_EQ(form::value(r.screen(3), 6, 5), "10.00") << "the strip's P takes no time";
}

// The dodge is entered second but given before the burn. Its time is taken out of the base, so
// base and dodge together make the full 12.50 s, and the burn comes on top: 11.14 + 1.36 + 3.25 =
// 15.75 s.
TEST(ProgramSequence, BaseLessTheDodgesThenEachDodgeThenEachBurn) {
    Env env(nullptr);
    Form f = twelve_fifty();
    sky_and_face(f).key(F8).snap().key(SPACE);
    // The innermost call runs first, so the waits are read from the inside out: base, dodge, burn.
    given(given(given(f, 11140), 1360), 3250).snap();  // Space closes the program timer
    harness::Run r = run(grayexp::main, f);
    // 12.50 less the dodge's 1.36: 11.14 s.
    EXPECT_EQ(trow(r.screen(0), 0), " Exposure 1 of 3") << r.screen(0).dump();
    EXPECT_EQ(trow(r.screen(0), 8), " Base: 11.14 s \xC4 Space when ready");
    EXPECT_EQ(trow(r.screen(0), 10), " Space start, pause, go on   Esc, F2 end it");
    EXPECT_EQ(trow(r.screen(1), 0), " Exposure 2 of 3") << r.screen(1).dump();
    EXPECT_EQ(trow(r.screen(1), 8), " Dodge face -1/6: 1.36 s \xC4 Space when ready");
    EXPECT_EQ(trow(r.screen(2), 8), " Burn sky +1/3: 3.25 s \xC4 Space when ready") << r.screen(2).dump();
    EXPECT_EQ(trow(r.screen(3), 8), " The program is given. Esc or F2 closes") << r.screen(3).dump();
    EXPECT_EQ(prow(r.screen(4), 5), " 1  Burn  +1/3       3.25  sky") << "back in the program window";
    // An exposure rings at its start and at each full second after it, and three times at its end.
    // The clock stands still while the program waits for a key, so the end of one exposure and the
    // start of the next share a time.
    Bells want;
    for (long long t = 0; t < 11140; t += 1000) want.push_back(t);
    // 11140 comes four times: three for the end of the base and one for the start of the dodge.
    // The dodge rings once more after a second and ends at 11140 + 1360 = 12500. The start of the
    // burn at 12500 comes from the loop below.
    want.insert(want.end(), {11140, 11140, 11140, 11140, 12140, 12500, 12500, 12500});
    for (long long t = 12500; t < 15750; t += 1000) want.push_back(t);
    want.insert(want.end(), {15750, 15750, 15750});
    EXPECT_EQ(r.r.bell_times, want);
}

TEST(ProgramSequence, EscBeforeAnExposureEndsTheProgram) {
    Env env(nullptr);
    Form f = twelve_fifty();
    sky_and_face(f).key(F8).key(SPACE);
    f.s.wait(11140);
    f.key(ESC).snap();
    harness::Run r = run(grayexp::main, f);
    EXPECT_EQ(prow(r.screen(0), 5), " 1  Burn  +1/3       3.25  sky") << r.screen(0).dump();
    // The last bell is the one for the end of the base, so the dodge was never started.
    EXPECT_EQ(r.r.bell_times.back(), 11140);
}

TEST(ProgramSequence, DodgesLongerThanTheBaseAreRefused) {
    Env env(nullptr);
    Form f = twelve_fifty();
    // With an increment of 1 stop a new step is +1. The first "-" passes over zero to -1 and two
    // more reach -3. The same keys make the second dodge.
    f.key(RIGHT, 2).key(INS).key('-').key('-', 2).key(INS).key('-').key('-', 2).key(F8).snap();
    harness::Run r = run(grayexp::main, f);
    // Two dodges of 3 stops: 2 x 12.5 x 7/8 > 12.5.
    EXPECT_TRUE(form::on_screen(r.screen(0), "The program cannot be timed")) << r.screen(0).dump();
    // The refusal comes before the program timer opens, so no exposure can start with a base below
    // zero.
    EXPECT_FALSE(form::on_screen(r.screen(0), "Program Timer"));
}

TEST(ProgramSequence, SplitGradeGivesTwoBaseExposures) {
    Env env(nullptr);
    Form f = twelve_fifty();
    // S splits the base into two exposures of one stop less, 12.50 / 2 = 6.25 s each, and marks
    // Soft. DOWN marks Hard, and three steps of 1/3 take it from -1 to 0, the full 12.50 s. The
    // Soft time does not change with it, so the two need not add up to the base.
    f.keys("S").snap().key(DOWN).key('+', 3).snap().key(F8).snap().key(SPACE);
    f.s.wait(6250);
    f.snap();
    harness::Run r = run(grayexp::main, f);
    EXPECT_EQ(prow(r.screen(0), 3), "    Soft  -1         6.25") << r.screen(0).dump();
    EXPECT_EQ(prow(r.screen(0), 4), "    Hard  -1         6.25");
    EXPECT_EQ(prow(r.screen(1), 4), "    Hard  0         12.50") << r.screen(1).dump();
    EXPECT_EQ(trow(r.screen(2), 8), " Soft: 6.25 s \xC4 Space when ready") << r.screen(2).dump();
    EXPECT_EQ(trow(r.screen(3), 8), " Hard: 12.50 s \xC4 Space when ready") << r.screen(3).dump();
}

TEST(ProgramSequence, SoftStripThenHardStripOverTheChosenSoftTime) {
    Env env(nullptr);
    Form f = twelve_fifty();
    // Soft is marked after the split, so T opens the strip for Soft.
    f.keys("S").snap().keys("T").snap().key(SPACE);
    // given() ends with a Space that has already started step 2. The Esc breaks that off at once
    // and goes back to the program window.
    given(f, 2580).key(ESC);  // the soft strip left after its first step
    // The hard strip is built around the Hard time as it now stands, so Hard is brought to 12.50 s
    // before T.
    f.key(DOWN).key('+', 3).keys("T").snap().key(SPACE);
    given(f, 6250).key(ESC).snap();
    harness::Run r = run(grayexp::main, f);
    EXPECT_EQ(prow(r.screen(0), 14), " T on Soft or Hard: its test strip; + and - take a step of it")
        << r.screen(0).dump();
    // Around 6.25 s in thirds: 3.13 3.94 4.96 6.25 7.87 9.92 12.50; the
    // longest strip first, 12.50 - 9.92 = 2.58 s, then 9.92 - 7.87 = 2.05 s.
    EXPECT_EQ(trow(r.screen(1), 0), " Soft step 1 of 7: 2.58 seconds") << r.screen(1).dump();
    EXPECT_EQ(trow(r.screen(1), 8), " Step 1 of 7: uncover, then Space");
    EXPECT_EQ(trow(r.screen(2), 0), " Soft step 2 of 7: 2.05 seconds") << r.screen(2).dump();
    // The hard strip around 12.50 s (its offset 0) over the soft 6.25 s:
    // the whole sheet first, then 25.00 - 19.84 = 5.16 s.
    EXPECT_EQ(trow(r.screen(3), 0), " Soft over the whole sheet") << r.screen(3).dump();
    EXPECT_EQ(trow(r.screen(3), 8), " Soft: 6.25 s \xC4 Space when ready");
    EXPECT_EQ(trow(r.screen(4), 0), " Hard step 1 of 7: 5.16 seconds") << r.screen(4).dump();
    EXPECT_EQ(prow(r.screen(5), 4), "    Hard  0         12.50") << r.screen(5).dump();
    Bells want;
    // The step broken off by Esc took no time on the clock. The soft exposure for the hard strip
    // therefore starts at 2580 too, and ends at 2580 + 6250 = 8830.
    for (long long t = 0; t < 2580; t += 1000) want.push_back(t);
    want.insert(want.end(), {2580, 2580, 2580, 2580});  // its end; the next step's start, then Esc
    for (long long t = 2580; t < 8830; t += 1000) want.push_back(t);  // the soft time
    want.insert(want.end(), {8830, 8830, 8830, 8830});                // its end, the hard step's start, Esc
    EXPECT_EQ(r.r.bell_times, want);
}

TEST(ProgramMoves, StepsKeepTheirStopsWhenTheMagnificationMoves) {
    Env env(nullptr);
    Form f;
    f.mag("00400").time("01250").fstop(0, 4).key(F8).key(F8);
    // The two Escs close the program window and the timer, and the magnification is changed on the
    // form. The steps outlive the closed window and keep their stops; their seconds are worked out
    // again from the new base.
    sky_and_face(f).key(ESC).key(ESC).mag("00600").key(F8).key(F8).snap();
    harness::Run r = run(grayexp::main, f);
    // Magnification 4 sits at 9 on its scale, 6 at 14 + 0.19/0.32 = 14.594:
    // 5.594 x 2.54 = 14.208 time positions on from 12.50 s at 40 gives
    // 23.8 + 0.208 x 1.2 = 24.05 s; +1/3 of it 6.25, -1/6 2.62.
    const Screen sc = r.screen(0);
    EXPECT_EQ(prow(sc, 0), " Base 24.05 s at f 8.0") << sc.dump();
    EXPECT_EQ(prow(sc, 5), " 1  Burn  +1/3       6.25  sky");
    EXPECT_EQ(prow(sc, 6), " 2  Dodge -1/6       2.62  face");
}

TEST(ProgramMoves, StepsFollowTheTimeACastCorrectionMoves) {
    Env env(nullptr);
    Form f;
    f.time("01000")
        .fstop(0, 4)
        .open(form::LAST)
        .keys("060")
        .key(ENTER)
        .keys("050")
        .key(ENTER)
        .keys("000")
        .key(ENTER);  // 60Y 50M
    // One RIGHT makes the increment 1/2 stop. The step is added before the correction, so the
    // second window shows whether it follows the new time.
    f.key(F8).key(F8).key(RIGHT).key(INS).snap().key(ESC).key(ESC);
    f.key(F9).key(DOWN).key(ENTER).key(DOWN).key(ENTER);  // too magenta, moderate: 13.00 s
    f.key(F8).key(F8).snap();
    harness::Run r = run(negaexp::main, f);
    // +1/2 stop: 10 x 0.41421 = 4.14, then 13 x 0.41421 = 5.38.
    EXPECT_EQ(prow(r.screen(0), 5), " 1  Burn  +1/2       4.14") << r.screen(0).dump();
    EXPECT_EQ(prow(r.screen(1), 0), " Base 13.00 s at f 8.0") << r.screen(1).dump();
    EXPECT_EQ(prow(r.screen(1), 5), " 1  Burn  +1/2       5.38");
}

// Paper line `line` and grade line `grade` of the menus.
Form& choose(Form& f, int line, int grade) {
    f.open(form::LAST).key(DOWN, line - 1).key(ENTER).key(DOWN, grade - 1).key(ENTER);
    return f;
}

TEST(ProgramMoves, GradedAndUngradedStepsFollowAChangeOfGrade) {
    Env env(nullptr);
    Form f;
    choose(f, 2, 2);  // STUDIO RC, GRADE 2: speed 200
    f.time("01250").fstop(0, 4).key(F8).key(F8);
    sky_and_face(f).key(ESC).key(ESC);
    // The paper is the same and only the grade changes. The form's time moves with the speed, and
    // the steps, which have no grade of their own, follow it.
    choose(f, 2, 1);  // GRADE 1: speed 250
    f.key(F8).key(F8).snap();
    std::string param = records(papers(false));
    harness::Run r = run(grayexp::main, f, &param);
    // Speed 200 at 12 of its scale, 250 at 10: -5.08 time positions from 40:
    // 9.5 + 0.92 x 0.5 = 9.96 s; +1/3 of it 2.59, -1/6 1.09.
    const Screen sc = r.screen(0);
    EXPECT_EQ(prow(sc, 0), " Base 9.96 s at f 8.0") << sc.dump();
    EXPECT_EQ(prow(sc, 5), " 1  Burn  +1/3       2.59  sky");
    EXPECT_EQ(prow(sc, 6), " 2  Dodge -1/6       1.09  face");
}

TEST(ProgramGrades, GCyclesTheMarkedRowThroughThePapersGrades) {
    Env env(nullptr);
    std::string param = records(papers(false));
    Form f;
    choose(f, 2, 2);  // STUDIO RC, GRADE 2: speed 200
    f.time("01250").fstop(0, 4).key(F8).key(F8).key(INS);
    // The burn starts without a grade, so four presses go through GRADE 1, 2 and 3 and back to
    // none. Both cases of the letter are used.
    f.keys("G").snap().keys("g").snap().keys("G").snap().keys("G").snap();
    // S marks Soft, where one G gives GRADE 1. On Hard three give GRADE 3. The three Escs close
    // the program timer, the program window and the timer, so that F3 prints from the form.
    f.keys("S").keys("G").key(DOWN).keys("GGG").snap().key(F8).snap().key(ESC).key(ESC).key(ESC).key(F3);
    harness::Run r = run(grayexp::main, f, &param);
    // From 12.50 s at speed 200: GRADE 1 (250) 9.96 s, +1/3 of it 2.59;
    // GRADE 3 (160, 13.882 on the speed scale) 4.781 time positions on:
    // 15 + 0.781 x 0.75 = 15.59 s, +1/3 of it 4.05.
    EXPECT_EQ(prow(r.screen(0), 5), " 1  Burn  +1/3       2.59           GRADE 1") << r.screen(0).dump();
    // GRADE 2 is the grade chosen on the form, so the seconds are the same as for a step without a
    // grade.
    EXPECT_EQ(prow(r.screen(1), 5), " 1  Burn  +1/3       3.25           GRADE 2");
    EXPECT_EQ(prow(r.screen(2), 5), " 1  Burn  +1/3       4.05           GRADE 3");
    EXPECT_EQ(prow(r.screen(3), 5), " 1  Burn  +1/3       3.25") << "after the last grade, the form's own";
    // Unlike the burn, the two base exposures keep their 6.25 s whatever grade they are given. The
    // grade is only named in the row.
    EXPECT_EQ(prow(r.screen(4), 3), "    Soft  -1         6.25           GRADE 1") << r.screen(4).dump();
    EXPECT_EQ(prow(r.screen(4), 4), "    Hard  -1         6.25           GRADE 3");
    EXPECT_EQ(trow(r.screen(5), 8), " Soft GRADE 1: 6.25 s \xC4 Space when ready") << r.screen(5).dump();
    // The burn has neither name nor grade, so its line ends in two blanks. The printer text is not
    // trimmed as the screen rows are, and they have to be in the expected string.
    EXPECT_NE(r.r.printer.find("   Soft  -1         6.25 s  GRADE 1\r\n"
                               "   Hard  -1         6.25 s  GRADE 3\r\n"
                               " 1 Burn  +1/3       3.25 s  \r\n"),
              std::string::npos)
        << r.r.printer;
}

TEST(ProgramGrades, WithoutAPaperThereIsNoGradeToChoose) {
    Env env(nullptr);
    Form f = twelve_fifty();
    f.key(INS).keys("G").snap();
    harness::Run r = run(grayexp::main, f);
    EXPECT_TRUE(form::on_screen(r.screen(0), "Choose a paper with its grades first")) << r.screen(0).dump();
}

TEST(ProgramMoves, GradeTwoEnlargedFromFourToSixTimedAndReported) {
    Env env(nullptr);
    std::string param = records(papers(false));
    Form f;
    choose(f, 2, 2);  // STUDIO RC, GRADE 2
    f.mag("00400").time("01250").fstop(0, 4).key(F8).key(F8);
    sky_and_face(f).key(ESC).key(ESC).mag("00600").key(F8).key(F8).snap().key(F8).snap().key(SPACE);
    // The three waits are the exposures in the order they are given: 24.05 - 2.62 = 21.43 s of
    // base, the dodge, then the burn.
    given(given(given(f, 21430), 2620), 6250).key(ESC).key(ESC).key(ESC).key(F3);
    harness::Run r = run(grayexp::main, f, &param);
    // 24.05 s at magnification 6 (as worked above); less the dodge's 2.62: 21.43.
    EXPECT_EQ(prow(r.screen(0), 0), " Base 24.05 s at f 8.0") << r.screen(0).dump();
    EXPECT_EQ(prow(r.screen(0), 5), " 1  Burn  +1/3       6.25  sky");
    EXPECT_EQ(prow(r.screen(0), 6), " 2  Dodge -1/6       2.62  face");
    EXPECT_EQ(trow(r.screen(1), 8), " Base: 21.43 s \xC4 Space when ready") << r.screen(1).dump();
    EXPECT_EQ(trow(r.screen(2), 8), " Dodge face -1/6: 2.62 s \xC4 Space when ready") << r.screen(2).dump();
    EXPECT_EQ(trow(r.screen(3), 8), " Burn sky +1/3: 6.25 s \xC4 Space when ready") << r.screen(3).dump();
    EXPECT_EQ(trow(r.screen(4), 8), " The program is given. Esc or F2 closes") << r.screen(4).dump();
    // The report lists the steps in the order of entry, burn first, and gives the whole base of
    // 24.05 s, not the 21.43 s that were timed.
    EXPECT_NE(r.r.printer.find(" Print Program: --------- base 24.05 s\r\n"
                               " 1 Burn  +1/3       6.25 s  sky\r\n"
                               " 2 Dodge -1/6       2.62 s  face\r\n\x0C\n"),
              std::string::npos)
        << r.r.printer;
}

// Each block has its own Env, whose end clears the setting before the next block begins.
TEST(ProgramDryDown, ThePapersRecordThenTheSettingThenNone) {
    std::string param = records(papers(true));
    {
        // A setting that differs from the paper's 8 % shows which of the two wins.
        Env env("5");
        Form f;
        choose(f, 2, 2);  // STUDIO RC: its own 8 %
        f.time("01250").fstop(0, 4).key(F8).key(F8).key(INS).snap().key(F8).snap();
        harness::Run r = run(grayexp::main, f, &param);
        const Screen sc = r.screen(0);
        // 12.50 x 0.92 = 11.50; 3.25 (3.249 judged) x 0.92 = 2.99.
        EXPECT_EQ(prow(sc, 0), " Base 12.50 s, dried 11.50 s (8 %) at f 8.0") << sc.dump();
        // The Dried column is in the heading only when a dry-down applies; without one the heading
        // reads as in the first test.
        EXPECT_EQ(prow(sc, 2), "  #  Step  Stops   Seconds   Dried  Name");
        EXPECT_EQ(prow(sc, 5), " 1  Burn  +1/3       3.25    2.99");
        EXPECT_EQ(trow(r.screen(1), 0), " Exposure 1 of 2, dried 8 %") << r.screen(1).dump();
        EXPECT_EQ(trow(r.screen(1), 8), " Base: 11.50 s \xC4 Space when ready");
    }
    {
        Env env("5");
        Form f;
        choose(f, 4, 1);  // VARIO RC: none of its own, the setting's 5 %
        // No f-stop is entered here, so the base line ends without "at f".
        f.time("01000").key(F8).key(F8).snap();
        harness::Run r = run(grayexp::main, f, &param);
        EXPECT_EQ(prow(r.screen(0), 0), " Base 10.00 s, dried 9.50 s (5 %)") << r.screen(0).dump();
    }
    {
        Env env("30");  // out of range: none
        Form f;
        f.time("01000").key(F8).key(F8).snap();
        harness::Run r = run(slidexp::main, f);
        EXPECT_EQ(prow(r.screen(0), 0), " Base 10.00 s") << r.screen(0).dump();
    }
    {
        // The setting may carry a percent sign, as the record may.
        Env env("10 %");  // a module without papers takes the setting
        Form f;
        f.time("01000").key(F8).key(F8).snap();
        harness::Run r = run(slidexp::main, f);
        EXPECT_EQ(prow(r.screen(0), 0), " Base 10.00 s, dried 9.00 s (10 %)") << r.screen(0).dump();
    }
}

TEST(ProgramDryDown, TheTimerGivesTheDriedTime) {
    Env env("8");
    Form f;
    // One F8 only: this is the timer itself without a program. It shortens its exposure by the
    // setting as well, 12.50 x 0.92 = 11.50 s, as no paper is chosen.
    f.time("01250").fstop(0, 4).key(F8).snap().key(SPACE);
    f.s.wait(11500);
    f.snap();
    harness::Run r = run(grayexp::main, f);
    EXPECT_EQ(trow(r.screen(0), 0), " Exposure 12.50 s, dried 11.50 s at f 8.0") << r.screen(0).dump();
    EXPECT_NE(trow(r.screen(1), 8).find("Ended"), std::string::npos) << r.screen(1).dump();
    Bells want;
    for (long long t = 0; t < 11500; t += 1000) want.push_back(t);
    want.insert(want.end(), {11500, 11500, 11500});
    EXPECT_EQ(r.r.bell_times, want);
}

// -1 means that the line is no dry-down record, while 0 is a valid record of no dry-down. A record
// needs the star in the first column, capitals, a blank and a number from 0 to 25. A percent sign,
// blanks and a line end may follow, but no other text.
TEST(ProgramDryDown, Records) {
    struct {
        const char* rec;
        int percent;
    } cases[] = {
        {"*DRY-DOWN 8 %                                                         ", 8},
        {"*DRY-DOWN 25\n", 25},
        {"*DRY-DOWN 0", 0},
        {"*DRY-DOWN 26", -1},
        {"*DRY-DOWN8", -1},
        {"*DRY-DOWN 8 % (FIBER)", -1},
        {"*DRY-DOWN", -1},
        {"*dry-down 8", -1},
        {"* DRY-DOWN 8", -1},
        {"+DRY-DOWN 8", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(grayexp::dry_down_record(c.rec), c.percent) << '"' << c.rec << '"';
}

TEST(ProgramDryDown, ThePaperAndGradeMenusShowWhatTheyShowedWithoutTheRecords) {
    Env env(nullptr);
    // Every page of both menus for every paper, with and without dry-down records.
    for (int paper = 2; paper <= 4; ++paper) {
        Form f;
        // Three screens for each paper: the paper menu, its grade menu and the form after the
        // first grade is taken.
        f.time("01250").open(form::LAST).snap().key(DOWN, paper - 1).key(ENTER).snap().key(ENTER).snap();
        std::string with = records(papers(true)), without = records(papers(false));
        harness::Run a = run(grayexp::main, f, &with), b = run(grayexp::main, f, &without);
        // The loop reads the same screen number from both runs, so a difference in count has to
        // stop the test here.
        ASSERT_EQ(a.snaps(), b.snaps());
        for (std::size_t k = 0; k < a.snaps(); ++k)
            EXPECT_EQ(a.screen(k).dump(), b.screen(k).dump()) << "paper " << paper << ", screen " << k;
        // Two runs that never reached the grade menu would also be equal. This makes sure that the
        // menu was on screen.
        EXPECT_NE(a.screen(1).dump().find("Contrast Selection Menu"), std::string::npos)
            << a.screen(1).dump();
    }
}

TEST(ProgramDryDown, TheLauncherAndTheEditorTakeTheRecordsAsText) {
    std::string with = records(papers(true));
    // The version window shows the second record, as before.
    harness::TempDir dir;
    dir.write("tvl2.txt", with);
    harness::Run menu = harness::run(tvl2::main, harness::Script().snap().key(F2), dir.path);
    EXPECT_EQ(trim(menu.screen(0).text(26, 23, 53)), " VERSION 2.0");
    // The editor shows the dry-down records as lines of text and saves them
    // as they were.
    launcher_test::Edit e = launcher_test::edit(with, harness::Script());
    // Lines are counted from 0, as in the list papers(true) builds: 8 is the record after the
    // three grades of the first paper, 14 the one after the second paper's. A line added there
    // moves both numbers.
    EXPECT_EQ(trim(launcher_test::shown_line(e.editor(), 8)), "*DRY-DOWN 8 %") << e.editor().dump();
    EXPECT_EQ(trim(launcher_test::shown_line(e.editor(), 14)), "*DRY-DOWN 12");
    EXPECT_EQ(e.saved, with);
}

// ---- the report -----------------------------------------------------------------

std::string report_of(const Form& f) { return run(grayexp::main, f).r.printer; }

// Three reports from the same form settings are compared whole: no program, two steps, and a step
// added and removed again.
TEST(ProgramReport, ListsTheStepsAfterTheReportOnlyWithAProgram) {
    Env env(nullptr);
    Form plain;
    plain.time("01250").fstop(0, 4).key(F3);
    Form with = twelve_fifty();
    sky_and_face(with).key(ESC).key(ESC).key(F3);
    Form removed = twelve_fifty();
    removed.key(INS).key(DEL).key(ESC).key(ESC).key(F3);
    std::string a = report_of(plain), b = report_of(with), c = report_of(removed);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(c, a) << "a program without steps prints nothing";
    const std::string end = "\x0C\n";
    // Makes sure that the plain report ends in the form feed and newline before the last check
    // cuts two characters off it.
    ASSERT_EQ(a.substr(a.size() - 2), end);
    std::string lines =
        "\r\n\n Print Program: --------- base 12.50 s\r\n"
        " 1 Burn  +1/3       3.25 s  sky\r\n"
        " 2 Dodge -1/6       1.36 s  face\r\n";
    // The program's lines go in before the form feed, so they print on the same page, and the rest
    // of the report is unchanged.
    EXPECT_EQ(b, a.substr(0, a.size() - 2) + lines + end);
}

}  // namespace
