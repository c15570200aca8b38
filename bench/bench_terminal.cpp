// Terminal benchmarks of the real programs in an 80x25 pseudo-terminal:
// bytes sent per screen change (against the cells that change and against
// ncurses for the same frames), CPU while idle, start-up and the
// TVL2 -> GRAYEXP -> TVL2 round trip against a minimal full-screen program,
// and peak resident memory.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "harness.h"
#include "ncurses_bytes.h"
#include "pty.h"
#include "tvl2.h"

namespace {

const std::string bin = TORVELA_BIN_DIR;

struct Key {
    int code;           // for the headless run
    const char* bytes;  // what a terminal sends
};
const Key kDown{DOWN, "\x1b[B"}, kEnter{ENTER, "\r"}, kF2{F2, "\x1bOQ"}, kOne{'1', "1"};

void prepare(const harness::TempDir& dir) {
    for (const char* f : {"tvl2.txt", "tvl2.hlp", "grayexp.hlp", "slidexp.hlp", "bwerr.hlp"})
        dir.copy_data(f);
}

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

void bytes_per_change() {
    std::vector<Action> actions = {
        {"marker move (main screen)", grayexp::main, "grayexp", {}, kDown},
        {"open a dialog", grayexp::main, "grayexp", {kDown}, kEnter},
        {"keystroke in an entry field", grayexp::main, "grayexp", {kDown, kEnter}, kOne},
        {"close a dialog", grayexp::main, "grayexp", {kDown, kEnter}, kF2},
        {"editor: one line scrolled",
         tvl2::main,
         "tvl2",
         {kDown, kDown, kDown, kEnter, kDown, kDown, kDown, kDown, kDown, kDown,
          kDown, kDown, kDown, kDown,  kDown, kDown, kDown, kDown, kDown, kDown},
         kDown},
    };
    std::printf("%-30s %8s %8s %8s %8s\n", "screen change", "cells", "bytes", "bytes/c", "ncurses");
    long full = 0;
    for (const auto& a : actions) {
        harness::TempDir dir;
        prepare(dir);
        harness::Script s;
        for (const auto& k : a.before) s.key(k.code);
        s.snap().key(a.key.code).snap();
        auto run = harness::run(a.program, s, dir.path);
        int cells = changed_cells(run.r.snaps.at(0), run.r.snaps.at(1));
        long curses = ncurses_bytes(run.r.snaps.at(0).cells, run.r.snaps.at(1).cells);

        Pty p;
        harness::TempDir pdir;
        prepare(pdir);
        pty_start(p, bin + "/" + a.binary, pdir.path);
        long long first = pty_settle(p);
        if (!full) full = static_cast<long>(first);
        for (const auto& k : a.before) {
            pty_send(p, k.bytes);
            pty_settle(p, 60);
        }
        pty_send(p, a.key.bytes);
        long long bytes = pty_settle(p);
        kill(p.pid, SIGTERM);
        pty_wait(p);
        std::printf("%-30s %8d %8lld %8.2f %8ld\n", a.name, cells, bytes, cells ? double(bytes) / cells : 0.0,
                    curses);
    }
    std::printf("%-30s %8d %8ld\n", "full first frame (reference)", 2000, full);
    ncurses_done();
}

void idle_cpu() {
    harness::TempDir dir;
    prepare(dir);
    Pty p;
    pty_start(p, bin + "/grayexp", dir.path);
    pty_settle(p);
    long t0 = pty_cpu_ticks(p);
    sleep(10);
    long t1 = pty_cpu_ticks(p);
    kill(p.pid, SIGTERM);
    pty_wait(p);
    std::printf("idle at a key prompt for 10 s: %ld CPU ticks (user + system)\n", t1 - t0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void startup_and_round_trip() {
    std::vector<double> floor_t, start_t, trip_t;
    for (int n = 0; n < 15; ++n) {
        harness::TempDir dir;
        prepare(dir);
        Pty f;
        pty_start(f, bin + "/bench_floor", dir.path);
        pty_settle(f, 100);
        floor_t.push_back(f.last_output - f.started);
        pty_send(f, "x");
        pty_wait(f);

        Pty p;
        pty_start(p, bin + "/tvl2", dir.path);
        pty_settle(p, 100);
        start_t.push_back(p.last_output - p.started);
        double t0 = now_seconds();
        pty_send(p, kEnter.bytes);  // black-and-white module
        pty_settle(p, 100);
        double t1 = p.last_output;
        double t2 = now_seconds();
        pty_send(p, kF2.bytes);  // back to the launcher
        pty_settle(p, 100);
        trip_t.push_back((t1 - t0) + (p.last_output - t2));
        pty_send(p, kF2.bytes);
        pty_wait(p);
    }
    double fl = median(floor_t), st = median(start_t), tr = median(trip_t);
    std::printf("floor (set up, one frame): %.2f ms\n", fl * 1000);
    std::printf("tvl2 start-up to first frame: %.2f ms (%.2fx the floor)\n", st * 1000, st / fl);
    std::printf("tvl2 -> grayexp -> tvl2 round trip: %.2f ms (%.2fx the floor)\n", tr * 1000, tr / fl);
}

void peak_memory() {
    struct Session {
        const char* binary;
        std::vector<Key> keys;
    };
    std::vector<Session> sessions = {
        {"tvl2", {kDown, kDown, kDown, kEnter, kDown, kF2, kF2}},
        {"grayexp", {kEnter, kOne, kEnter, kDown, kEnter, kOne, kOne, kOne, kEnter, kF2}},
        {"slidexp", {kDown, kEnter, kOne, kOne, kOne, kEnter, kF2}},
    };
    for (const auto& s : sessions) {
        harness::TempDir dir;
        prepare(dir);
        Pty p;
        pty_start(p, bin + "/" + s.binary, dir.path);
        pty_settle(p);
        for (const auto& k : s.keys) {
            pty_send(p, k.bytes);
            pty_settle(p, 60);
        }
        long kib = 0;
        kill(p.pid, SIGTERM);
        pty_wait(p, &kib);
        std::printf("peak resident memory of %s: %.2f MB\n", s.binary, kib / 1024.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "bytes") bytes_per_change();
    if (only.empty() || only == "idle") idle_cpu();
    if (only.empty() || only == "startup") startup_and_round_trip();
    if (only.empty() || only == "memory") peak_memory();
}
