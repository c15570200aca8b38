// The printing modules as the tests of their common behaviour see them: one
// row a module. A behaviour every module shares is one TEST_P over these
// rows (MODULE_SUITE), or over the rows crossed with a table of cases
// (MODULE_CASE_SUITE); a new module is one more row in `modules`.
//
// The rows hold what the screens, files and reports show, written out here,
// not read from the modules' own descriptors: a wrong descriptor must fail.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>

#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

namespace modcase {

struct Module {
    const char* name;          // test name suffix
    int (*main)();             // the program
    const ModuleDesc* desc;    // for small programs that drive one part of the core
    const char* title;         // of the main window, centred in screen row 0
    const char* report_title;  // the report's second line
    const char* help_file;     // the module's own help file
    const char* ext;           // data file extension
    int record_size;           // bytes of one record
    int fkey_col[7];           // screen columns of the F1..F7 boxes
    int own_key;               // a main-screen key of the module's own, 0 where none
    const char* last_label;    // form text row 16, marker position 7
    const char* row18_label;   // form text row 18 below the box, null: an empty row
    int own_window_x;          // first column of a window of the module's own on screen rows 14..18, else 80
    int exit_cursor;           // the cursor shape the launcher is started with
    int last_leave_key;        // leaves what Enter at position 7 opens (with its first choice)
    bool last_changes_form;    // and that leaves a value on the main form
    // The module's own report lines for a record nothing was entered in
    // (UTF-8): between the magnification and the file name, after the times box.
    const char* blank_report_values;
    const char* blank_report_tail;
    // A whole record: the common fields of c, then one of two fixed sets of
    // the module's own bytes (alt: the second), built byte by byte.
    std::string (*record)(const fix::Common& c, bool alt);
    // A report line (UTF-8) that prints the module's own bytes of the first set.
    const char* own_report_line;
    // Where the main screen shows the module's own bytes: the text at x, y
    // after the first set was read, and before any record.
    int own_x, own_y;
    const char* own_shown;
    const char* own_blank;
};

inline std::string bwn_record(const fix::Common& c, bool alt) {
    return fix::common(c) + (alt ? fix::bwn_paper("AGFA BROVIRA (SPEED 250)", "GRADE 3", 250)
                                 : fix::bwn_paper("ILFORD MULTIGRADE IV (SPEED 200)", "GRADE 2", 200));
}

inline std::string cos_record(const fix::Common& c, bool alt) {
    fix::Pack p;
    if (alt) {
        p.cya = 5;
        p.blu = 40;
    } else {
        p.mag = 30;
        p.yel = 20;
    }
    return fix::common(c) + fix::cos_pack(p);
}

inline std::string cng_record(const fix::Common& c, bool alt) {
    return fix::common(c) +
           (alt ? fix::f32(0) + fix::f32(15) + fix::f32(199) : fix::f32(60) + fix::f32(50) + fix::f32(0));
}

inline const Module modules[] = {
    {
        .name = "grayexp",
        .main = grayexp::main,
        .desc = &grayexp::desc,
        .title = " BLACK AND WHITE PRINTING MODULE ",
        .report_title = "BLACK & WHITE PRINTING MODULE",
        .help_file = "grayexp.hlp",
        .ext = ".BWN",
        .record_size = 189,
        .fkey_col = {0, 11, 22, 33, 48, 59, 70},
        .own_key = 0,
        .last_label = " Paper Type: ---------",
        .row18_label = "     Contrast Grade: -----",
        .own_window_x = 80,
        .exit_cursor = CURSOR_NORMAL,
        .last_leave_key = ENTER,
        .last_changes_form = true,
        // an empty paper text has no pair of blanks: a line of its own
        .blank_report_values = " Paper Selection: -------\r\n \r\n\n Contrast Selection: ---- \r\n\n",
        .blank_report_tail = "",
        .record = bwn_record,
        .own_report_line = " Contrast Selection: ---- GRADE 2\r\n",
        .own_x = 28,  // the paper row, cut before the bracket
        .own_y = 17,
        .own_shown = "ILFORD MULTIGRADE IV  ",
        .own_blank = "                      ",
    },
    {
        .name = "slidexp",
        .main = slidexp::main,
        .desc = &slidexp::desc,
        .title = " COLOR SLIDE PRINTING MODULE ",
        .report_title = "COLOR SLIDE PRINTING MODULE",
        .help_file = "slidexp.hlp",
        .ext = ".COS",
        .record_size = 100,
        .fkey_col = {0, 11, 22, 33, 49, 60, 70},
        .own_key = 0,
        .last_label = " Filter Pack: ------------------",
        .row18_label = nullptr,
        .own_window_x = 37,  // the filter pack window
        .exit_cursor = CURSOR_HIDDEN,
        .last_leave_key = F2,
        .last_changes_form = false,
        .blank_report_values = "",
        .blank_report_tail = "\r\n\n\n"
                             "    ┌───── Filter Pack Values ──────┐\r\n"
                             "    │ Magenta --  0     Red ----  0 │\r\n"
                             "    │ Cyan -----  0     Green --  0 │\r\n"
                             "    │ Yellow ---  0     Blue ---  0 │\r\n"
                             "    └───────────────────────────────┘",
        .record = cos_record,
        .own_report_line = "    │ Magenta -- 30     Red ----  0 │\r\n",
        .own_x = 50,  // magenta in the filter pack window
        .own_y = 15,
        .own_shown = "30",
        .own_blank = "  ",
    },
    {
        .name = "negaexp",
        .main = negaexp::main,
        .desc = &negaexp::desc,
        .title = " COLOR NEGATIVE PRINTING MODULE ",
        .report_title = "COLOR NEGATIVE PRINTING MODULE",
        .help_file = "negaexp.hlp",
        .ext = ".CNG",
        .record_size = 88,
        .fkey_col = {0, 11, 22, 33, 49, 60, 70},
        .own_key = F9,  // CAST
        .last_label = " Filter Pack: ------------------",
        .row18_label = nullptr,
        .own_window_x = 37,  // the filter pack window
        .exit_cursor = CURSOR_HIDDEN,
        .last_leave_key = F2,
        .last_changes_form = false,
        .blank_report_values = "",
        .blank_report_tail = "\r\n\n\n"
                             "    ┌───── Filter Pack Values ──────┐\r\n"
                             "    │ Yellow ----   0               │\r\n"
                             "    │ Magenta ---   0               │\r\n"
                             "    │ Cyan ------   0               │\r\n"
                             "    └───────────────────────────────┘",
        .record = cng_record,
        .own_report_line = "    │ Yellow ----  60               │\r\n",
        .own_x = 50,  // yellow in the filter pack window
        .own_y = 15,
        .own_shown = " 60",
        .own_blank = "   ",
    },
};

// Test names and failure messages name the module, not its bytes.
inline void PrintTo(const Module& m, std::ostream* os) { *os << m.name; }

// The row of the module called name, for the tests of what is its own.
inline const Module& row(const std::string& name) {
    for (const Module& m : modules)
        if (name == m.name) return m;
    std::abort();
}

inline std::string name(const ::testing::TestParamInfo<Module>& info) { return info.param.name; }

template <class Case>
std::string name_and_case(const ::testing::TestParamInfo<std::tuple<Module, Case>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(info.index);
}

// The suite Suite, run once per module: GetParam() is the module's row.
#define MODULE_SUITE(Suite)                                            \
    class Suite : public ::testing::TestWithParam<modcase::Module> {}; \
    INSTANTIATE_TEST_SUITE_P(Modules, Suite, ::testing::ValuesIn(modcase::modules), modcase::name)

// The suite Suite, run once per module and case of the table cases (a
// container of Case): GetParam() is the pair.
#define MODULE_CASE_SUITE(Suite, Case, cases)                                                  \
    class Suite : public ::testing::TestWithParam<std::tuple<modcase::Module, Case>> {};       \
    INSTANTIATE_TEST_SUITE_P(                                                                  \
        Modules, Suite,                                                                        \
        ::testing::Combine(::testing::ValuesIn(modcase::modules), ::testing::ValuesIn(cases)), \
        modcase::name_and_case<Case>)

inline harness::Run run(const Module& m, const harness::Script& s, const harness::TempDir& dir,
                        script::Options opt = {}) {
    return harness::run(m.main, s, dir.path, opt);
}

inline std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

inline std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// A value of the main form (text row r, from screen column 28) without its
// trailing blanks: the units "seconds" and "inches" start seven columns on,
// the exposure times window 32, a window of the module's own below it where
// the row says.
inline std::string shown(const Module& m, const harness::Screen& sc, int row) {
    bool units = row == 6 || row == 10 || row == 12;
    int width = units ? 7 : row >= 13 ? std::min(30, m.own_window_x - 28) : 30;
    return trim(sc.text(28, row + 1, width));
}

}  // namespace modcase
