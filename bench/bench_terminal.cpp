// Terminal benchmarks of the real programs in an 80x25 pseudo-terminal. Each
// figure is a ratio against an anchor measured side by side in the same run,
// given as the median with the minimum and maximum over repeated runs:
// - bytes per screen change, against the least bytes the change needs and
//   against ncurses given the same frames and cursor;
// - start-up to the first frame of each program, and the round trip
//   tvl2 -> grayexp -> tvl2, against a C++ program linked as the programs
//   are that sets raw mode and writes the same first frame (one such floor
//   per start-up), and against three floors that start one another on the
//   same keys; the target is 1.5x the floor;
// - peak resident memory, against that floor, with its spread over the runs
//   (min / median / max and the standard deviation); and CPU while idle.
// The tables come out in Markdown, as the README shows them.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "codec_render.h"
#include "grayexp/grayexp.h"
#include "least_bytes.h"
#include "ncurses_bytes.h"
#include "negaexp/negaexp.h"
#include "pty.h"
#include "slidexp/slidexp.h"
#include "support/harness.h"
#include "tvl2.h"

namespace {

const std::string bin = TORVELA_BIN_DIR;
constexpr int BYTE_RUNS = 3, START_RUNS = 41, MEMORY_RUNS = 11;
constexpr double START_TARGET = 1.5;  // start-up and round trip, times the floor

struct Key {
    int code;           // for the headless run
    const char* bytes;  // what a terminal sends
};
const Key kDown{DOWN, "\x1b[B"}, kUp{UP, "\x1b[A"}, kEnter{ENTER, "\r"}, kF1{F1, "\x1bOP"}, kF2{F2, "\x1bOQ"},
    kPgDn{PGDN, "\x1b[6~"}, kPgUp{PGUP, "\x1b[5~"}, kOne{'1', "1"}, kNine{'9', "9"}, kA{'A', "A"};

void prepare(const harness::TempDir& dir) {
    for (const char* f : {"tvl2.txt", "tvl2.hlp", "grayexp.hlp", "slidexp.hlp", "negaexp.hlp", "bwerr.hlp"})
        dir.copy_data(f);
}

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// The sample standard deviation, relative to the mean.
double relative_sd(const std::vector<double>& v) {
    double mean = 0, sq = 0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    for (double x : v) sq += (x - mean) * (x - mean);
    return v.size() > 1 ? std::sqrt(sq / static_cast<double>(v.size() - 1)) / mean : 0;
}

// Against a target ratio: "met", or by how much the median misses it.
std::string verdict(const std::vector<double>& ratios, double target) {
    double median = stats(ratios).median;
    if (median <= target) return "met";
    char buf[64];
    std::snprintf(buf, sizeof buf, "missed by %.0f%%", (median / target - 1) * 100);
    return buf;
}

// "0.98 / 1.02 / 1.10": min, median and max over the runs.
std::string ratio(const std::vector<double>& v) {
    Stats s = stats(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f / %.2f / %.2f", s.min, s.median, s.max);
    return buf;
}

Frame frame_of(const script::Snapshot& s) { return Frame{s.cells, s.cur_x, s.cur_y, s.cur_shape}; }

bool cursor_shown(const script::Snapshot& s) {
    return s.cur_y >= 0 && s.cur_y < 25 && s.cur_x >= 0 && s.cur_x < 80 && !((s.cur_shape >> 8) & 0x20);
}

// ---- bytes per screen change

struct Action {
    const char* name;
    int (*program)();
    const char* binary;
    std::vector<Key> before;
    Key key;
};

int changed_cells(const script::Snapshot& a, const script::Snapshot& b) {
    int n = 0;
    for (int k = 0; k < 2000; ++k) n += a.cells[k] != b.cells[k];
    return n;
}

// The bytes the real program sends for the last key, in a pseudo-terminal.
long long terminal_bytes(const Action& a, long long* first_frame) {
    harness::TempDir dir;
    prepare(dir);
    Pty p;
    pty_start(p, bin + "/" + a.binary, dir.path);
    long long first = pty_settle(p);
    if (first_frame) *first_frame = first;
    for (const auto& k : a.before) {
        pty_send(p, k.bytes);
        pty_settle(p, 60);
    }
    pty_send(p, a.key.bytes);
    long long bytes = pty_settle(p);
    kill(p.pid, SIGTERM);
    pty_wait(p);
    return bytes;
}

void bytes_per_change() {
    std::vector<Key> to_editor = {kDown, kDown, kDown, kEnter};
    std::vector<Key> editor_bottom = to_editor;
    for (int n = 0; n < 16; ++n) editor_bottom.push_back(kDown);
    std::vector<Key> paged_down = to_editor;
    paged_down.insert(paged_down.end(), {kPgDn, kPgDn});
    std::vector<Action> actions = {
        {"marker move on the main screen", grayexp::main, "grayexp", {}, kDown},
        {"open a dialog", grayexp::main, "grayexp", {kDown}, kEnter},
        {"one keystroke in an entry field", grayexp::main, "grayexp", {kDown, kEnter}, kOne},
        {"close a dialog", grayexp::main, "grayexp", {kDown, kEnter}, kF2},
        {"error window over a dialog",
         grayexp::main,
         "grayexp",
         {kDown, kEnter, kNine, kNine, kNine},
         kEnter},
        {"open a help window", grayexp::main, "grayexp", {}, kF1},
        {"slide module: filter pack dialog",
         slidexp::main,
         "slidexp",
         {kDown, kDown, kDown, kDown, kDown},
         kEnter},
        {"negative module: filter pack dialog",
         negaexp::main,
         "negaexp",
         {kDown, kDown, kDown, kDown, kDown},
         kEnter},
        {"launcher: menu marker move", tvl2::main, "tvl2", {}, kDown},
        {"launcher: open the editor", tvl2::main, "tvl2", {kDown, kDown, kDown}, kEnter},
        {"editor: one character typed", tvl2::main, "tvl2", to_editor, kA},
        {"editor: one line scrolled", tvl2::main, "tvl2", editor_bottom, kDown},
        {"editor: page down", tvl2::main, "tvl2", to_editor, kPgDn},
        {"editor: page up", tvl2::main, "tvl2", paged_down, kPgUp},
        {"editor: cursor up", tvl2::main, "tvl2", editor_bottom, kUp},
    };
    const TermCaps caps = term_caps("xterm-256color", nullptr, nullptr);
    std::printf(
        "| screen change | cells changed | bytes | least bytes | bytes / least | ncurses | bytes / ncurses "
        "|\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    long long full = 0;
    for (const auto& a : actions) {
        // Headless: every frame on the way, to know the terminal's state before the change.
        harness::TempDir dir;
        prepare(dir);
        harness::Script s;
        s.snap();
        for (const auto& k : a.before) s.key(k.code).snap();
        s.key(a.key.code).snap();
        auto run = harness::run(a.program, s, dir.path);
        const auto& snaps = run.r.snaps;
        std::size_t last = a.before.size() + 1;
        if (snaps.size() <= last) {
            std::printf("| %s | (the headless run ended early) |\n", a.name);
            continue;
        }
        TermState st;
        render_full(frame_of(snaps[0]), caps, st);
        for (std::size_t k = 1; k < last; ++k) {
            Frame prev = frame_of(snaps[k - 1]);
            render_frame(&prev, frame_of(snaps[k]), caps, st);
        }
        const auto &before = snaps[last - 1], &after = snaps[last];
        Frame old_frame = frame_of(before);
        long least = least_bytes(old_frame, frame_of(after), caps, st);
        long replayed = static_cast<long>(render_frame(&old_frame, frame_of(after), caps, st).size());
        long curses = ncurses_bytes({before.cells, before.cur_x, before.cur_y, cursor_shown(before)},
                                    {after.cells, after.cur_x, after.cur_y, cursor_shown(after)});

        std::vector<double> to_least, to_curses;
        long long bytes = 0;
        for (int r = 0; r < BYTE_RUNS; ++r) {
            bytes = terminal_bytes(a, full ? nullptr : &full);
            to_least.push_back(least ? double(bytes) / least : 0.0);
            to_curses.push_back(curses ? double(bytes) / curses : 0.0);
        }
        std::printf("| %s | %d | %lld | %ld | %s | %ld | %s |\n", a.name, changed_cells(before, after), bytes,
                    least, ratio(to_least).c_str(), curses, ratio(to_curses).c_str());
        // The terminal's state above comes from replaying the frames: it holds only if the replay
        // sends what the program sent.
        if (replayed != bytes)
            std::printf("|   (the program sent %lld bytes, the replay of its frames %ld) | | | | | | |\n",
                        bytes, replayed);
    }
    std::printf("| full first frame (reference) | 2000 | %lld | | | | |\n\n", full);
    ncurses_done();
}

// ---- idle CPU

// CPU ticks over seconds of the program in its current state, output drained.
long ticks_over(Pty& p, int seconds) {
    long t0 = pty_cpu_ticks(p);
    double end = now_seconds() + seconds;
    while (now_seconds() < end) pty_settle(p, 200, 1000);
    return pty_cpu_ticks(p) - t0;
}

// Idle at a key prompt, with the timer window open but stopped, and with it
// counting: only the last may use the CPU (ten wake-ups a second).
void idle_cpu() {
    harness::TempDir dir;
    prepare(dir);
    Pty p;
    pty_start(p, bin + "/grayexp", dir.path);
    pty_settle(p);
    long long b0 = p.bytes;
    long prompt = ticks_over(p, 10);
    long long prompt_bytes = p.bytes - b0;
    pty_send(p, "\x1b[B\r");  // Down Enter: the exposure time, 20.00 s
    pty_settle(p);
    pty_send(p, "02000\r");
    pty_settle(p);
    pty_send(p, "\x1b[19~");  // F8: the timer window
    pty_settle(p);
    b0 = p.bytes;
    long stopped = ticks_over(p, 10);
    long long stopped_bytes = p.bytes - b0;
    pty_send(p, " ");
    b0 = p.bytes;
    long running = ticks_over(p, 10);
    long long running_bytes = p.bytes - b0;
    kill(p.pid, SIGTERM);
    pty_wait(p);
    std::printf("| grayexp for 10 s | CPU ticks (user + system) | output bytes |\n|---|---|---|\n");
    std::printf("| idle at a key prompt | %ld | %lld |\n", prompt, prompt_bytes);
    std::printf("| timer window open, stopped | %ld | %lld |\n", stopped, stopped_bytes);
    std::printf("| timer counting (20.00 s) | %ld | %lld |\n\n", running, running_bytes);
}

// ---- start-up

// What a program sends for its first frame, set-up included: the floor sends the same.
std::string first_output(const std::string& binary, const harness::TempDir& dir) {
    Pty p;
    pty_start(p, bin + "/" + binary, dir.path);
    pty_settle(p, 100);
    std::string out = p.tail;
    kill(p.pid, SIGTERM);
    pty_wait(p);
    std::ofstream(dir.file(binary + ".frame"), std::ios::binary) << out;
    return dir.file(binary + ".frame");
}

// From the exec to the last byte of the first frame.
double floor_start(const std::string& frame_file, const harness::TempDir& dir, long* peak_kib = nullptr) {
    Pty f;
    pty_start(f, bin + "/bench_floor", dir.path, {frame_file});
    pty_settle(f, 100);
    double t = f.last_output - f.exec_at;
    if (peak_kib) *peak_kib = pty_peak_kib(f);
    pty_send(f, "x");
    pty_wait(f);
    return t;
}

double program_start(const std::string& binary, const harness::TempDir& dir) {
    Pty p;
    pty_start(p, bin + "/" + binary, dir.path);
    pty_settle(p, 100);
    double t = p.last_output - p.exec_at;
    kill(p.pid, SIGTERM);
    pty_wait(p);
    return t;
}

// Key sent to the last byte of the next frame.
double key_to_frame(Pty& p, const Key& k) {
    double t0 = now_seconds();
    pty_send(p, k.bytes);
    pty_settle(p, 100);
    return p.last_output - t0;
}

// The floor through the same frames, each started by the one before on a key,
// as the round trip is: the start-up to the first frame, then each key to the
// next frame.
double floor_chain(const std::vector<std::string>& frames, const harness::TempDir& dir) {
    Pty f;
    pty_start(f, bin + "/bench_floor", dir.path, frames);
    pty_settle(f, 100);
    double t = f.last_output - f.exec_at;
    for (std::size_t k = 1; k < frames.size(); ++k) t += key_to_frame(f, kEnter);
    pty_send(f, "x");
    pty_wait(f);
    return t;
}

void startup_and_round_trip() {
    harness::TempDir dir;
    prepare(dir);
    std::string tvl2_frame = first_output("tvl2", dir), grayexp_frame = first_output("grayexp", dir),
                slidexp_frame = first_output("slidexp", dir), negaexp_frame = first_output("negaexp", dir);
    struct Row {
        const char* name;
        std::vector<double> ours{}, floors{}, ratios{};
    };
    Row tvl2{"tvl2"}, gray{"grayexp"}, slide{"slidexp"}, nega{"negaexp"},
        trip{"tvl2 → grayexp → tvl2 (three start-ups)"},
        chain{"the same, against three floors each started by the one before"};
    auto add = [](Row& r, double ours, double floor) {
        r.ours.push_back(ours);
        r.floors.push_back(floor);
        r.ratios.push_back(ours / floor);
    };
    for (int n = 0; n < START_RUNS; ++n) {
        double f_tvl2 = floor_start(tvl2_frame, dir);
        Pty p;
        pty_start(p, bin + "/tvl2", dir.path);
        pty_settle(p, 100);
        double s_tvl2 = p.last_output - p.exec_at;
        double to_gray = key_to_frame(p, kEnter);  // black-and-white module
        double back = key_to_frame(p, kF2);        // the launcher again
        pty_send(p, kF2.bytes);
        pty_wait(p);
        double f_gray = floor_start(grayexp_frame, dir);
        double f_tvl2_again = floor_start(tvl2_frame, dir);
        add(tvl2, s_tvl2, f_tvl2);
        add(trip, s_tvl2 + to_gray + back, f_tvl2 + f_gray + f_tvl2_again);
        add(chain, s_tvl2 + to_gray + back, floor_chain({tvl2_frame, grayexp_frame, tvl2_frame}, dir));
        add(gray, program_start("grayexp", dir), f_gray);
        add(slide, program_start("slidexp", dir), floor_start(slidexp_frame, dir));
        add(nega, program_start("negaexp", dir), floor_start(negaexp_frame, dir));
    }
    std::printf(
        "| start-up to the first frame | ms | C++ floor, ms | ratio | target %.1fx |\n"
        "|---|---|---|---|---|\n",
        START_TARGET);
    for (const Row* r : {&tvl2, &gray, &slide, &nega, &trip, &chain})
        std::printf("| %s | %.2f | %.2f | %s | %s |\n", r->name, stats(r->ours).median * 1000,
                    stats(r->floors).median * 1000, ratio(r->ratios).c_str(),
                    verdict(r->ratios, START_TARGET).c_str());
    std::printf("\n");
}

// ---- memory

void peak_memory() {
    struct Session {
        const char* binary;
        std::vector<Key> keys;
    };
    std::vector<Session> sessions = {
        {"tvl2", {kDown, kDown, kDown, kEnter, kDown, kF2, kF2}},
        {"grayexp", {kEnter, kOne, kEnter, kDown, kEnter, kOne, kOne, kOne, kEnter, kF2}},
        {"slidexp", {kDown, kEnter, kOne, kOne, kOne, kEnter, kF2}},
        {"negaexp", {kDown, kEnter, kOne, kOne, kOne, kEnter, kF2}},
    };
    harness::TempDir frames;
    prepare(frames);
    std::printf(
        "| peak resident memory | MB | C++ floor, MB | ratio | ratio's sd |\n|---|---|---|---|---|\n");
    for (const auto& s : sessions) {
        std::string frame = first_output(s.binary, frames);
        std::vector<double> ours, floors, ratios;
        for (int n = 0; n < MEMORY_RUNS; ++n) {
            harness::TempDir dir;
            prepare(dir);
            Pty p;
            pty_start(p, bin + "/" + s.binary, dir.path);
            pty_settle(p);
            // Read before each key: the last one (F2) leaves the program.
            long kib = 0, floor_kib = 0;
            for (const auto& k : s.keys) {
                kib = std::max(kib, pty_peak_kib(p));
                pty_send(p, k.bytes);
                pty_settle(p, 60);
            }
            kill(p.pid, SIGTERM);
            pty_wait(p);
            floor_start(frame, dir, &floor_kib);
            ours.push_back(kib / 1024.0);
            floors.push_back(floor_kib / 1024.0);
            ratios.push_back(double(kib) / floor_kib);
        }
        std::printf("| %s | %.2f | %.2f | %s | %.1f%% |\n", s.binary, stats(ours).median,
                    stats(floors).median, ratio(ratios).c_str(), relative_sd(ratios) * 100);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "bytes") bytes_per_change();
    if (only.empty() || only == "startup") startup_and_round_trip();
    if (only.empty() || only == "memory") peak_memory();
    if (only.empty() || only == "idle") idle_cpu();
}
