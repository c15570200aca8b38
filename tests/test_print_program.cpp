// Print programs: the seconds of burns, dodges, split-grade and graded steps,
// dry-down, the editing of steps, and the program's bytes. Expected values
// come from the formulas in long double or from the scales worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "darkroom/print_program.h"
#include "grayexp/grayexp.h"
#include "module/module.h"
#include "module/program_keep.h"

namespace {

// Half up on hundredths, in long double: the decimal value's rounding.
double half_up(long double v) { return static_cast<double>(std::floor(v * 100.0L + 0.5L) / 100.0L); }

// A burn is the extra time for s stops, base x (2^s - 1), and a dodge the time held back, base x
// (1 - 2^-s). For 10 s and one stop that is 10 s more or 5 s less, so the two are not mirror
// images.
TEST(PrintProgramArithmetic, BurnsAndDodgesOfEveryIncrementFromTwoToFiveHundredSeconds) {
    const long double bases[] = {2.0L, 2.5L, 7.3L, 10.0L, 12.5L, 33.33L, 100.0L, 250.0L, 499.99L, 500.0L};
    // 1/12 and every increment of the strip (1/6, 1/4, 1/3, 1/2, 1), one to
    // three of them, up to 3 stops.
    const int units[] = {1, 2, 3, 4, 6, 12};
    for (long double base : bases)
        for (int unit : units)
            for (int n = 1; n <= 3; ++n) {
                // Runs from 1 to 36 twelfths, the same limits change_step keeps. Some values come
                // up more than once, as 4 does from 4 x 1 and 2 x 2.
                int tw = unit * n;
                long double s = tw / 12.0L;
                SCOPED_TRACE(std::to_string(static_cast<double>(base)) + " s, " + std::to_string(tw) + "/12");
                EXPECT_DOUBLE_EQ(program_burn(static_cast<double>(base), tw),
                                 half_up(base * (std::exp2(s) - 1)));
                EXPECT_DOUBLE_EQ(program_dodge(static_cast<double>(base), tw),
                                 half_up(base * (1 - std::exp2(-s))));
            }
}

TEST(PrintProgramArithmetic, WorkedByHand) {
    EXPECT_DOUBLE_EQ(program_burn(12.5, 4), 3.25);   // 12.5 x 0.25992
    EXPECT_DOUBLE_EQ(program_dodge(12.5, 2), 1.36);  // 12.5 x 0.10910
    EXPECT_DOUBLE_EQ(program_burn(10, 12), 10.00);
    EXPECT_DOUBLE_EQ(program_dodge(10, 12), 5.00);
    EXPECT_DOUBLE_EQ(program_burn(2, 36), 14.00);    // 2 x 7
    EXPECT_DOUBLE_EQ(program_dodge(2, 36), 1.75);    // 2 x 7/8
    EXPECT_DOUBLE_EQ(program_burn(500, 6), 207.11);  // 500 x 0.414214
    // Unlike a burn, this is the whole exposure moved by the offset, base x 2^(twelfths/12): 10 s
    // at -6 is 10 x 0.7071 = 7.07 s, and offset 0 returns the base.
    EXPECT_DOUBLE_EQ(split_seconds(10, 12), 20.00);
    EXPECT_DOUBLE_EQ(split_seconds(10, -6), 7.07);
    EXPECT_DOUBLE_EQ(split_seconds(12.5, 0), 12.50);
}

TEST(PrintProgramArithmetic, ShownTimesRoundHalfUpOnTheDecimalValue) {
    // Each is just below its half in binary: plain rounding of t x 100 goes down.
    EXPECT_DOUBLE_EQ(shown_time(2.675), 2.68);
    EXPECT_DOUBLE_EQ(shown_time(1.005), 1.01);
    // 10.7 x 0.75 is 8.025 exactly in decimal, so the half goes up to 8.03.
    EXPECT_DOUBLE_EQ(shown_time(10.7 * 75 / 100), 8.03);
    EXPECT_DOUBLE_EQ(shown_time(2.674), 2.67);
    // Guards the other side: whatever lifts 2.675 to its half must be too small to lift a value
    // that is truly below it.
    EXPECT_DOUBLE_EQ(shown_time(2.6749), 2.67);
    EXPECT_DOUBLE_EQ(shown_time(0), 0);
    EXPECT_DOUBLE_EQ(shown_time(NAN), 0);
}

TEST(PrintProgramArithmetic, DryDownGivesThatShareLess) {
    EXPECT_DOUBLE_EQ(dried_time(12.5, 8), 11.50);  // "12.50 s, dried 11.50 s"
    EXPECT_DOUBLE_EQ(dried_time(10.7, 25), 8.03);
    EXPECT_DOUBLE_EQ(dried_time(33.33, 0), 33.33);
    EXPECT_DOUBLE_EQ(dried_time(20, 26), 20.00);  // out of range: none
    EXPECT_DOUBLE_EQ(dried_time(20, -1), 20.00);
    const long double bases[] = {2.0L, 9.87L, 12.5L, 61.2L, 500.0L};
    // Covers both ends of the accepted range. At 0 the time is only rounded to hundredths, at 25
    // three quarters of it remain.
    for (long double base : bases)
        for (int p = 0; p <= 25; ++p) {
            SCOPED_TRACE(std::to_string(p) + " %");
            EXPECT_DOUBLE_EQ(dried_time(static_cast<double>(base), p), half_up(base * (100 - p) / 100.0L));
        }
}

TEST(PrintProgramArithmetic, DryDownSettings) {
    struct {
        const char* text;
        int percent;
    } cases[] = {{"8", 8},   {" 12 % ", 12}, {"0", 0},    {"25%", 25}, {"26", -1},
                 {"-3", -1}, {"", -1},       {"8.5", -1}, {"x", -1},   {"99999999999999999999", -1}};
    // Spaces around the number and a percent sign are accepted. Everything else gives -1,
    // including an empty text, which is not read as 0, and a number too long for an int, which
    // must not wrap into the range.
    for (const auto& c : cases) EXPECT_EQ(parse_dry_down(c.text), c.percent) << '"' << c.text << '"';
    EXPECT_EQ(parse_dry_down(nullptr), -1);
}

TEST(PrintProgramArithmetic, GradedStepsFollowTheirGradesSpeed) {
    // 12.50 s sits at position 40 of the time scale; speed 200 at 12 of the
    // speed scale. Speed 100 (position 18) moves it 6 x 2.54 = 15.24 along:
    // 25 + 0.24 x 1.25 = 25.30 s. Speed 250 (position 10): 34.92, 9.96 s.
    ProgramStep s{BURN, 4, "sky", {"GRADE 0", 100}};
    double t = 0;
    ASSERT_TRUE(step_seconds(s, 12.5, 200, &t));
    EXPECT_DOUBLE_EQ(t, 6.58);  // 25.30 x 0.25992
    s.grade.speed = 250;
    ASSERT_TRUE(step_seconds(s, 12.5, 200, &t));
    EXPECT_DOUBLE_EQ(t, 2.59);  // 9.96 x 0.25992
    s.grade.speed = 0;          // the form's grade
    ASSERT_TRUE(step_seconds(s, 12.5, 200, &t));
    EXPECT_DOUBLE_EQ(t, 3.25);
    s.grade.speed = 100;  // no paper on the form: nothing to move from
    ASSERT_TRUE(step_seconds(s, 12.5, 0, &t));
    EXPECT_DOUBLE_EQ(t, 3.25);
    s.grade.speed = 12;  // off the speed scale
    // A speed the scale does not hold makes the step fail. That differs from the zeros above,
    // which mean there is nothing to convert and leave the base time in use.
    EXPECT_FALSE(step_seconds(s, 12.5, 200, &t));
}

TEST(PrintProgramArithmetic, Labels) {
    struct {
        int tw;
        const char* label;
    } cases[] = {{4, "+1/3"},  {-2, "-1/6"}, {18, "+1 1/2"}, {5, "+5/12"}, {-36, "-3"},
                 {1, "+1/12"}, {0, "0"},     {15, "+1 1/4"}, {-9, "-3/4"}};
    // Whole stops are split off and the rest is reduced: 15 twelfths are 1 and 3/12, so "+1 1/4",
    // while 5/12 cannot be reduced. Zero carries no sign.
    for (const auto& c : cases) {
        char out[16];
        twelfths_label(c.tw, out);
        EXPECT_STREQ(out, c.label) << c.tw;
    }
    EXPECT_EQ(increment_twelfths(0), 2);
    EXPECT_EQ(increment_twelfths(1), 3);
    EXPECT_EQ(increment_twelfths(2), 4);
    EXPECT_EQ(increment_twelfths(3), 6);
    EXPECT_EQ(increment_twelfths(4), 12);
}

TEST(PrintProgramSteps, AddChangeRemove) {
    PrintProgram p{};
    // Step k gets k + 1 twelfths and the kinds alternate, so after a removal the first step shows
    // which one moved up.
    for (int k = 0; k < PROGRAM_STEPS; ++k) EXPECT_TRUE(add_step(p, k % 2 ? DODGE : BURN, k + 1, "n"));
    EXPECT_FALSE(add_step(p, BURN, 4, "tenth"));
    EXPECT_EQ(p.steps, 9);
    change_step(p, 0, -4);  // pulled to 1/12
    EXPECT_EQ(p.step[0].twelfths, 1);
    change_step(p, 8, 40);  // pulled to 3 stops
    EXPECT_EQ(p.step[8].twelfths, 36);
    // The later steps close the gap: the dodge of 2 twelfths that stood second is now first. An
    // index beyond the steps, as 99 below, changes nothing.
    remove_step(p, 0);
    EXPECT_EQ(p.steps, 8);
    EXPECT_EQ(p.step[0].kind, DODGE);
    EXPECT_EQ(p.step[0].twelfths, 2);
    remove_step(p, 99);
    EXPECT_EQ(p.steps, 8);
    PrintProgram q{};
    EXPECT_TRUE(add_step(q, BURN, 4, "a very long name"));
    EXPECT_STREQ(q.step[0].name, "a very l");
}

// ---- bytes ------------------------------------------------------------------

PrintProgram sample() {
    PrintProgram p{};
    add_step(p, BURN, 4, "sky");
    add_step(p, DODGE, 2, "face");
    p.step[1].grade = {"GRADE 2", 200};
    p.split = true;
    p.soft = {"FILTER 0", 320};
    p.hard = {"FILTER 5", 80};
    p.soft_twelfths = -6;
    p.hard_twelfths = 4;
    return p;
}

std::vector<unsigned char> bytes_of(const PrintProgram& p) {
    std::vector<unsigned char> b(PROGRAM_BYTES);
    // The vector is cut to the length encode_program returns. That is 0 when the program does not
    // fit, so a failure shows as an empty vector.
    b.resize(encode_program(p, b.data(), b.size()));
    return b;
}

TEST(PrintProgramBytes, LayoutIsLittleEndianAndExplicit) {
    PrintProgram p{};
    add_step(p, DODGE, 2, "face");
    p.step[0].grade = {"G2", 0x1234};
    // Offsets are stored with 36 added, so -36 to 36 fits an unsigned byte as 0 to 72 and no
    // offset appears as 36. Names follow a length byte and have no terminator. The speed 0x1234
    // goes low byte first.
    std::vector<unsigned char> want = {
        'T', 'V', 'P', 1,   0,   36,  0,   0,    0,  // soft: offset 0, speed 0, no name
        36,  0,   0,   0,                            // hard
        1,                                           // one step
        1,   2,   4,   'f', 'a', 'c', 'e', 0x34, 0x12, 2, 'G', '2'};
    EXPECT_EQ(bytes_of(p), want);
}

TEST(PrintProgramBytes, RoundTrip) {
    PrintProgram p = sample(), q{};
    std::vector<unsigned char> b = bytes_of(p);
    ASSERT_TRUE(decode_program(b.data(), b.size(), &q));
    EXPECT_EQ(q.steps, 2);
    EXPECT_STREQ(q.step[0].name, "sky");
    EXPECT_EQ(q.step[0].kind, BURN);
    EXPECT_EQ(q.step[0].twelfths, 4);
    EXPECT_STREQ(q.step[1].grade.name, "GRADE 2");
    EXPECT_EQ(q.step[1].grade.speed, 200);
    EXPECT_TRUE(q.split);
    EXPECT_STREQ(q.soft.name, "FILTER 0");
    EXPECT_EQ(q.hard.speed, 80);
    EXPECT_EQ(q.soft_twelfths, -6);
    EXPECT_EQ(q.hard_twelfths, 4);
    // Encoding the decoded program again also covers the fields not compared one by one above.
    EXPECT_EQ(bytes_of(q), b);
    // The largest program fits the room it is promised.
    PrintProgram full{};
    // Every field at its longest: 44 bytes up to the step count and 29 for each of nine steps, 305
    // in all. PROGRAM_BYTES must be at least that, and grow if a field does.
    for (int k = 0; k < PROGRAM_STEPS; ++k) {
        add_step(full, BURN, 36, "12345678");
        std::strcpy(full.step[k].grade.name, "123456789012345");
    }
    std::strcpy(full.soft.name, "123456789012345");
    std::strcpy(full.hard.name, "123456789012345");
    std::vector<unsigned char> fb = bytes_of(full);
    ASSERT_FALSE(fb.empty());
    EXPECT_LE(fb.size(), PROGRAM_BYTES);
    ASSERT_TRUE(decode_program(fb.data(), fb.size(), &q));
    EXPECT_EQ(q.steps, 9);
    unsigned char small[10];
    EXPECT_EQ(encode_program(full, small, sizeof small), 0U);
}

TEST(PrintProgramBytes, HostileInputIsRefusedAndLeavesNothing) {
    std::vector<unsigned char> b = bytes_of(sample());
    PrintProgram q = sample();
    for (std::size_t n = 0; n < b.size(); ++n) {
        // Filled again before each attempt, so that 0 steps afterwards proves the failed decode
        // cleared the program and did not merely leave an empty one.
        q = sample();
        EXPECT_FALSE(decode_program(b.data(), n, &q)) << "truncated to " << n;
        EXPECT_EQ(q.steps, 0);
    }
    auto refused = [&](std::vector<unsigned char> v, const char* why) {
        PrintProgram r = sample();
        EXPECT_FALSE(decode_program(v.data(), v.size(), &r)) << why;
        EXPECT_EQ(r.steps, 0) << why;
    };
    auto with = [&](std::size_t at, unsigned char value) {
        std::vector<unsigned char> v = b;
        v.at(at) = value;
        return v;
    };
    refused(with(0, 'X'), "magic");
    refused(with(3, 2), "version");
    refused(with(4, 7), "flags");
    refused(with(5, 200), "soft offset beyond 3 stops");
    // The soft speed takes bytes 6 and 7, low byte first, so 0x80 here sets the sign bit of the
    // 16-bit value.
    refused(with(7, 0x80), "negative speed");
    refused(with(8, 200), "soft name longer than its field");
    // Magic and version, flags, then soft and hard, each an offset, a two-byte speed, a length and
    // the eight letters of "FILTER 0" or "FILTER 5": 4 + 1 + 12 + 12 = 29. The assertion below
    // catches a sum that no longer matches the layout.
    std::size_t count_at = 4 + 1 + (1 + 2 + 1 + 8) + (1 + 2 + 1 + 8);
    ASSERT_EQ(b.at(count_at), 2);
    refused(with(count_at, 10), "ten steps");
    refused(with(count_at, 255), "a huge count");
    // The first step starts right after the count with its kind, twelfths, name length and name.
    // Kinds are 0 for a burn and 1 for a dodge, so 2 is the first value beyond them.
    refused(with(count_at + 1, 2), "a step of a third kind");
    refused(with(count_at + 2, 0), "a step of no stops");
    refused(with(count_at + 2, 37), "a step beyond 3 stops");
    refused(with(count_at + 3, 9), "a name longer than 8");
    refused(with(count_at + 4, '\n'), "a control character in a name");
    std::vector<unsigned char> longer = b;
    longer.push_back(0);
    refused(longer, "a byte after the program");
    refused({}, "nothing");
}

// ---- the print log's seam ----------------------------------------------------

TEST(PrintProgramKeep, TheSessionsProgramToTheLogsBytesAndBack) {
    // mod is shared by the whole process, so the setup is needed to drop a program that may be
    // left from earlier use.
    module_setup(grayexp::desc);
    EXPECT_EQ(program_log_bytes(), "") << "no program, nothing to keep";
    mod.program = sample();
    std::string kept = program_log_bytes();
    std::vector<unsigned char> b = bytes_of(sample());
    EXPECT_EQ(kept, std::string(b.begin(), b.end()));
    module_setup(grayexp::desc);  // a restart
    ASSERT_TRUE(program_from_log_bytes(kept));
    EXPECT_EQ(mod.program.steps, 2);
    EXPECT_STREQ(mod.program.step[1].name, "face");
    EXPECT_EQ(program_log_bytes(), kept);
    EXPECT_FALSE(program_from_log_bytes(kept.substr(0, kept.size() - 1)));
    EXPECT_EQ(mod.program.steps, 0) << "a broken program leaves none";
    EXPECT_FALSE(mod.program.split);
    // Filled again because the broken bytes have just emptied it: the empty text must clear the
    // program itself, and unlike the broken one it counts as success.
    mod.program = sample();
    EXPECT_TRUE(program_from_log_bytes(""));
    EXPECT_EQ(mod.program.steps, 0) << "a negative saved without one has none";
}

}  // namespace
