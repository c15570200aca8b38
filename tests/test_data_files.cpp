// The shipped data files: every help section a program selects is there and
// fits the screen, and the parameter file reads as the paper selection
// reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/harness.h"
#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/thelp.h"

using harness::Script;

namespace {

// Records follow each other with nothing between them, so record k starts at byte 70 * k.
// records() slices the parameter file by this size, and the whole-records test demands a file size
// that divides by it.
constexpr std::size_t RECORD = 70;
constexpr std::size_t MAX_HELP_LINE = 76;  // a help window of 79 columns
constexpr int MAX_HELP_LINES = 22;         // text lines + 3 rows on 25 rows

// Binary mode hands over the bytes as they are on disk, so a stray carriage return still reaches
// the byte checks. A file that cannot be opened gives an empty string and no error; the callers
// notice through their own checks, such as the missing "<end>" or the empty parameter file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Section {
    std::string name;  // the 8 characters after "<"
    std::string header;
    std::vector<std::string> text;
};

struct HelpFile {
    std::vector<Section> sections;
    std::vector<std::string> lines;  // every line up to "<end>"
    bool ended = false;              // "<end>" was found
};

// Read by the format: a line starting with "<" opens a section, "<end>"
// ends the file, lines before the first header are skipped.
HelpFile parse_help(const std::string& bytes) {
    HelpFile f;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        // Tested before the line is stored, because "<end>" also starts with "<" and would
        // otherwise open a section of its own. Whatever follows it in the file is ignored.
        if (line.rfind("<end>", 0) == 0) {
            f.ended = true;
            break;
        }
        // Kept even when no section is open yet, so lines before the first header are still held
        // to the width and byte limits.
        f.lines.push_back(line);
        if (!line.empty() && line[0] == '<') {
            std::string name = line.substr(1, 8);
            name.resize(8, ' ');
            f.sections.push_back({name, line, {}});
        } else if (!f.sections.empty()) {
            f.sections.back().text.push_back(line);
        }
    }
    return f;
}

struct HelpCase {
    const char* file;
    // Written with the trailing blanks up to 8 characters, since the comparison with Section::name
    // is exact.
    std::vector<std::string> selected;  // the sections its program asks for
};

// Three tests run from this table: the presence check, the check through the program's own reader,
// and the F1 test, which copies every file listed here. A new section or help file added here is
// covered by the first two without further code.
const std::vector<HelpCase> help_cases = {
    {"tvl2.hlp", {"mainmen ", "edit    ", "err1    ", "err2    ", "err3    ", "err4    "}},
    {"grayexp.hlp",
     {"bwval   ", "negid   ", "time    ", "fstop   ", "ngsi    ", "prsi    ", "magfac  ", "paper   ",
      "contra  ", "path    ", "file    ", "negidrt ", "strip   ", "timer   ", "reclist "}},
    {"slidexp.hlp",
     {"bwval   ", "negid   ", "time    ", "fstop   ", "ngsi    ", "prsi    ", "magfac  ", "filter  ",
      "path    ", "file    ", "negidrt ", "strip   ", "timer   ", "reclist "}},
    {"negaexp.hlp",
     {"bwval   ", "negid   ", "time    ", "fstop   ", "ngsi    ", "prsi    ", "magfac  ", "filter  ",
      "cast    ", "amount  ", "path    ", "file    ", "negidrt ", "strip   ", "timer   ", "reclist "}},
    {"bwerr.hlp",
     {"err1    ", "err2    ", "err3    ", "err4    ", "err5    ", "err6    ", "err7    ", "err8    ",
      "err9    "}},
};

// The questions a newcomer asks, each answered in the section F1 shows
// where the question comes up.
TEST(ShippedHelp, NewcomersQuestionsAreAnsweredWhereTheyArise) {
    struct {
        const char* file;
        const char* section;
        // Has to be written with single blanks and may run across a line break of the help text,
        // because the search is made in the joined text.
        const char* answer;
    } cases[] = {
        {"grayexp.hlp", "time    ", "The first digit you type replaces the old time"},
        {"grayexp.hlp", "ngsi    ", "The first digit replaces the old size"},
        {"grayexp.hlp", "prsi    ", "The first digit replaces the old size"},
        {"grayexp.hlp", "magfac  ", "The first digit replaces the old value"},
        {"grayexp.hlp", "contra  ", "To change only the grade"},
        {"grayexp.hlp", "timer   ", "To time a burn"},
        {"grayexp.hlp", "bwval   ", "the bottom row then says where it went"},
        {"grayexp.hlp", "paper   ", "the line after <BW PAPER> is the number of papers"},
        {"grayexp.hlp", "paper   ", "grades after the tenth are not offered"},
        {"grayexp.hlp", "fstop   ", "not exactly doubled"},
        {"grayexp.hlp", "negid   ", "F4 NEXT"},
        {"slidexp.hlp", "time    ", "The first digit you type replaces the old time"},
        {"slidexp.hlp", "filter  ", "The first digit replaces the old value"},
        {"slidexp.hlp", "timer   ", "To time a burn"},
        {"slidexp.hlp", "bwval   ", "the bottom row then says where it went"},
        {"slidexp.hlp", "fstop   ", "not exactly doubled"},
        {"negaexp.hlp", "time    ", "The first digit you type replaces the old time"},
        {"negaexp.hlp", "filter  ", "The first digit replaces the old value"},
        {"negaexp.hlp", "timer   ", "To time a burn"},
        {"negaexp.hlp", "bwval   ", "the bottom row then says where it went"},
        {"negaexp.hlp", "fstop   ", "not exactly doubled"},
        {"bwerr.hlp", "err2    ", "its reason is on the second line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.section);
        HelpFile f = parse_help(slurp(harness::data_dir() + "/" + c.file));
        std::string text;
        // The blank added after each line keeps the last word of one line apart from the first
        // word of the next, so a phrase broken over two lines can still be found.
        for (const Section& s : f.sections)
            if (s.name == c.section)
                for (const std::string& line : s.text) text += line + " ";
        std::string joined;  // lines joined with single blanks, as one reads them
        // A blank is dropped when the result already ends in one. The lines "replaces the" and "
        // old time" come out as "replaces the old time ", whatever their indentation.
        for (char ch : text)
            if (!(ch == ' ' && !joined.empty() && joined.back() == ' ')) joined += ch;
        EXPECT_NE(joined.find(c.answer), std::string::npos) << joined;
    }
}

TEST(ShippedHelp, EverySelectedSectionIsPresentOnceAndFitsTheScreen) {
    for (const HelpCase& hc : help_cases) {
        SCOPED_TRACE(hc.file);
        HelpFile f = parse_help(slurp(harness::data_dir() + "/" + hc.file));
        EXPECT_TRUE(f.ended) << "no <end> line";
        ASSERT_LE(f.sections.size(), 25u) << "sections after the 25th are never indexed";
        for (const std::string& name : hc.selected) {
            // Counted and not just looked for: a missing section gives 0 and a doubled one gives
            // 2, and both fail.
            int found = 0;
            for (const Section& s : f.sections) found += s.name == name;
            EXPECT_EQ(found, 1) << "section \"" << name << "\"";
        }
        for (const Section& s : f.sections) {
            SCOPED_TRACE(s.name);
            // Rebuilding the header from the parsed name shows that the line is exactly ten
            // characters: "<", the eight of the name, ">". A short name, a missing bracket or a
            // trailing blank fails here.
            EXPECT_EQ(s.header, "<" + s.name + ">");
            EXPECT_GE(s.text.size(), 1u);
            // The header line is not counted, only the text lines under it: 22 of them and the 3
            // other rows make up the 25 of the screen.
            EXPECT_LE(static_cast<int>(s.text.size()), MAX_HELP_LINES);
        }
        for (const std::string& line : f.lines) {
            EXPECT_LE(line.size(), MAX_HELP_LINE) << line;
            // Unsigned, so that where char is signed a byte of 200 is reported as 200 and not as
            // -56. A tab (9) or a carriage return (13) falls below 32 and is refused too.
            for (unsigned char c : line)
                EXPECT_TRUE(c >= 32 && c < 127) << "byte " << int(c) << " in: " << line;
        }
    }
}

// The program's own reader must index the same sections with windows that
// fit on the screen.
TEST(ShippedHelp, TheHelpReaderIndexesEverySelectedSection) {
    harness::TempDir dir;
    auto old = std::filesystem::current_path();
    // The reader is given a bare file name, so the test works from the directory that its copies
    // go to. The working directory belongs to the whole process, which is why the old one is kept
    // and put back at the end.
    std::filesystem::current_path(dir.path);
    for (const HelpCase& hc : help_cases) {
        SCOPED_TRACE(hc.file);
        dir.copy_data(hc.file);
        load_help(hc.file);
        ASSERT_GT(hp, 0);
        for (const std::string& name : hc.selected) {
            set_help(name.c_str(), 1, 1);
            // An ASSERT, because the two checks after it use ch as an index into hps.
            ASSERT_LT(ch, hp) << "section \"" << name << "\" not indexed";
            EXPECT_LE(hps[ch].h, 25) << name;
            EXPECT_LE(hps[ch].w, 79) << name;
        }
    }
    std::filesystem::current_path(old);
}

// Looks at one row at a time, so a text that continues on the next row is not found. Expected
// strings must therefore stand on a single row.
bool shows(const harness::Screen& s, const std::string& text) {
    for (int y = 0; y < 25; y++)
        if (s.row(y).find(text) != std::string::npos) return true;
    return false;
}

struct ShownCase {
    const char* what;
    int (*program)();
    Script keys;  // its first snapshot is taken while the help is shown
    const char* expected;
    // The default lets the rows leave it out; only the launcher's error case sets it to false.
    bool param_file = true;  // tvl2.txt in the working directory
};

// F1 where the user stands shows our text, including the error help that
// the error window switches to.
TEST(ShippedHelp, F1ShowsTheSectionOfWhereTheUserIs) {
    // Each script walks to its place with the keys a user would press. For error 1, DOWN and ENTER
    // open the time entry and the second ENTER confirms it with no digit typed. For the cast menu,
    // 010 is typed into the filter pack, three ENTERs follow and F9 opens the menu; the amount
    // menu is one more ENTER away.
    const std::vector<ShownCase> cases = {
        {"main screen", grayexp::main, Script().key(F1).snap(), "BLACK AND WHITE PRINTING - MAIN SCREEN"},
        {"exposure time entry", grayexp::main, Script().key(DOWN).key(ENTER).key(F1).snap(),
         " EXPOSURE TIME "},
        {"error 1 over the time entry", grayexp::main,
         Script().key(DOWN).key(ENTER).key(ENTER).key(F1).snap(),
         "ERROR 1 - EXPOSURE TIME NOT WITHIN USABLE RANGE"},
        {"lens opening menu", grayexp::main, Script().key(DOWN, 2).key(ENTER).key(F1).snap(),
         " LENS OPENING "},
        {"slide main screen", slidexp::main, Script().key(F1).snap(), "COLOR SLIDE PRINTING - MAIN SCREEN"},
        {"filter pack entry", slidexp::main, Script().key(UP).key(ENTER).key(F1).snap(), " FILTER PACK "},
        {"negative main screen", negaexp::main, Script().key(F1).snap(),
         "COLOR NEGATIVE PRINTING - MAIN SCREEN"},
        {"negative filter pack entry", negaexp::main, Script().key(UP).key(ENTER).key(F1).snap(),
         "cyan, each 000 to 199"},
        {"cast menu", negaexp::main,
         Script().key(UP).key(ENTER).keys("010").key(ENTER, 3).key(F9).key(F1).snap(),
         "CAST - WHAT THE TEST PRINT IS TOO MUCH OF"},
        {"amount menu", negaexp::main,
         Script().key(UP).key(ENTER).keys("010").key(ENTER, 3).key(F9).key(ENTER).key(F1).snap(),
         "AMOUNT OF THE CORRECTION"},
        {"main menu", tvl2::main, Script().key(F1).snap(), " TORVELA MAIN MENU "},
        {"parameter file editor", tvl2::main, Script().key(DOWN, 3).key(ENTER).key(F1).snap(),
         "PARAMETER FILE EDITOR - tvl2.txt"},
        {"launcher error 4", tvl2::main, Script().key(F1).snap(), "CAN NOT OPEN THE PARAMETER FILE", false},
    };
    for (const ShownCase& sc : cases) {
        SCOPED_TRACE(sc.what);
        harness::TempDir dir;
        // All help files are copied, not just the program's own: the error 1 case runs
        // grayexp::main, yet its section is listed under bwerr.hlp.
        for (const HelpCase& hc : help_cases) dir.copy_data(hc.file);
        // Leaving the file out is what brings up the launcher's error 4.
        if (sc.param_file) dir.copy_data("tvl2.txt");
        harness::Run r = harness::run(sc.program, sc.keys, dir.path);
        ASSERT_GE(r.snaps(), 1u);
        // No script here closes the help or leaves the program, so each run has to end by using up
        // its keys.
        EXPECT_TRUE(r.r.ran_out);
        EXPECT_TRUE(shows(r.screen(0), sc.expected)) << r.screen(0).dump();
        EXPECT_TRUE(shows(r.screen(0), "[F1] to exit from HELP"));
    }
}

// A partial record at the end is left out: 150 bytes give two records and the last 10 bytes are
// dropped. The whole-records test is the one that catches such a tail.
std::vector<std::string> records(const std::string& bytes) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i + RECORD <= bytes.size(); i += RECORD) r.push_back(bytes.substr(i, RECORD));
    return r;
}

// Only trailing blanks go; leading ones stay. A record of nothing but blanks becomes the empty
// string, which is how the tests recognize a blank record.
std::string trimmed(const std::string& s) {
    std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? "" : s.substr(0, n + 1);
}

struct Grade {
    std::string name;
    int speed = 0;
};

// "+NAME, SPEED " with exactly one blank after the comma, because the
// reader skips that character whatever it is.
bool parse_grade(const std::string& rec, Grade* g, std::string* why) {
    std::size_t comma = rec.find(',');
    // The comma operator stores the reason first and then yields false, so each refusal is a
    // single statement.
    if (comma == std::string::npos) return *why = "no comma", false;
    // Position 0 is skipped without a look at it. In "+GRADE 2, 200 " the comma is at 8, so the
    // name is the 7 characters "GRADE 2", the digits start at 10 and end stops at 13, on the
    // blank.
    g->name = rec.substr(1, comma - 1);
    if (g->name.empty() || g->name.size() > 39) return *why = "name length", false;
    // A comma in the last column is refused here as well: rec[comma + 1] is then the terminating
    // NUL of the string, not a blank.
    if (rec[comma + 1] != ' ') return *why = "no blank after the comma", false;
    std::size_t digits = comma + 2, end = digits;
    while (end < rec.size() && rec[end] >= '0' && rec[end] <= '9') end++;
    // Refuses a speed without digits, one whose digits run to the end of the record, and one
    // followed by another character, as in "200A". The length is tested before rec[end] is read.
    if (end == digits || end >= rec.size() || rec[end] != ' ')
        return *why = "speed not digits ended by a blank", false;
    g->speed = static_cast<int>(std::strtol(rec.substr(digits, end - digits).c_str(), nullptr, 10));
    if (g->speed < 13 || g->speed > 800) return *why = "speed off the scale", false;
    return true;
}

TEST(ShippedParameterFile, IsWholeRecordsWithoutLineEnds) {
    std::string bytes = slurp(harness::data_dir() + "/tvl2.txt");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size() % RECORD, 0u);
    // Stops at the first bad byte, since a file saved with line ends would otherwise report every
    // one of them.
    for (unsigned char c : bytes) ASSERT_TRUE(c >= 32 && c < 127) << "byte " << int(c);
    std::vector<std::string> recs = records(bytes);
    // The version text is the second record, so there must be two before recs[1] is read.
    ASSERT_GE(recs.size(), 2u);
    // The launcher's version window shows a blank and 52 characters.
    std::string version = trimmed(recs[1]);
    EXPECT_FALSE(version.empty());
    EXPECT_LE(version.size(), 52u) << version;
}

TEST(ShippedParameterFile, TheLauncherShowsItsVersionText) {
    harness::TempDir dir;
    dir.copy_data("tvl2.hlp");
    dir.copy_data("tvl2.txt");
    std::string version = trimmed(records(slurp(dir.file("tvl2.txt")))[1]);
    // The script presses no key: the snapshot is the launcher's opening screen.
    harness::Run r = harness::run(tvl2::main, Script().snap(), dir.path);
    ASSERT_GE(r.snaps(), 1u);
    // The version window's inside starts at column 26 of row 23.
    EXPECT_EQ(r.screen(0).text(26, 23, 1 + static_cast<int>(version.size())), " " + version)
        << r.screen(0).dump();
}

TEST(ShippedParameterFile, PaperSectionReadsAsThePaperSelectionReadsIt) {
    std::vector<std::string> recs = records(slurp(harness::data_dir() + "/tvl2.txt"));
    // Starts behind the first two records, the second of which is the version text.
    std::size_t at = 2;
    while (at < recs.size() && recs[at].rfind("<BW PAPER>", 0) != 0) at++;
    // One check for two cases: no header found, where at equals the number of records, and a
    // header in the last record with no count after it.
    ASSERT_LT(at + 1, recs.size()) << "no <BW PAPER> record and count";
    // strtol stops at the blanks that pad the record. A record without a number gives 0, which the
    // lower limit refuses.
    int count = static_cast<int>(std::strtol(recs[at + 1].c_str(), nullptr, 10));
    ASSERT_GE(count, 1);
    ASSERT_LE(count, 50);

    std::vector<std::size_t> papers;  // record index of each paper
    // grades[k] counts the grades of papers[k]; the two vectors grow together. The records paper,
    // "+", "+", "*", paper, "+" give two papers with the counts 2 and 1.
    std::vector<int> grades;
    bool in_grades = false;
    // Runs to the end of the file because nothing closes this section. A record placed after it
    // that starts with neither "+" nor "*" would be counted as another paper.
    for (std::size_t i = at + 2; i < recs.size(); i++) {
        const std::string& rec = recs[i];
        SCOPED_TRACE(rec);
        if (rec[0] == '+') {
            // Has to stop the test: in_grades is true only after a paper was pushed, and that is
            // what guarantees grades.back() an element below.
            ASSERT_TRUE(in_grades) << "a grade that belongs to no paper";
            Grade g;
            std::string why;
            EXPECT_TRUE(parse_grade(rec, &g, &why)) << why;
            grades.back()++;
        } else if (rec[0] == '*') {
            // A "*" record ends the grades of the current paper and is not a paper itself. A "+"
            // before the next paper then fails.
            in_grades = false;
        } else {
            ASSERT_FALSE(trimmed(rec).empty()) << "a blank record counts as a paper";
            papers.push_back(i);
            grades.push_back(0);
            in_grades = true;
        }
    }
    ASSERT_EQ(static_cast<int>(papers.size()), count);
    for (std::size_t k = 0; k < papers.size(); k++) {
        const std::string& paper = recs[papers[k]];
        SCOPED_TRACE(paper);
        EXPECT_GE(grades[k], 1);
        // The help tells the user that grades after the tenth are not offered, so an eleventh in
        // the shipped file could not be chosen.
        EXPECT_LE(grades[k], 10);
        // The grades are looked up by the first record equal to the paper's.
        for (std::size_t i = 0; i < papers[k]; i++)
            EXPECT_NE(recs[i], paper) << "record " << i + 1 << " repeats it";
        // Main screen: up to the "(", in the 51 columns right of column 27;
        // menu: the 67 columns after the leading blank.
        std::size_t bracket = paper.find('(', 1);
        // The search for "(" starts at column 1, so one in column 0 does not cut the name to
        // nothing. Without a bracket the whole record is used, and trimming removes the blank
        // before it.
        std::string shown = trimmed(paper.substr(0, bracket));
        EXPECT_FALSE(shown.empty());
        EXPECT_LE(shown.size(), 51u);
        EXPECT_LE(trimmed(paper).size(), 67u);
    }
}

// Through the module itself: the shipped papers fill two menu pages, and a
// chosen paper and grade reach the main screen.
TEST(ShippedParameterFile, PaperAndGradeChosenFromItReachTheMainScreen) {
    harness::TempDir dir;
    dir.copy_data("grayexp.hlp");
    dir.copy_data("tvl2.txt");
    std::vector<std::string> recs = records(slurp(harness::data_dir() + "/tvl2.txt"));
    std::size_t at = 0;
    while (recs[at].rfind("<BW PAPER>", 0) != 0) at++;
    // Behind the header come the count, at + 1, then the first paper, at + 2, and its first grade,
    // at + 3.
    std::string first = recs[at + 2];
    std::string first_shown = trimmed(first.substr(0, first.find('(', 1)));
    Grade g;
    std::string why;
    ASSERT_TRUE(parse_grade(recs[at + 3], &g, &why)) << why;

    // Up wraps the marker to Paper Type; line 2 of the menu is the first paper.
    harness::Run r = harness::run(
        grayexp::main, Script().key(UP).key(ENTER).snap().key(DOWN).key(ENTER).snap().key(ENTER).snap(),
        dir.path);
    ASSERT_GE(r.snaps(), 3u);
    harness::Screen menu = r.screen(0);
    EXPECT_TRUE(shows(menu, " NO SELECTION")) << menu.dump();
    EXPECT_TRUE(shows(menu, " " + trimmed(first).substr(0, 60))) << menu.dump();
    // The hint is expected only when the count is above ten; with fewer papers nothing is claimed
    // about it.
    if (std::strtol(recs[at + 1].c_str(), nullptr, 10) > 10) {
        EXPECT_TRUE(shows(menu, " MORE SELECTIONS")) << menu.dump();
    }
    EXPECT_TRUE(shows(r.screen(1), " " + g.name)) << r.screen(1).dump();
    harness::Screen main = r.screen(2);
    // Text (27, 16) and (27, 18) of the framed main window.
    EXPECT_EQ(trimmed(main.text(28, 17, 51)), first_shown) << main.dump();
    EXPECT_EQ(trimmed(main.text(28, 19, 40)), g.name) << main.dump();
}

}  // namespace
