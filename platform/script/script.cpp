// The headless back end. Input comes from the installed script, one event per
// wait; everything the program shows or sends is collected and written to the
// results file when the program ends. Its clock starts at 0 and moves only by
// the script's Wait events: time that passes while the program waits.
#include "script.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "port/backend.h"

namespace script {
namespace {

Options opt;
std::vector<Event> events;
std::size_t next_event = 0;
std::deque<int> keys;
int mouse_x = 0, mouse_y = 0, mouse_buttons = 0;
int printer_status_byte = 0x90;
std::size_t job_bytes = 0;  // printed since the last be_printer_done
long long clock_now = 0;
long long waited = 0;  // of the Wait event at next_event, the part already passed
Frame last{nullptr, 0, 0, 0};
Results res;
// The lamp channels: on, the planned off (-1 none), failed.
struct Lamp {
    bool on = false, failed = false;
    long long off_at = -1;
};
Lamp lamps[2];

void lamp_event(int ch, bool on, long long at) { res.lamp.push_back(LampEvent{ch, on, at}); }

// A planned off whose time has come is recorded at that time.
void settle_lamps() {
    for (int ch = 0; ch < 2; ++ch) {
        Lamp& l = lamps[ch];
        if (l.on && l.off_at >= 0 && clock_now >= l.off_at) {
            lamp_event(ch, false, l.off_at);
            l.on = false;
            l.off_at = -1;
        }
        if (!l.failed && opt.lamp[ch] && opt.lamp_fails_at >= 0 && clock_now >= opt.lamp_fails_at) {
            l.failed = true;
            if (l.on) lamp_event(ch, false, opt.lamp_fails_at);
            l.on = false;
            l.off_at = -1;
        }
    }
}

Snapshot snapshot() {
    Snapshot s{};
    if (last.cells) std::memcpy(s.cells, last.cells, sizeof s.cells);
    s.cur_x = last.cur_x;
    s.cur_y = last.cur_y;
    s.cur_shape = last.cur_shape;
    return s;
}

// Write failures need no check here: a results file cut short fails
// read_results, and the test that ran the program fails with it.
template <class T>
void put(std::FILE* f, const T& v) {
    (void)std::fwrite(&v, sizeof v, 1, f);
}

void put_string(std::FILE* f, const std::string& s) {
    put(f, s.size());
    (void)std::fwrite(s.data(), 1, s.size(), f);
}

[[noreturn]] void finish(int status) {
    if (opt.in_process) throw Stopped{status, res.ran_out};
    // Every exit leaves the lamp off.
    settle_lamps();
    for (int ch = 0; ch < 2; ++ch)
        if (lamps[ch].on) lamp_event(ch, false, clock_now);
    (void)std::fflush(nullptr);  // the program's own output, before _exit skips it
    res.snaps.push_back(snapshot());
    res.status = status;
    res.events_used = static_cast<long>(next_event);
    res.clock_ms = clock_now;
    if (std::FILE* f = std::fopen(opt.results_path.c_str(), "wb")) {
        put(f, res.snaps.size());
        for (const auto& s : res.snaps) put(f, s);
        put_string(f, res.printer);
        put(f, res.bells);
        put(f, res.bell_times.size());
        for (long long t : res.bell_times) put(f, t);
        put_string(f, res.next_program);
        put_string(f, res.next_display);
        put(f, res.ran_out);
        put(f, res.status);
        put(f, res.frames);
        put(f, res.keys_read);
        put(f, res.events_used);
        put(f, clock_now);
        put(f, res.lamp.size());
        for (const LampEvent& e : res.lamp) put(f, e);
        put(f, res.big_frames);
        put_string(f, res.big_picture);
        (void)std::fclose(f);  // as with put: a lost tail fails read_results
    }
    _exit(status);
}

template <class T>
bool get(std::FILE* f, T& v) {
    return std::fread(&v, sizeof v, 1, f) == 1;
}

bool get_string(std::FILE* f, std::string& s) {
    std::size_t n;
    if (!get(f, n) || n > (1u << 30)) return false;
    s.resize(n);
    return std::fread(s.data(), 1, n, f) == n;
}

}  // namespace

void setup(const Options& o, std::vector<Event> ev) {
    opt = o;
    events = std::move(ev);
    next_event = 0;
    keys.clear();
    mouse_x = mouse_y = mouse_buttons = 0;
    printer_status_byte = o.printer_status;
    job_bytes = 0;
    clock_now = 0;
    waited = 0;
    res = Results{};
    lamps[0] = lamps[1] = Lamp{};
    if (!o.suite.empty())
        (void)setenv("TORVELA_HOME", o.suite.c_str(), 1);
    else if (!std::getenv("TORVELA_HOME"))
        (void)setenv("TORVELA_HOME", "/nonexistent/torvela-tests", 1);
    (void)unsetenv("TORVELA_COUNT_IN");
    if (o.display.empty())
        (void)unsetenv("TORVELA_DISPLAY");
    else
        (void)setenv("TORVELA_DISPLAY", o.display.c_str(), 1);
}

bool read_results(const std::string& path, Results& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out = Results{};
    std::size_t n = 0;
    bool ok = get(f, n) && n < 100000;
    if (ok) {
        out.snaps.resize(n);
        for (auto& s : out.snaps) ok = ok && get(f, s);
    }
    ok = ok && get_string(f, out.printer) && get(f, out.bells) && get(f, n) && n < 1000000;
    if (ok) {
        out.bell_times.resize(n);
        for (auto& t : out.bell_times) ok = ok && get(f, t);
    }
    ok = ok && get_string(f, out.next_program) && get_string(f, out.next_display) && get(f, out.ran_out) &&
         get(f, out.status) && get(f, out.frames) && get(f, out.keys_read) && get(f, out.events_used) &&
         get(f, out.clock_ms) && get(f, n) && n < 1000000;
    if (ok) {
        out.lamp.resize(n);
        for (auto& e : out.lamp) ok = ok && get(f, e);
    }
    ok = ok && get(f, out.big_frames) && get_string(f, out.big_picture);
    (void)std::fclose(f);  // read only
    return ok;
}

}  // namespace script

using namespace script;

bool be_init() { return true; }

void be_size(int* cols, int* rows) {
    *cols = opt.cols;
    *rows = opt.rows;
}

void be_present(const Frame& f) {
    last = f;
    ++res.frames;
    if (f.big) {
        ++res.big_frames;
        res.big_picture.clear();
        for (const auto& row : f.big->picture) res.big_picture += std::string(row) + "\n";
    }
}

bool be_key_waiting() { return !keys.empty(); }

int be_read_key() {
    if (keys.empty()) return 0;
    int k = keys.front();
    keys.pop_front();
    ++res.keys_read;
    return k;
}

namespace script {
namespace {

// Runs the script on to the next input (true) or, with a budget (ms >= 0),
// until that much time or the current Wait event has passed (false), the
// sooner of the two: the program then sees the new time before the events
// after the Wait. Without a budget a Wait passes whole. Commands between
// inputs take effect on the way.
bool run_script(long long ms) {
    while (next_event < events.size()) {
        const Event& e = events[next_event];
        if (e.kind == Event::Wait) {
            long long left = std::max(0, e.a) - waited;
            long long pass = ms < 0 ? left : std::min(left, ms);
            clock_now += pass;
            waited += pass;
            if (waited >= e.a) {
                ++next_event;
                waited = 0;
            }
            if (ms < 0) continue;
            return false;
        }
        ++next_event;
        switch (e.kind) {
        case Event::Key: keys.push_back(e.a); return true;
        case Event::Mouse:
            mouse_x = e.a * 8;
            mouse_y = e.b * 8;
            mouse_buttons = e.c;
            return true;
        case Event::Snap: res.snaps.push_back(snapshot()); break;
        case Event::Printer: printer_status_byte = e.a; break;
        case Event::Wait: break;
        }
    }
    res.ran_out = true;
    finish(125);
}

}  // namespace
}  // namespace script

void be_wait() { (void)run_script(-1); }

long long be_clock_ms() { return clock_now; }

// Scripted keys come decoded: there is no Esc to wait for.
void be_esc_at_once(bool /*on*/) {}

bool be_wait_ms(int ms) { return run_script(ms > 0 ? ms : 0); }

bool be_mouse_reset() { return opt.mouse; }

void be_mouse_state(int* buttons, int* x, int* y) {
    *buttons = mouse_buttons;
    *x = mouse_x;
    *y = mouse_y;
}

bool be_monochrome() { return opt.monochrome; }

void be_bell() {
    ++res.bells;
    res.bell_times.push_back(clock_now);
}

// The scripted ticks are bells, three at the end, as the bell plays them.
void be_tick(int kind) {
    if (kind == TICK_READY) return;
    for (int k = kind == TICK_END ? 3 : 1; k > 0; --k) be_bell();
}

int be_printer_status() { return printer_status_byte; }

void be_printer_write(const void* bytes, std::size_t n) {
    res.printer.append(static_cast<const char*>(bytes), n);
    job_bytes += n;
}

PrintOutcome be_printer_done() {
    PrintOutcome out;
    if (job_bytes == 0) return out;
    job_bytes = 0;
    out.kind = static_cast<PrintKind>(opt.printer_kind);
    out.failed = !opt.printer_failure.empty();
    (void)std::snprintf(out.text, sizeof out.text, "%s",
                        out.failed ? opt.printer_failure.c_str() : opt.printer_where.c_str());
    return out;
}

void be_today(int* year, int* month, int* day) {
    *year = opt.year;
    *month = opt.month;
    *day = opt.day;
}

const char* be_self_dir() { return opt.self_dir.c_str(); }

void be_exec(const char* path) {
    const char* slash = std::strrchr(path, '/');
    res.next_program = slash ? slash + 1 : path;
    const char* display = std::getenv("TORVELA_DISPLAY");
    res.next_display = display ? display : "-";
    finish(0);
}

void be_exit(int status) { finish(status); }

static bool lamp_channel(int ch) { return (ch == 0 || ch == 1) && opt.lamp[ch]; }

bool be_lamp_open(int ch, char* why, std::size_t size) {
    if (why && size) (void)std::snprintf(why, size, "%s", ch == 0 || ch == 1 ? opt.lamp_why[ch].c_str() : "");
    settle_lamps();
    return lamp_channel(ch) && !lamps[ch].failed;
}

void be_lamp_set(int ch, bool on) {
    settle_lamps();
    if (!lamp_channel(ch) || lamps[ch].failed) return;
    Lamp& l = lamps[ch];
    l.off_at = -1;
    if (l.on != on) lamp_event(ch, on, clock_now);
    l.on = on;
}

void be_lamp_expose(int ch, long long ms) {
    be_lamp_set(ch, true);
    if (lamp_channel(ch) && lamps[ch].on) lamps[ch].off_at = clock_now + ms;
}

bool be_lamp_on(int ch) {
    settle_lamps();
    return lamp_channel(ch) && lamps[ch].on;
}

bool be_lamp_ok(int ch) {
    settle_lamps();
    return lamp_channel(ch) && !lamps[ch].failed;
}
