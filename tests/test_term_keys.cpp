// The terminal key decoder: every terminal family's sequences, split input,
// unknown sequences, the Esc delay, Esc typed as a prefix, bytes of 8-bit
// character sets, and mouse reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec_cp437.h"
#include "codec_keys.h"
#include "window/ibmpc.h"

namespace {

// Keys decoded from bytes fed in one piece, with every wait run out at the end.
std::vector<int> keys_of(const std::string& bytes, Charset cs = Charset::Utf8) {
    KeyDecoder d;
    d.charset = cs;
    std::vector<KeyEvent> ev;
    d.feed(bytes.data(), bytes.size(), ev);
    d.flush(ev);
    std::vector<int> keys;
    keys.reserve(ev.size());
    for (const auto& e : ev) keys.push_back(e.kind == KeyEvent::Key ? e.key : -1);
    return keys;
}

std::string show(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == 0x1b)
            out += "ESC ";
        else if (c < 32 || c >= 127)
            out += "\\x" + std::to_string(c) + " ";
        else
            out += static_cast<char>(c);
    }
    return out;
}

struct KeyCase {
    const char* family;
    std::string bytes;
    int key;
};

const std::vector<KeyCase> key_cases = {
    // xterm and descendants, normal and application cursor modes, modifier forms
    {"xterm", "\x1b[A", UP},
    {"xterm", "\x1b[B", DOWN},
    {"xterm", "\x1b[C", RIGHT},
    {"xterm", "\x1b[D", LEFT},
    {"xterm", "\x1bOA", UP},
    {"xterm", "\x1bOB", DOWN},
    {"xterm", "\x1bOC", RIGHT},
    {"xterm", "\x1bOD", LEFT},
    {"xterm", "\x1b[H", HOME},
    {"xterm", "\x1b[F", END},
    {"xterm", "\x1bOH", HOME},
    {"xterm", "\x1bOF", END},
    {"xterm", "\x1bOP", F1},
    {"xterm", "\x1bOQ", F2},
    {"xterm", "\x1bOR", F3},
    {"xterm", "\x1bOS", F4},
    {"xterm", "\x1b[15~", F5},
    {"xterm", "\x1b[17~", F6},
    {"xterm", "\x1b[18~", F7},
    {"xterm", "\x1b[19~", F8},
    {"xterm", "\x1b[20~", F9},
    {"xterm", "\x1b[21~", F10},
    {"xterm", "\x1b[2~", INS},
    {"xterm", "\x1b[3~", DEL},
    {"xterm", "\x1b[5~", PGUP},
    {"xterm", "\x1b[6~", PGDN},
    {"xterm", "\x1b[1;5D", CTRL_LEFT},
    {"xterm", "\x1b[1;5C", CTRL_RIGHT},
    {"xterm", "\x1b[1;5H", CTRL_HOME},
    {"xterm", "\x1b[1;5F", CTRL_END},
    {"xterm", "\x1b[1;2A", UP},
    {"xterm", "\x1b[1;2H", HOME},
    {"xterm", "\x1b[3;2~", DEL},
    {"xterm", "\x1b[Z", SHIFT_TAB},
    {"xterm", "\x1bOM", ENTER},
    {"xterm", "\x1bOp", '0'},
    {"xterm", "\x1bOy", '9'},
    {"xterm", "\x1bOk", '+'},
    {"xterm", "\x1bOn", '.'},
    // tmux and screen
    {"tmux", "\x1b[1~", HOME},
    {"tmux", "\x1b[4~", END},
    {"tmux", "\x1b[1;5D", CTRL_LEFT},
    // rxvt
    {"rxvt", "\x1b[7~", HOME},
    {"rxvt", "\x1b[8~", END},
    {"rxvt", "\x1b[11~", F1},
    {"rxvt", "\x1b[12~", F2},
    {"rxvt", "\x1b[13~", F3},
    {"rxvt", "\x1b[14~", F4},
    {"rxvt", "\x1bOd", CTRL_LEFT},
    {"rxvt", "\x1bOc", CTRL_RIGHT},
    {"rxvt", "\x1b[7^", CTRL_HOME},
    {"rxvt", "\x1b[8^", CTRL_END},
    {"rxvt", "\x1b[a", UP},
    {"rxvt", "\x1b[d", LEFT},
    {"rxvt", "\x1b[3$", DEL},
    {"rxvt", "\x1b[7$", HOME},
    // PuTTY (ESC [n~ function keys; its Linux mode shares the console's forms)
    {"putty", "\x1b[11~", F1},
    {"putty", "\x1b[1~", HOME},
    {"putty", "\x1b[4~", END},
    {"old xterm", "\x1bO5D", CTRL_LEFT},
    // the Linux console
    {"linux", "\x1b[[A", F1},
    {"linux", "\x1b[[B", F2},
    {"linux", "\x1b[[C", F3},
    {"linux", "\x1b[[D", F4},
    {"linux", "\x1b[[E", F5},
    {"linux", "\x1b[1~", HOME},
    {"linux", "\x1b[4~", END},
    {"linux", "\x1b[17~", F6},
    // control keys
    {"ctrl", "\x7f", BS},
    {"ctrl", "\x08", BS},
    {"ctrl", "\n", LF},
    {"ctrl", "\r", ENTER},
    {"ctrl", "\t", TAB},
    {"ctrl", "\x02", CTRL_B},
    {"ctrl", "\x04", CTRL_D},
    {"ctrl", "\x14", CTRL_T},
    // Alt-D as Esc d and with the meta bit
    {"alt",
     "\x1b"
     "d",
     ALT_D},
    {"alt",
     "\x1b"
     "D",
     ALT_D},
    // Esc and a digit for terminals that keep the function keys
    {"esc+digit",
     "\x1b"
     "1",
     F1},
    {"esc+digit",
     "\x1b"
     "2",
     F2},
    {"esc+digit",
     "\x1b"
     "5",
     F5},
    {"esc+digit",
     "\x1b"
     "9",
     F9},
    {"esc+digit",
     "\x1b"
     "0",
     F10},
    // printable and UTF-8 characters that code page 437 has
    {"text", "a", 'a'},
    {"text", "~", '~'},
    {"text", " ", ' '},
    {"text", "\xc3\xa9", 0x82},
    {"text", "\xc3\xa4", 0x84},
    {"text", "\xc3\xbc", 0x81},
    {"text", "\xc3\x9f", 0xE1},
};

TEST(TermKeys, EveryFamilysSequenceGivesItsPcCode) {
    for (const auto& c : key_cases) {
        EXPECT_EQ(keys_of(c.bytes), std::vector<int>{c.key}) << c.family << ": " << show(c.bytes);
    }
}

TEST(TermKeys, SequencesInOneReadStayApart) {
    std::string all;
    std::vector<int> expected;
    for (const auto& c : key_cases) {
        all += c.bytes;
        expected.push_back(c.key);
    }
    EXPECT_EQ(keys_of(all), expected);
}

TEST(TermKeys, SequenceSplitAcrossReadsWaitsForTheRest) {
    for (const auto& c : key_cases) {
        KeyDecoder d;
        std::vector<KeyEvent> ev;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            d.feed(c.bytes.data() + i, 1, ev);
            if (i + 1 < c.bytes.size()) {
                EXPECT_TRUE(ev.empty()) << c.family << ": " << show(c.bytes) << " after byte " << i;
                EXPECT_TRUE(d.pending()) << c.family << ": " << show(c.bytes) << " after byte " << i;
            }
        }
        ASSERT_EQ(ev.size(), 1u) << c.family << ": " << show(c.bytes);
        EXPECT_EQ(ev[0].key, c.key) << c.family << ": " << show(c.bytes);
        EXPECT_FALSE(d.pending()) << c.family << ": " << show(c.bytes);
    }
}

TEST(TermKeys, UnknownSequencesAreDroppedWhole) {
    const std::vector<std::string> unknown = {
        "\x1b[99~",     // no such key
        "\x1b[24~",     // F12
        "\x1b[1;5P",    // Ctrl-F1
        "\x1b[15;2~",   // Shift-F5
        "\x1b[1;5A",    // Ctrl-Up: a code the suite never reads
        "\x1b[1;3D",    // Alt-Left
        "\x1b[?1;2c",   // device attributes answer
        "\x1b[12;40R",  // cursor position report
        "\x1b[200~",    // paste start
        "\x1b[I",       // focus in
        "\x1bOE",       // keypad 5
        "\x1b[[Z",      // console form with no key
        "\x1b[" + std::string(100, '1') + ";" + std::string(50, '2') + "~",  // over-long
        "\x1b[1" + std::string(5000, ' ') + "~",                             // endless intermediates
        "\x1b[<0;10M",   // mouse report short of a coordinate
        "\xc3\xa1",      // a-acute: its code is Alt-D's
        "\xe2\x82\xac",  // euro sign: not in code page 437
        "\x80",          // stray continuation byte
        std::string(1, '\0'),
    };
    for (const auto& u : unknown) {
        EXPECT_EQ(keys_of("a" + u + "b"), (std::vector<int>{'a', 'b'})) << show(u);
        // and the same when it comes a byte at a time
        KeyDecoder d;
        std::vector<KeyEvent> ev;
        std::string bytes = u + "b";
        std::size_t most_held = 0;
        for (char ch : bytes) {
            d.feed(&ch, 1, ev);
            most_held = std::max(most_held, d.held.size());
        }
        EXPECT_LE(most_held, 80u) << "an unfinished sequence is kept only while it can still be a key: "
                                  << show(u);
        ASSERT_EQ(ev.size(), 1u) << show(u);
        EXPECT_EQ(ev[0].key, 'b') << show(u);
    }
}

TEST(TermKeys, LoneEscWaitsInTheKernelForTheNextKey) {
    KeyDecoder d;
    std::vector<KeyEvent> ev;
    EXPECT_EQ(d.due_in(0), -1) << "nothing waits: the back end sleeps until input comes";
    d.feed(100, "\x1b", 1, ev);
    EXPECT_TRUE(d.pending());
    EXPECT_EQ(d.due_in(100), 25) << "first the Esc delay: is it the start of a sequence?";
    EXPECT_EQ(d.due_in(110), 15);
    d.tick(125, ev);
    EXPECT_TRUE(ev.empty()) << "a lone Esc waits for a digit or d";
    EXPECT_TRUE(d.pending());
    EXPECT_EQ(d.due_in(125), 975) << "then the rest of the second after the Esc, in one wait";
    EXPECT_EQ(d.due_in(600), 500);
    d.tick(600, ev);  // woken early (a signal): nothing is decided yet
    EXPECT_TRUE(ev.empty());
    d.tick(1100, ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].key, ESC);
    EXPECT_FALSE(d.pending());
    EXPECT_EQ(d.due_in(1100), -1);
}

TEST(TermKeys, WhatTheDelayCutsOffIsReadAsTyped) {
    struct Case {
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b", {ESC}},          {"\x1b\x1b", {ESC, ESC}}, {"\x1b[", {ESC, '['}}, {"\x1bO", {ESC, 'O'}},
        {"\x1b\r", {ESC, ENTER}}, {"\x1b[1;5", {}},  // a key sequence cut short is dropped
        {"\xe4", {ALT_D}},                           // meta-d with nothing after it
        {"\xe4x", {ALT_D, 'x'}},                     // meta-d, not the start of a character
        {"\xc3", {0x80 | 0x2E}},                     // not a character after all: meta-C, Alt-C
    };
    for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << show(c.bytes);
}

TEST(TermKeys, EscThenSequenceBeforeTheDelayIsOneKey) {
    KeyDecoder d;
    std::vector<KeyEvent> ev;
    d.feed("\x1b", 1, ev);
    d.feed("[1;5", 4, ev);
    EXPECT_TRUE(ev.empty());
    d.feed("D", 1, ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].key, CTRL_LEFT);
}

TEST(TermKeys, EscDelaySetting) {
    struct Case {
        const char* setting;
        int ms;
    } cases[] = {{nullptr, 25}, {"", 25},   {"100", 100}, {"0", 0},
                 {"abc", 25},   {"-5", 25}, {"12x", 25},  {"99999999", 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(esc_delay_ms(c.setting), c.ms) << (c.setting ? c.setting : "(null)");
}

// What a person types, with the time of each key (ms), decoded as the back
// end runs the decoder: ticks at the times due_in() names, input when it comes.
struct Typed {
    long long at;
    std::string bytes;
};

struct Delivered {
    int key;  // -1: a mouse report
    long long at;
    bool operator==(const Delivered&) const = default;
};

std::vector<Delivered> typed(const std::vector<Typed>& script, long long end = 10000, int esc_delay = 25) {
    KeyDecoder d;
    d.esc_delay = esc_delay;
    std::vector<Delivered> got;
    long long now = 0;
    auto take = [&](std::vector<KeyEvent>& ev) {
        for (const auto& e : ev) got.push_back({e.kind == KeyEvent::Key ? e.key : -1, now});
        ev.clear();
    };
    auto sleep_until = [&](long long t) {
        std::vector<KeyEvent> ev;
        for (int d_ms; (d_ms = d.due_in(now)) >= 0 && now + d_ms <= t;) {
            now += d_ms;
            d.tick(now, ev);
            take(ev);
        }
        now = t;
    };
    for (const auto& step : script) {
        sleep_until(step.at);
        std::vector<KeyEvent> ev;
        d.feed(now, step.bytes.data(), step.bytes.size(), ev);
        take(ev);
    }
    sleep_until(end);
    EXPECT_FALSE(d.pending()) << "still waiting at the end";
    return got;
}

std::string show_keys(const std::vector<Delivered>& keys) {
    std::string s;
    for (const auto& k : keys) s += std::to_string(k.key) + "@" + std::to_string(k.at) + " ";
    return s;
}

TEST(TermKeysTyped, EscIsAPrefixForADigitOrDAtTypingSpeed) {
    const std::string esc = "\x1b";
    struct Case {
        const char* what;
        std::vector<Typed> script;
        std::vector<Delivered> keys;
    } cases[] = {
        {"Esc, then 1 after 0.3 s", {{0, esc}, {300, "1"}}, {{F1, 300}}},
        {"Esc, then 5", {{0, esc}, {500, "5"}}, {{F5, 500}}},
        {"Esc, then 9", {{0, esc}, {90, "9"}}, {{F9, 90}}},
        {"Esc, then 0 is F10", {{0, esc}, {700, "0"}}, {{F10, 700}}},
        {"Esc, then d is Alt-D", {{0, esc}, {250, "d"}}, {{ALT_D, 250}}},
        {"Esc, then D", {{0, esc}, {250, "D"}}, {{ALT_D, 250}}},
        {"Esc, then 1 just before the second is over", {{0, esc}, {990, "1"}}, {{F1, 990}}},
        {"Esc alone: Esc after a second", {{0, esc}}, {{ESC, 1000}}},
        {"Esc Esc: Esc at once, and only one", {{0, esc}, {200, esc}}, {{ESC, 225}}},
        {"Esc, then x: both, nothing lost", {{0, esc}, {300, "x"}}, {{ESC, 300}, {'x', 300}}},
        {"Esc, then Enter", {{0, esc}, {300, "\r"}}, {{ESC, 300}, {ENTER, 300}}},
        {"Esc, then an arrow key", {{0, esc}, {300, "\x1b[A"}}, {{ESC, 300}, {UP, 300}}},
        {"Esc, then an arrow key whose bytes come apart",
         {{0, esc}, {300, esc}, {310, "[B"}},
         {{ESC, 310}, {DOWN, 310}}},
        {"Esc, then the mouse moves", {{0, esc}, {300, "\x1b[<35;5;5M"}}, {{ESC, 300}, {-1, 300}}},
        {"Esc, then 1 after the second: Esc, then 1", {{0, esc}, {1200, "1"}}, {{ESC, 1000}, {'1', 1200}}},
        {"Esc Esc, then Esc alone", {{0, esc}, {400, esc}, {800, esc}}, {{ESC, 425}, {ESC, 1800}}},
        {"two digits: the second is a digit", {{0, esc}, {300, "1"}, {400, "2"}}, {{F1, 300}, {'2', 400}}},
        // what a terminal sends in one burst decodes as before
        {"Esc 1 in one burst",
         {{0,
           "\x1b"
           "1"}},
         {{F1, 0}}},
        {"Alt+d in one burst",
         {{0,
           "\x1b"
           "d"}},
         {{ALT_D, 0}}},
        {"Alt+x in one burst",
         {{0,
           "\x1b"
           "x"}},
         {{0x80 | 0x2D, 0}}},
        {"an arrow key", {{0, "\x1b[A"}}, {{UP, 0}}},
        {"an arrow key split within the Esc delay", {{0, esc}, {20, "[A"}}, {{UP, 20}}},
        {"F5 split within the Esc delay", {{0, "\x1b["}, {15, "15~"}}, {{F5, 15}}},
    };
    for (const auto& c : cases) {
        auto got = typed(c.script);
        EXPECT_EQ(got, c.keys) << c.what << ": " << show_keys(got);
    }
}

TEST(TermKeysTyped, EscDelaySetsTheBurstAndNeverShortensTheWait) {
    const std::string esc = "\x1b";
    struct Case {
        int esc_delay;
        std::vector<Typed> script;
        std::vector<Delivered> keys;
    } cases[] = {
        {0, {{0, esc}, {300, "1"}}, {{F1, 300}}},
        {0, {{0, esc}}, {{ESC, 1000}}},
        {0, {{0, esc}, {5, "[A"}}, {{ESC, 5}, {'[', 5}, {'A', 5}}},  // no delay: even a sequence comes apart
        {200, {{0, esc}, {150, "[A"}}, {{UP, 150}}},                 // a slow link
        {200, {{0, esc}, {300, "d"}}, {{ALT_D, 300}}},
        {3000, {{0, esc}}, {{ESC, 3000}}},
        {3000, {{0, esc}, {2000, "[A"}}, {{UP, 2000}}},
    };
    for (const auto& c : cases) {
        auto got = typed(c.script, 10000, c.esc_delay);
        EXPECT_EQ(got, c.keys) << "ESCDELAY " << c.esc_delay << ": " << show_keys(got);
    }
}

// Bytes 128-255 in an 8-bit locale: the set's characters, as code page 437.
TEST(TermKeysCharset, EightBitBytesAreTheLocalesCharactersNeverAlt) {
    struct Case {
        Charset cs;
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {Charset::Latin1, "\xe4", {0x84}},  // a-umlaut, not Alt-D (meta d)
        {Charset::Latin1, "\xc4\xd6\xdc", {0x8E, 0x99, 0x9A}},
        {Charset::Latin1, "\xf6\xfc\xdf\xe9\xe7", {0x94, 0x81, 0xE1, 0x82, 0x87}},
        {Charset::Latin1, "\xa3\xb0\xb1\xbd\xab", {0x9C, 0xF8, 0xF1, 0xAB, 0xAE}},
        {Charset::Latin1, "\xe1", {}},      // a-acute: its code would be Alt-D
        {Charset::Latin1, "\xc5", {}},      // A-ring: its code would be Shift-Tab
        {Charset::Latin1, "\xa4\xfe", {}},  // not in code page 437
        {Charset::Latin1, "\x84\x9b", {}},  // C1 controls
        {Charset::Latin1,
         "a\xe4"
         "b",
         {'a', 0x84, 'b'}},
        {Charset::Latin1, "\x1b\xe4", {ESC, 0x84}},
        {Charset::Latin9, "\xe4\xdf", {0x84, 0xE1}},
        {Charset::Latin9,
         "\xbd\xa4",
         {}},                              // oe and the euro sign where Latin-1 has 1/2 and the currency sign
        {Charset::Other, "\xe4\xc4", {}},  // a set without a table: nothing is guessed
        {Charset::Other, "a", {'a'}},
        // UTF-8 and the C locale keep UTF-8 input and the meta bit
        {Charset::Utf8, "\xc3\xa4", {0x84}},
        {Charset::Utf8, "\xe4", {ALT_D}},
        {Charset::Ascii, "\xc3\xa4", {0x84}},
        {Charset::Ascii, "\xe4", {ALT_D}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys_of(c.bytes, c.cs), c.keys) << static_cast<int>(c.cs) << ": " << show(c.bytes);

    // Every byte of the Latin sets: its own glyph in code page 437, or nothing.
    for (Charset cs : {Charset::Latin1, Charset::Latin9}) {
        for (int b = 128; b < 256; ++b) {
            auto keys = keys_of(std::string(1, static_cast<char>(b)), cs);
            ASSERT_LE(keys.size(), 1u) << b;
            if (keys.empty()) continue;
            EXPECT_EQ(cp437_unicode[keys[0]], charset_unicode(cs, static_cast<unsigned char>(b))) << b;
        }
    }
}

// A set the C library knows and no table here does: ISO-8859-2 in part, and
// a KOI8-R byte from the range that is C1 controls elsewhere.
struct OtherSet {
    OtherSet() {
        char32_t u[128] = {};
        u[0xE4 - 0x80] = U'ä';
        u[0xDF - 0x80] = U'ß';
        u[0xB1 - 0x80] = U'ą';       // not in code page 437
        u[0x9C - 0x80] = U'°';       // KOI8-R
        u[0x85 - 0x80] = U'\u0085';  // a C1 control the set might claim
        charset_set_other(u);
    }
    ~OtherSet() {
        const char32_t none[128] = {};
        charset_set_other(none);
    }
};

TEST(TermKeysCharset, BytesOfTheLocalesOwnSetAreItsCharacters) {
    OtherSet set;
    const struct {
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\xe4", {0x84}},            // not Alt-D
        {"\xdf\x9c", {0xE1, 0xF8}},  // sharp s, degree
        {"\xb1", {}},                // a-ogonek: not in code page 437
        {"\x85\xc4", {}},            // a control; a byte the set has no character for
        {"x\xe4y", {'x', 0x84, 'y'}},
    };
    for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes, Charset::Other), c.keys) << show(c.bytes);
}

struct MouseCase {
    std::string bytes;
    MouseAction action;
    int button, x, y;
};

TEST(TermMouse, ReportsGivePositionAndAction) {
    const MouseCase cases[] = {
        {"\x1b[<0;10;5M", MouseAction::Press, 0, 9, 4},
        {"\x1b[<0;10;5m", MouseAction::Release, 0, 9, 4},
        {"\x1b[<2;1;1M", MouseAction::Press, 2, 0, 0},
        {"\x1b[<2;80;25m", MouseAction::Release, 2, 79, 24},
        {"\x1b[<35;20;7M", MouseAction::Motion, 3, 19, 6},
        {"\x1b[<32;21;7M", MouseAction::Motion, 0, 20, 6},
        {"\x1b[<64;3;3M", MouseAction::Wheel, 0, 2, 2},
        {"\x1b[<16;4;4M", MouseAction::Press, 0, 3, 3},  // Ctrl held
        {"\x1b[<0;300;200M", MouseAction::Press, 0, 299, 199},
        {std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 4), MouseAction::Press, 0, 9, 4},
        {std::string("\x1b[M") + char(35) + char(33) + char(33), MouseAction::Release, 3, 0, 0},
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        std::vector<KeyEvent> ev;
        d.feed(c.bytes.data(), c.bytes.size(), ev);
        ASSERT_EQ(ev.size(), 1u) << show(c.bytes);
        EXPECT_EQ(ev[0].kind, KeyEvent::Mouse) << show(c.bytes);
        EXPECT_EQ(ev[0].action, c.action) << show(c.bytes);
        EXPECT_EQ(ev[0].button, c.button) << show(c.bytes);
        EXPECT_EQ(ev[0].x, c.x) << show(c.bytes);
        EXPECT_EQ(ev[0].y, c.y) << show(c.bytes);
    }
}

TEST(TermMouse, ReportsBetweenKeysAndSplitAcrossReads) {
    std::string bytes = "x\x1b[<0;10;5M\x1b[<0;10;5my";
    KeyDecoder d;
    std::vector<KeyEvent> ev;
    for (char ch : bytes) d.feed(&ch, 1, ev);
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].key, 'x');
    EXPECT_EQ(ev[1].action, MouseAction::Press);
    EXPECT_EQ(ev[2].action, MouseAction::Release);
    EXPECT_EQ(ev[3].key, 'y');
}

// The button state through a sequence of reports: chords must be seen.
TEST(TermMouse, ButtonStateFollowsPressesReleasesAndMotion) {
    struct Step {
        std::string report;
        int buttons;
    };
    const std::vector<std::vector<Step>> runs = {
        // left, then right while left is held: both; released one by one
        {{"\x1b[<0;5;5M", 1},
         {"\x1b[<2;5;5M", 3},
         {"\x1b[<32;6;5M", 3},
         {"\x1b[<0;6;5m", 2},
         {"\x1b[<2;6;5m", 0}},
        // right first, then left; left released first
        {{"\x1b[<2;5;5M", 2}, {"\x1b[<0;5;5M", 3}, {"\x1b[<0;5;5m", 2}, {"\x1b[<35;9;9M", 0}},
        // a lost release is mended by the next motion report without buttons
        {{"\x1b[<0;5;5M", 1}, {"\x1b[<35;7;5M", 0}},
        // a lost press is mended by motion with the button held
        {{"\x1b[<32;5;5M", 1}, {"\x1b[<0;5;5m", 0}},
        // middle button and wheel leave left and right alone
        {{"\x1b[<0;5;5M", 1}, {"\x1b[<1;5;5M", 1}, {"\x1b[<65;5;5M", 1}, {"\x1b[<0;5;5m", 0}},
        // the extra buttons 8-11 (back, forward) are neither left nor right
        {{"\x1b[<128;5;5M", 0},
         {"\x1b[<128;5;5m", 0},
         {"\x1b[<130;5;5M", 0},
         {"\x1b[<160;6;5M", 0},
         {"\x1b[<130;6;5m", 0}},
        // X10 release names no button: all are up
        {{"\x1b[<0;5;5M", 1}, {"\x1b[<2;5;5M", 3}, {std::string("\x1b[M") + char(35) + "%%", 0}},
    };
    for (const auto& run : runs) {
        KeyDecoder d;
        int buttons = 0;
        for (const auto& step : run) {
            std::vector<KeyEvent> ev;
            d.feed(step.report.data(), step.report.size(), ev);
            ASSERT_EQ(ev.size(), 1u) << show(step.report);
            buttons = mouse_buttons_after(buttons, ev[0]);
            EXPECT_EQ(buttons, step.buttons) << show(step.report);
        }
    }
}

TEST(TermMouse, KeysLeaveTheButtonStateAlone) {
    KeyEvent k;
    k.key = ENTER;
    EXPECT_EQ(mouse_buttons_after(3, k), 3);
    EXPECT_EQ(mouse_buttons_after(0, k), 0);
}

}  // namespace
