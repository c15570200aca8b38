// The clock and the timed key wait of the screen layer, on the headless back
// end: its clock moves only by the script's Wait events, so the tests see
// exactly when each key, timeout and bell happened.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/harness.h"
#include "window/ibmpc.h"
#include "window/services.h"

namespace {

using harness::Script;

// What the program does with the keys: each read goes to the printer as
// "key@clock " (so that the log has no length limit).
enum class Reader { Within, Plain };
Reader reader = Reader::Within;
int timeout_ms = 100;
bool with_help = false;

void help_display() {
    printer_printf("help ");
    (void)get_char();
}

void log_read(int key) { printer_printf("%d@%lld ", key, clock_ms()); }

int read_prog() {
    if (with_help) {
        helpkey = F1;
        helpfunc = help_display;
    }
    // Reads until the first key; a bounded number of timeouts before it.
    for (int k = 0, calls = 0; k == 0 && calls < 1000; ++calls) {
        k = reader == Reader::Within ? get_char_within(timeout_ms) : get_char();
        log_read(k);
    }
    return 0;
}

struct ReadCase {
    const char* name;
    Reader reader;
    int timeout_ms;
    Script script;
    std::string log;
    bool help = false;
};

TEST(TimedKeys, TimeoutsAndKeysFollowTheScriptedClock) {
    const std::vector<ReadCase> cases = {
        {"a key before any time passes", Reader::Within, 100, Script().key('a'), "97@0 "},
        {"a Wait passes in steps of the timeout; the key after it arrives after it", Reader::Within, 100,
         Script().wait(250).key('b'), "0@100 0@200 98@250 "},
        {"a key at the very end of the timeout comes with the next read", Reader::Within, 100,
         Script().wait(100).key('c'), "0@100 99@100 "},
        {"a long timeout returns the key when it arrives", Reader::Within, 10000,
         Script().wait(300).wait(400).key('d'), "100@700 "},
        {"get_char passes every Wait whole", Reader::Plain, 0, Script().wait(5000).wait(1).key('f'),
         "102@5001 "},
        {"help, mouse and Ctrl-R inside a timed read", Reader::Within, 1000,
         Script().key(F1).wait(300).key(F1).key(CTRL_R).wait(200).click(1), "help 13@500 ", true},
    };
    harness::TempDir dir;
    for (const ReadCase& c : cases) {
        reader = c.reader;
        timeout_ms = c.timeout_ms;
        with_help = c.help;
        harness::Run r = harness::run(read_prog, c.script, dir.path);
        EXPECT_EQ(r.r.status, 0) << c.name;
        EXPECT_EQ(r.r.printer, c.log) << c.name;
    }
}

int look_prog() {
    log_read(get_char_within(0));
    log_read(get_char_within(-5));
    log_read(get_char());
    return 0;
}

TEST(TimedKeys, ZeroAndNegativeTimeoutsOnlyLook) {
    harness::TempDir dir;
    harness::Run r = harness::run(look_prog, Script().wait(50).key('e'), dir.path);
    EXPECT_EQ(r.r.status, 0);
    EXPECT_EQ(r.r.printer, "0@0 0@0 101@50 ");
}

// A second counter in the simplest way: the bell on each whole second for
// three seconds, Esc stops it. The clock of each bell is in the results.
int tick_prog() {
    long long start = clock_ms();
    long long last = 0;
    while (clock_ms() - start < 3000) {
        char text[16];
        (void)std::snprintf(text, sizeof text, "%6lld", clock_ms() - start);
        for (int k = 0; text[k]; ++k) vpoke(0xB800, k * 2, 0x0700 | static_cast<unsigned char>(text[k]));
        if (get_char_within(100) == ESC) break;
        long long s = (clock_ms() - start) / 1000;
        if (s > last) {
            last = s;
            con_putc(7);
        }
    }
    return 0;
}

TEST(TimedKeys, BellsCarryTheClock) {
    struct Case {
        const char* name;
        Script script;
        std::vector<long long> bells;
        long long end;
        int status;
    } cases[] = {
        {"one bell a second", Script().wait(10500), {1000, 2000, 3000}, 3000, 0},
        {"waits in pieces add up",
         Script().wait(700).wait(700).wait(700).wait(5000),
         {1000, 2000, 3000},
         3000,
         0},
        {"Esc stops it", Script().wait(2500).key(ESC), {1000, 2000}, 2500, 0},
        {"the script ends while it counts", Script().wait(1500), {1000}, 1500, 125},
    };
    harness::TempDir dir;
    for (const Case& c : cases) {
        harness::Run r = harness::run(tick_prog, c.script, dir.path);
        EXPECT_EQ(r.r.status, c.status) << c.name;
        EXPECT_EQ(r.r.bell_times, c.bells) << c.name;
        EXPECT_EQ(r.r.bells, static_cast<int>(c.bells.size())) << c.name;
        EXPECT_EQ(r.r.clock_ms, c.end) << c.name;
    }
}

TEST(TimedKeys, SnapshotAfterAWaitShowsTheLastWakeUp) {
    // The count is redrawn each time the 100 ms read returns: at 300 the Wait
    // ends with the read, at 350 the program still waits for 400.
    harness::TempDir dir;
    harness::Run r = harness::run(tick_prog, Script().wait(300).snap().wait(50).snap().key(ESC), dir.path);
    ASSERT_EQ(r.snaps(), 3u);
    EXPECT_EQ(r.screen(0).text(0, 0, 6), "   300");
    EXPECT_EQ(r.screen(1).text(0, 0, 6), "   300");
    EXPECT_EQ(r.final_screen().text(0, 0, 6), "   300");
    EXPECT_EQ(r.r.clock_ms, 350);
}

}  // namespace
