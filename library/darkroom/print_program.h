// A print program: the base exposure plus up to nine burn and dodge steps in
// stops, optionally two base exposures through a soft and a hard grade
// (split-grade), and the dry-down allowance. The program holds stops only;
// its seconds are worked out from the base time whenever they are needed, so
// a base time moved by the magnification, the paper or the filter pack moves
// every step with it.
#pragma once
#include <cstddef>

constexpr int PROGRAM_STEPS = 9;
constexpr int TWELFTHS = 12;  // stops are counted in twelfths: every increment is a whole number of them
constexpr int MAX_STEP_TWELFTHS = 36;  // 3 stops
constexpr int STEP_NAME = 9;           // "sky": 8 characters and the end
constexpr int GRADE_NAME = 16;         // "GRADE 2": 15 characters and the end
constexpr int MAX_DRY_DOWN = 25;       // per cent

enum StepKind : unsigned char { BURN = 0, DODGE = 1 };

// A grade of the paper an exposure goes through; speed 0: the form's own.
struct ProgramGrade {
    char name[GRADE_NAME];
    short speed;
};

struct ProgramStep {
    StepKind kind;
    int twelfths;  // 1..36: the step's size in stops, twelfths of a stop
    char name[STEP_NAME];
    ProgramGrade grade;
};

struct PrintProgram {
    int steps;  // 0..9 in use
    ProgramStep step[PROGRAM_STEPS];
    bool split;  // two base exposures instead of one
    // Split-grade: each exposure's grade and its time as twelfths of a stop
    // from the form's time (-36..36), as a strip of the form's time offers it.
    ProgramGrade soft, hard;
    int soft_twelfths, hard_twelfths;
};

// A time as shown: rounded half up to hundredths on its decimal value (a
// double just below .xx5 from binary arithmetic still rounds up).
double shown_time(double t);
// Seconds added by burning twelfths/12 stops: t x (2^s - 1), and held back by
// dodging: t x (1 - 2^-s); shown times.
double program_burn(double t, int twelfths);
double program_dodge(double t, int twelfths);
// The time to give for a judged time with the print's dry-down of percent
// (0..25): the print darkens as it dries, so it gets that share less,
// t x (1 - percent/100). Out-of-range percentages count as 0.
double dried_time(double t, int percent);
// A dry-down percentage from a setting: 0..25 in whole numbers, blanks around
// it allowed, an optional "%" after it; -1 when it is none of these.
int parse_dry_down(const char* text);

// The base time of an exposure through grade g, from the form's time at the
// form's speed, moved along the speed scale as the form's time moves with a
// change of grade. False when the time cannot follow (off the scales).
bool graded_base(double form_time, int form_speed, const ProgramGrade& g, double* out);
// A step's seconds for the form's time and speed; false when its grade's
// time cannot be worked out (the window shows no seconds then).
bool step_seconds(const ProgramStep& s, double form_time, int form_speed, double* out);
// Split-grade: the soft or hard exposure's seconds, base x 2^(twelfths/12).
double split_seconds(double form_time, int twelfths);

// A step's stops as text, "+1/3", "-1/6", "+1 1/2", "+5/12"; out holds 16.
void twelfths_label(int signed_twelfths, char out[16]);
// Twelfths of one increment of the strip (index of stop_increments).
int increment_twelfths(int inc);

// Adds a step at the end; false when there are nine already or the step is
// out of range (its stops are pulled into 1/12..3 otherwise).
bool add_step(PrintProgram& p, StepKind kind, int twelfths, const char* name);
void remove_step(PrintProgram& p, int index);
// Changes step index by delta twelfths; a step kept within 1/12..3 stops.
void change_step(PrintProgram& p, int index, int delta);

// The serialised program, for keeping it with the negative: little-endian
// bytes, "TVP" and a version byte first. encode returns the bytes written
// (at most PROGRAM_BYTES); decode is false for anything that is not a whole,
// valid program and then leaves *p empty.
constexpr std::size_t PROGRAM_BYTES =
    4 + 1 + 2 * (1 + 2 + 1 + GRADE_NAME) + 1 + PROGRAM_STEPS * (1 + 1 + 2 + 1 + STEP_NAME + 1 + GRADE_NAME);
std::size_t encode_program(const PrintProgram& p, unsigned char* out, std::size_t size);
bool decode_program(const unsigned char* in, std::size_t size, PrintProgram* p);
