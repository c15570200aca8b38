// A print program timed in turn: the base exposure (or the soft and the hard
// one) less the dodges, each dodge with its area held back, then each burn,
// every exposure named before it and started with Space.
#pragma once
#include "darkroom/print_program.h"

struct WINDOW;

// What gives one exposure. The timer's countdown today; an enlarger lamp
// takes the same place (expose switches it for the seconds).
struct Exposer {
    WINDOW* (*open)(const char* title, int** sha);
    void (*close)(WINDOW* wnd, int* sha);
    void (*text)(WINDOW* wnd, bool status, const char* line);
    void (*show)(WINDOW* wnd, double seconds);
    bool (*expose)(WINDOW* wnd, double seconds);  // true: it ran to its end
};

constexpr int MAX_EXPOSURES = 2 + PROGRAM_STEPS;
struct Exposure {
    char name[48];   // "Burn sky +1/3"
    double seconds;  // the time to give, dry-down taken off
};
// The exposures of program p for the form's time and speed, dry-down
// percent taken off each; their number, or -1 when the dodges take more than
// the base exposure or a graded step's time cannot be worked out.
int program_exposures(const PrintProgram& p, double form_time, int form_speed, int dry_down,
                      Exposure out[MAX_EXPOSURES]);

// T in the program window: a test strip of the soft (hard false) or the hard
// exposure around its time, as the strip window times one; the hard strip
// is given over the chosen soft time, which the whole sheet gets first.
void run_split_strip(const Exposer& ex, bool hard);

// F8 in the program window: the program in turn. False when it cannot run
// (the message has been shown).
bool run_program_sequence(const Exposer& ex);
