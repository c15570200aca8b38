// The headless back end: a scripted sequence of keys, mouse events and
// commands in; snapshots of the screen, printer bytes, bells and the program
// started next out. Used by tests and benchmarks only.
#pragma once
#include <string>
#include <vector>

namespace script {

struct Event {
    enum Kind {
        Key,      // a: PC key code
        Mouse,    // a: x, b: y in cells (absolute), c: buttons
        Snap,     // record a snapshot of the screen as it stands
        Printer,  // a: printer status byte from now on
        Wait,     // a: milliseconds that pass while the program waits
    } kind;
    int a = 0, b = 0, c = 0;
};

struct Options {
    bool monochrome = false;
    bool mouse = true;  // a mouse is present
    int year = 2026, month = 12, day = 22;
    int printer_status = 0x90;  // ready
    // How every print job ends: PrintKind of port/backend.h (3: a file),
    // the destination it names, and the reason of a failure (empty: none).
    int printer_kind = 3;
    std::string printer_where = "/work/TVL2.PRN";
    std::string printer_failure;
    std::string self_dir;      // "beside the running program"; empty = none
    std::string results_path;  // where the results go at the end
    // In-process runs (fuzzers): the end of the script, an exit and a program
    // start throw Stopped instead of ending the process; nothing is written.
    bool in_process = false;
    // TORVELA_DISPLAY for the run, put in the environment by setup; empty:
    // unset, so that a setting in the shell that runs the tests stays out.
    std::string display;
    // The lamp channels (enlarger, safelight): configured or not, the line
    // an unusable one gives, and the scripted time its output fails (-1 never).
    bool lamp[2] = {false, false};
    std::string lamp_why[2];
    long long lamp_fails_at = -1;
    int cols = 80, rows = 25;  // the terminal's size
    // TORVELA_HOME for the run; empty: as the test has set it, or else a
    // directory that does not exist, so that no user's suite directory (its
    // settings) takes part. TORVELA_COUNT_IN is unset as well.
    std::string suite;
};

// A lamp switching on the scripted clock: a planned off is recorded at its
// planned time.
struct LampEvent {
    int channel;
    bool on;
    long long at;
    bool operator==(const LampEvent&) const = default;
};

struct Stopped {
    int status;
    bool ran_out;
};

struct Snapshot {
    unsigned short cells[25 * 80];
    int cur_x, cur_y, cur_shape;
};

// Installs the script and options; the program's main then runs on it.
void setup(const Options& opt, std::vector<Event> events);

// What a run leaves behind (written to results_path by be_exit).
struct Results {
    std::vector<Snapshot> snaps;  // Snap events, then the final screen last
    std::string printer;          // bytes sent to the printer
    int bells = 0;
    std::string next_program;  // file name of the program exec'd, "" if none
    bool ran_out = false;      // the program waited for a key after the script ended
    int status = -1;           // exit status
    long frames = 0;           // frames presented
    long keys_read = 0;
    long events_used = 0;  // script events consumed

    std::vector<long long> bell_times;  // the scripted clock at each bell
    long long clock_ms = 0;             // and at the end
    std::string next_display;           // TORVELA_DISPLAY of the program exec'd ("-": unset)
    std::vector<LampEvent> lamp;        // every switching, in order
    long big_frames = 0;                // frames with the grown timer
    std::string big_picture;            // its digits picture in the last of them, rows joined by '\n'
};
bool read_results(const std::string& path, Results& out);

}  // namespace script
