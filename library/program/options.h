// The command line of every program: --help, --version and the program's own
// options, handled before the terminal is touched. Started without arguments
// (as the programs start each other), a program runs as usual.
#pragma once
#include <cstdio>
#include <span>

// One option of a program's own table. An option with an argument is given as
// "--name VALUE" or "--name=VALUE"; run gets VALUE (nullptr for an option
// without one), writes its output to out and err, and returns the exit status.
struct Option {
    const char* name;  // "--csv"
    const char* arg;   // "FILE", "[PREFIX]" when it may be left out, or nullptr
    const char* help;  // one line for --help
    int (*run)(const char* value, FILE* out, FILE* err);
};

struct ProgramInfo {
    const char* name;     // "grayexp"
    const char* summary;  // what the program is, one line
    std::span<const Option> options;
};

// No arguments: the program runs.
constexpr int RUN_PROGRAM = -1;

// Handles argv[1..]: RUN_PROGRAM when there are none; otherwise the exit
// status after the help, the version or an option's own output went to out
// (0, or 1 when out could not be written), or a bad command line was told on
// err with the usage (2).
int handle_options(int argc, const char* const* argv, const ProgramInfo& info, FILE* out, FILE* err);

// The version of the suite, as the build sets it.
const char* suite_version();

// The entry of a real program: its command line first, then program_main on
// the linked back end.
[[noreturn]] void run_program(int argc, char** argv, const ProgramInfo& info, int (*program_main)());
