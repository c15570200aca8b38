// The exposure dial of the printing modules: the time of every lens opening,
// the time moved by a change of magnification, paper speed or filter pack,
// and what the user sees of it (two printed decimals, error 9).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "darkroom/exposure.h"
#include "grayexp/grayexp.h"
#include "grayexp/paper.h"
#include "grayexp/state.h"
#include "module/form.h"
#include "module/module.h"
#include "module/services.h"
#include "slidexp/filter.h"
#include "slidexp/slidexp.h"
#include "slidexp/state.h"
#include "support/harness.h"
#include "window/twindow.h"

namespace {

using harness::Script;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// What "%6.2f" shows of a table entry, "" for an opening without a time.
std::string shown(float t) {
    if (t == 0) return "";
    char buf[32];
    (void)std::snprintf(buf, sizeof buf, "%.2f", t);
    return buf;
}

std::string shown_time(double t) {
    char buf[32];
    (void)std::snprintf(buf, sizeof buf, "%3.2f", t);
    return buf;
}

// ---- Locating values on the scales -------------------------------------

TEST(ScalePosition, EntriesLieAtTheirOwnPositionUnderEveryRule) {
    for (int m = 0; m < BWET_N - 1; ++m) {
        float up = -1, strict = -1;
        ASSERT_TRUE(locate_up(bwet, BWET_N - 1, bwet[m], &up)) << m;
        ASSERT_TRUE(locate_strict(bwet, BWET_N, bwet[m], &strict)) << m;
        EXPECT_EQ(up, m);
        EXPECT_EQ(strict, m);
        EXPECT_EQ(read_back(bwet, BWET_N, static_cast<float>(m)), bwet[m]);
    }
    for (int m = 0; m < BWMAG_N; ++m) {
        float pos = -1;
        ASSERT_TRUE(locate_up(bwmag, BWMAG_N - 1, bwmag[m], &pos)) << m;
        EXPECT_EQ(pos, m);
    }
    for (int m = 0; m < BWSPEED_N; ++m) {
        float pos = -1;
        ASSERT_TRUE(locate_down(bwspeed, BWSPEED_N, bwspeed[m], &pos)) << m;
        EXPECT_EQ(pos, m);
    }
}

TEST(ScalePosition, BetweenEntriesInterpolates) {
    struct {
        const float* s;
        int n;
        bool down;
        double v;
        float want;
    } cases[] = {
        {bwet, BWET_N, false, 2.05, 0.5f},        {bwet, BWET_N, false, 495, 110.5f},
        {bwmag, BWMAG_N, false, 68.5, 54.5f},     {bwspeed, BWSPEED_N, true, 750, 0.5f},
        {bwspeed, BWSPEED_N, true, 13.25, 35.5f},
    };
    for (auto& c : cases) {
        float pos = -1;
        bool ok = c.down ? locate_down(c.s, c.n, c.v, &pos) : locate_up(c.s, c.n - 1, c.v, &pos);
        ASSERT_TRUE(ok) << c.v;
        EXPECT_NEAR(pos, c.want, 1e-4) << c.v;
    }
}

TEST(ScalePosition, ValuesOffTheScaleAreNotLocated) {
    struct {
        const float* s;
        int n;
        int rule;
        double v;
    } cases[] = {
        // rule 0: increasing, 1: strict, 2: decreasing
        {bwet, BWET_N, 0, 1.99},        {bwet, BWET_N, 0, 520.01},     {bwet, BWET_N, 0, NaN},
        {bwet, BWET_N, 0, -Inf},        {bwet, BWET_N, 1, 1.99},       {bwet, BWET_N, 1, 520},
        {bwet, BWET_N, 1, 1e9},         {bwet, BWET_N, 1, NaN},        {bwet, BWET_N, 1, Inf},
        {bwmag, BWMAG_N, 0, 0},         {bwmag, BWMAG_N, 0, 1.5},      {bwmag, BWMAG_N, 0, 70.01},
        {bwspeed, BWSPEED_N, 2, 800.5}, {bwspeed, BWSPEED_N, 2, 12.4}, {bwspeed, BWSPEED_N, 2, 0},
        {bwspeed, BWSPEED_N, 2, NaN},
    };
    for (auto& c : cases) {
        float pos = 12345;
        bool ok = c.rule == 0   ? locate_up(c.s, c.n - 1, c.v, &pos)
                  : c.rule == 1 ? locate_strict(c.s, c.n, c.v, &pos)
                                : locate_down(c.s, c.n, c.v, &pos);
        EXPECT_FALSE(ok) << "rule " << c.rule << " value " << c.v;
        EXPECT_EQ(pos, 12345) << c.v;
    }
    // The moved-time rule stops at position 110 (470 s).
    float pos;
    EXPECT_TRUE(locate_up(bwet, TIME_MOVE_LAST, 470, &pos));
    EXPECT_FALSE(locate_up(bwet, TIME_MOVE_LAST, 470.5, &pos));
}

TEST(ScalePosition, ReadBackAtTheLastPositionIsTheLastEntry) {
    EXPECT_EQ(read_back(bwet, BWET_N, 111.0f), 520.0f);
    EXPECT_NEAR(read_back(bwet, BWET_N, 110.5f), 495.0, 1e-4);
}

// ---- The time of every lens opening -------------------------------------

struct OpeningCase {
    double time;
    int fs;
    std::vector<std::string> want;  // f1.4 .. f22, "" = no time
};

TEST(OpeningTimes, WorkedExamples) {
    OpeningCase cases[] = {
        {2, 0, {"2.00", "4.05", "8.15", "16.30", "33.50", "74.00", "162.50", "410.00"}},
        {10, 4, {"", "", "2.47", "5.10", "10.00", "20.27", "42.00", "100.00"}},
        // The reference opening shows the time itself, between scale entries too.
        {500, 7, {"2.26", "4.52", "9.14", "18.60", "38.20", "85.50", "186.20", "500.00"}},
        {10, 0, {"10.00", "19.80", "42.00", "94.00", "208.00", "", "", ""}},
        {2, 7, {"", "", "", "", "", "", "", "2.00"}},
        {519.99, 7, {"2.30", "4.60", "9.30", "19.00", "39.00", "87.50", "191.00", "519.99"}},
    };
    for (auto& c : cases) {
        float t[8];
        ASSERT_TRUE(opening_table(c.time, c.fs, t)) << c.time;
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(shown(t[r]), c.want[r]) << c.time << " s at " << c.fs << ", opening " << r;
    }
}

TEST(OpeningTimes, EveryEnterableTimeAtEveryOpeningStaysInsideTheScale) {
    // Every time the dialog accepts, at every reference opening: the reference
    // shows the time itself and the others are 0 or on the scale.
    for (int fs = 0; fs < 8; ++fs)
        for (int hundredths = 200; hundredths <= 50000; hundredths += 7) {
            double time = hundredths / 100.0;
            float t[8];
            ASSERT_TRUE(opening_table(time, fs, t));
            EXPECT_EQ(t[fs], static_cast<float>(time));
            for (int r = 0; r < 8; ++r)
                if (t[r] != 0) {
                    EXPECT_GE(t[r], 2.0f);
                    EXPECT_LE(t[r], 520.0f);
                    if (r > 0 && t[r - 1] != 0) {
                        EXPECT_GT(t[r], t[r - 1]);
                    }
                }
        }
}

TEST(OpeningTimes, TimeOrOpeningOffTheScaleGivesNoTimes) {
    struct {
        double time;
        int fs;
    } cases[] = {
        {1.99, 0}, {0, 3},    {-4, 3},  {520, 7}, {600, 0},    {1e300, 4},   {NaN, 2},
        {Inf, 2},  {-Inf, 2}, {10, -1}, {10, 8},  {10, 32767}, {10, -32768},
    };
    for (auto& c : cases) {
        float t[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_FALSE(opening_table(c.time, c.fs, t)) << c.time << " " << c.fs;
        for (int r = 0; r < 8; ++r) EXPECT_EQ(t[r], 0) << c.time << " " << c.fs;
    }
}

// ---- Moving the time ------------------------------------------------------

struct MoveCase {
    double time, old_value, new_value;
    int result;
    std::string want;  // "%3.2f" of the time afterwards
};

TEST(MoveTime, ByMagnification) {
    MoveCase cases[] = {
        {10, 4, 8, 0, "32.60"},    {10, 8, 4, 0, "3.14"},    {10, 2, 70, 1, "10.00"},  // position 174.7
        {480, 4, 8, 1, "480.00"},                                                      // above 470 s
        {480, 4, 4, 1, "480.00"},  {470, 4, 4, 0, "470.00"}, {470, 8, 4, 0, "113.00"},
        {2, 4, 2, 1, "2.00"},                               // below position 0
        {0, 4, 8, 0, "0.00"},                               // no time: nothing to move
        {10, 5, 5, 0, "10.00"},    {10, 0, 8, 1, "10.00"},  // no old magnification to start from
        {10, 4, 1.9, 1, "10.00"},                           // off the scale either way
        {10, 4, 70.5, 1, "10.00"}, {10, NaN, 4, 1, "10.00"}, {10, 4, Inf, 1, "10.00"},
        {NaN, 4, 8, 1, "nan"},
    };
    for (auto& c : cases) {
        double t = c.time;
        EXPECT_EQ(move_time_by_mag(&t, c.old_value, c.new_value), c.result)
            << c.time << " " << c.old_value << "->" << c.new_value;
        EXPECT_EQ(shown_time(t), c.want) << c.time << " " << c.old_value << "->" << c.new_value;
    }
}

TEST(MoveTime, ByPaperSpeed) {
    MoveCase cases[] = {
        {10, 100, 200, 0, "5.04"},   {10, 200, 100, 0, "20.03"},
        {10, 800, 12.5, 1, "10.00"},                                // position 126.44
        {10, 250, 250, 0, "10.00"},  {500, 100, 200, 0, "200.96"},  // the whole time scale takes part here
        {10, 900, 100, 1, "10.00"},                                 // speeds off the scale
        {10, 100, 12, 1, "10.00"},   {10, 0, 100, 1, "10.00"},
        {10, 100, NaN, 1, "10.00"},
    };
    for (auto& c : cases) {
        double t = c.time;
        EXPECT_EQ(move_time_by_speed(&t, c.old_value, c.new_value), c.result)
            << c.time << " " << c.old_value << "->" << c.new_value;
        EXPECT_EQ(shown_time(t), c.want) << c.time << " " << c.old_value << "->" << c.new_value;
    }
}

// ---- On the screen, inside a running module -------------------------------
// The module functions write into the module's windows and show error 9 with
// get_char, so each case runs in a small program of its own.

struct Case {
    double time;
    int fs;
    double mag, mag_new;
    int speed, speed_new;
    slidexp::FILTER old_filter, new_filter;
    int op;  // what the program calls
};
Case the_case;  // set before each run; the child process gets a copy
enum { BW_TIME, BW_MAG, BW_SPEED, CS_TIME, CS_MAG, CS_FILTER };

// The time field before the call: a rewrite replaces the marks.
void mark_field(WINDOW* wnd) {
    wcursor(wnd, 27, 6);
    wprintf(wnd, "######");
}

// Ends with the function's result as the exit status, the screen showing
// the time field (screen 28, 7) and the exposure times window.
int gray_program() {
    using namespace grayexp;
    int* sha;
    module_setup(grayexp::desc);
    mod.wnd_main = form_window(" GRAY ", false);
    mod.wnd_ET = times_window(false, &sha);
    data.time = the_case.time;
    data.fs = static_cast<short>(the_case.fs);
    data.mag = the_case.mag;
    mod.mag_new = the_case.mag_new;
    data.speed = static_cast<short>(the_case.speed);
    speed_new = the_case.speed_new;
    mark_field(mod.wnd_main);
    switch (the_case.op) {
    case BW_TIME: module_times(); return 0;
    case BW_MAG: return module_move_mag();
    default: bw_paper_speed(); return 0;
    }
}

int slide_program() {
    using namespace slidexp;
    int* sha;
    module_setup(slidexp::desc);
    mod.wnd_main = form_window(" SLIDE ", false);
    mod.wnd_ET = times_window(false, &sha);
    data.time = the_case.time;
    data.fs = static_cast<short>(the_case.fs);
    data.mag = the_case.mag;
    mod.mag_new = the_case.mag_new;
    old_filter = the_case.old_filter;
    new_filter = the_case.new_filter;
    mark_field(mod.wnd_main);
    switch (the_case.op) {
    case CS_TIME: module_times(); return 0;
    case CS_MAG: return module_move_mag();
    default: return cs_filter();
    }
}

struct Outcome {
    harness::Run run;
    std::string field() const { return trim(run.final_screen().text(28, 7, 10)); }
    std::vector<std::string> times() const {  // the eight rows of the times window
        std::vector<std::string> out;
        out.reserve(8);
        for (int r = 0; r < 8; ++r) out.push_back(trim(run.final_screen().text(70, 2 + r, 6)));
        return out;
    }
    bool error9_shown() const {  // the snapshot taken while the program waited
        return run.snaps() >= 2 && run.screen(0).text(7, 18, 67) ==
                                       "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.";
    }
    static std::string trim(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        return s;
    }
};

Outcome run_case(const Case& c) {
    the_case = c;
    harness::TempDir dir;
    bool gray = c.op <= BW_SPEED;
    // A waiting error window is snapped, then Enter dismisses it.
    Outcome o{harness::run(gray ? gray_program : slide_program, Script().snap().key(ENTER), dir.path)};
    return o;
}

TEST(ModuleScreen, TimesWindowShowsTheTableWithTwoDecimals) {
    struct {
        int op;
        double time;
        int fs;
        std::vector<std::string> want;
    } cases[] = {
        {BW_TIME, 2, 0, {"2.00", "4.05", "8.15", "16.30", "33.50", "74.00", "162.50", "410.00"}},
        {BW_TIME, 10, 4, {"", "", "2.47", "5.10", "10.00", "20.27", "42.00", "100.00"}},
        {CS_TIME, 500, 7, {"2.26", "4.52", "9.14", "18.60", "38.20", "85.50", "186.20", "500.00"}},
        {CS_TIME, 10, 4, {"", "", "2.47", "5.10", "10.00", "20.27", "42.00", "100.00"}},
        // Off the scale: no times at all, only the labels.
        {BW_TIME, 600, 0, {"", "", "", "", "", "", "", ""}},
        {CS_TIME, 1.5, 0, {"", "", "", "", "", "", "", ""}},
        {BW_TIME, 10, 9, {"", "", "", "", "", "", "", ""}},
    };
    for (auto& c : cases) {
        Case k{};
        k.op = c.op;
        k.time = c.time;
        k.fs = c.fs;
        Outcome o = run_case(k);
        EXPECT_EQ(o.times(), c.want) << c.time << " at " << c.fs;
        EXPECT_EQ(o.run.final_screen().text(61, 2, 8), " f1.4 --");  // labels intact
        EXPECT_FALSE(o.error9_shown());
    }
}

TEST(ModuleScreen, TimesWindowClearsOldTimes) {
    // A time shown before, then one off the scale: every row goes blank.
    struct Local {
        static int program() {
            using namespace grayexp;
            int* sha;
            module_setup(grayexp::desc);
            mod.wnd_ET = times_window(false, &sha);
            data.time = 2;
            data.fs = 0;
            module_times();
            data.time = 520;
            module_times();
            for (float t : mod.table_time)
                if (t != 0) return 3;
            return 0;
        }
    };
    harness::TempDir dir;
    harness::Run run = harness::run(Local::program, Script(), dir.path);
    EXPECT_EQ(run.r.status, 0);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(run.final_screen().text(70, 2 + r, 6), "      ") << r;
}

TEST(ModuleScreen, MagnificationAndSpeedMoves) {
    struct {
        int op;
        double time, mag, mag_new;
        int speed, speed_new;
        int status;
        const char* field;
        bool error;
    } cases[] = {
        {BW_MAG, 10, 4, 8, 0, 0, 0, "32.60", false},
        {BW_MAG, 10, 8, 4, 0, 0, 0, "3.14", false},
        {BW_MAG, 10, 2, 70, 0, 0, 1, "######", true},
        {BW_MAG, 480, 4, 8, 0, 0, 1, "######", true},
        {BW_MAG, 470, 6, 6, 0, 0, 0, "470.00", false},
        {BW_MAG, 0, 4, 8, 0, 0, 0, "######", false},  // no time: nothing happens
        {BW_MAG, 10, 0, 8, 0, 0, 1, "######", true},  // no old magnification
        {CS_MAG, 10, 4, 8, 0, 0, 0, "32.60", false},
        {CS_MAG, 10, 2, 70, 0, 0, 1, "######", true},
        {BW_SPEED, 10, 0, 0, 100, 200, 0, "5.04", false},
        {BW_SPEED, 10, 0, 0, 200, 100, 0, "20.03", false},
        {BW_SPEED, 10, 0, 0, 800, 12, 0, "######", true},  // 12 is off the speed scale
        {BW_SPEED, 10, 0, 0, 1000, 100, 0, "######", true},
    };
    for (auto& c : cases) {
        Case k{};
        k.op = c.op;
        k.time = c.time;
        k.mag = c.mag;
        k.mag_new = c.mag_new;
        k.speed = c.speed;
        k.speed_new = c.speed_new;
        Outcome o = run_case(k);
        EXPECT_EQ(o.run.r.status, c.status) << c.op << " " << c.time;
        EXPECT_EQ(o.field(), c.field) << c.op << " " << c.time;
        EXPECT_EQ(o.error9_shown(), c.error) << c.op << " " << c.time << "\n" << o.run.screen(0).dump();
        EXPECT_FALSE(o.run.r.ran_out);
    }
}

TEST(ModuleScreen, FilterPackChanges) {
    using slidexp::FILTER;
    // FILTER members: yel, cya, mag, red, gre, blu
    struct {
        double time;
        FILTER from, to;
        int status;
        const char* field;
        bool error;
    } cases[] = {
        {10, {0, 0, 20, 0, 0, 0}, {0, 0, 30, 0, 0, 0}, 0, "13.00", false},
        {13, {0, 0, 30, 0, 0, 0}, {0, 0, 20, 0, 0, 0}, 0, "10.00", false},
        {10, {10, 0, 0, 0, 0, 0}, {22, 0, 0, 0, 0, 0}, 0, "11.00", false},           // 12 -> factor of 10
        {10, {0, 10, 40, 0, 0, 0}, {0, 30, 20, 0, 0, 0}, 0, "8.67", false},          // x1.3 / 1.5
        {10, {5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5}, 0, "10.00", false},             // rewritten anyway
        {10, {0, 0, 0, 0, 0, 90}, {0, 0, 0, 0, 0, 0}, 1, "######", true},            // 1.44 s: refused
        {10, {50, 10, 10, 10, 10, 10}, {50, 13, 6, 14, 11, 12}, 0, "10.00", false},  // 1..4 units
        {10, {0, 0, 0, 0, 0, 0}, {0, 0, 99, 99, 0, 99}, 1, "######", true},          // 1842 s: refused
        {500, {0, 0, 0, 0, 0, 10}, {0, 0, 0, 0, 0, 15}, 1, "######", true},          // 550 s: refused
        {10, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1e9f}, 0, "10.00", false},          // off the tables
        {0, {0, 0, 20, 0, 0, 0}, {0, 0, 30, 0, 0, 0}, 0, "######", false},           // no time
    };
    for (auto& c : cases) {
        Case k{};
        k.op = CS_FILTER;
        k.time = c.time;
        k.old_filter = c.from;
        k.new_filter = c.to;
        Outcome o = run_case(k);
        EXPECT_EQ(o.run.r.status, c.status) << c.time;
        EXPECT_EQ(o.field(), c.field) << c.time;
        EXPECT_EQ(o.error9_shown(), c.error) << c.time << "\n" << o.run.screen(0).dump();
    }
}

TEST(ModuleScreen, FilterPackLeavesBothPacksAlone) {
    struct Local {
        static int program() {
            using namespace slidexp;
            module_setup(slidexp::desc);
            mod.wnd_main = form_window(" SLIDE ", false);
            data.time = 10;
            old_filter = {0, 0, 20, 0, 0, 0};
            new_filter = {0, 0, 30, 0, 0, 0};
            cs_filter();
            bool same = old_filter.mag == 20 && new_filter.mag == 30 && old_filter.yel == 0;
            return same && std::fabs(data.time - 13) < 1e-5 ? 0 : 2;
        }
    };
    harness::TempDir dir;
    EXPECT_EQ(harness::run(Local::program, Script(), dir.path).r.status, 0);
}

}  // namespace
