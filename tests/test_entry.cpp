// Data-entry templates: typing into masked fields, alignment when a field is
// left, moving between fields, and date checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/thelp.h"
#include "window/twindow.h"

using harness::Script;

namespace {

// ---- alignment and dates, called directly ----

TEST(Align, RightJustify) {
    // Each result keeps the length of its input. Leading zeros turn into blanks and trailing
    // blanks move to the front, so "0042  " becomes "    42", and a value of nothing but zeros,
    // such as "00", ends up blank.
    struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"00", "  "},       {"0042  ", "    42"}, {"  12", "  12"}, {"1 2 ", " 1 2"},  // inner blanks stay
        {"00012", "   12"}, {"     ", "     "},   {"", ""},         {"a", "a"},       {"120 ", " 120"},
    };
    for (auto& c : cases) {
        // The routine works in place on a plain char buffer, so each row needs its own writable
        // copy; the literal in the table must not be changed.
        std::string s = c.in;
        right_justify(s.data());
        // Comparing as std::string covers the length too, so a string end written into the middle
        // of the text fails the row.
        EXPECT_EQ(s, c.want) << '"' << c.in << '"';
    }
}

TEST(Align, RightJustifyZeroFill) {
    // Only trailing blanks are replaced by zeros. In " 5  " the two blanks behind the 5 become two
    // zeros in front, while the blank that was already before it just shifts right, giving "00 5".
    // A value of blanks alone is left as it is.
    struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"  ", "  "},       {" 5  ", "00 5"},  // blanks already in front stay blanks
        {"12   ", "00012"}, {"12345", "12345"}, {"7", "7"}, {"", ""}, {"0    ", "00000"},
    };
    for (auto& c : cases) {
        std::string s = c.in;
        right_justify_zero_fill(s.data());
        EXPECT_EQ(s, c.want) << '"' << c.in << '"';
    }
}

TEST(Align, Spaces) {
    // An empty string counts as blank, just like one made of spaces; a zero is a character and
    // does not.
    EXPECT_EQ(spaces(""), 1);
    EXPECT_EQ(spaces("   "), 1);
    EXPECT_EQ(spaces(" x "), 0);
    EXPECT_EQ(spaces("0"), 0);
}

TEST(Align, EndingKeys) {
    // These keys finish a field. The cursor keys, the editing keys, ordinary characters and -1 in
    // the second list must not, or typing and editing would leave the field early.
    for (int k : std::vector<int>{TAB, LF, ENTER, ESC, F1, F5, F10, HOME, UP, PGUP, END, DOWN, PGDN})
        EXPECT_EQ(endstroke(k), 1) << k;
    for (int k : std::vector<int>{LEFT, RIGHT, BS, DEL, INS, 'a', '0', ' ', CTRL_LEFT, SHIFT_TAB, -1})
        EXPECT_EQ(endstroke(k), 0) << k;
}

// validate_date shows its message in a window, so the table runs in a child
// that reports each answer on the printer.
std::vector<std::string> date_cases = {
    "280289", "290289", "290288", "310189", "311389", "000189", "      ",
    "28    ", "310489", "300489", "290200", "010189", "320189", "01 189",
};
int run_dates() {
    for (auto& d : date_cases) {
        std::string s = d;
        int r = validate_date(s.data());
        // One character per answer keeps the report in step with date_cases. '?' stands for a
        // result other than 0 and -1, so an unexpected return value breaks the comparison.
        printer_write(r == 0 ? "0" : r == -1 ? "-" : "?", 1);
        // The message of a refused date is taken down before the next date is tried.
        clear_message();
    }
    return 0;
}

TEST(Dates, ValidateDate) {
    harness::TempDir dir;
    auto r = harness::run(run_dates, Script(), dir.path);
    //                       280289 290289 290288 310189 311389 000189 blank
    //                       28__ 310489 300489 290200 010189 320189 "01 189"
    EXPECT_EQ(r.r.printer, std::string("0-00--0") + "--000-0");
    // One bell for each '-' in the string above: three in each half. An accepted date, including
    // the blank one, rings nothing.
    EXPECT_EQ(r.r.bells, 6);
}

int run_date_message() {
    char s[] = "311389";
    validate_date(s);
    // Waiting for a key keeps the message on the screen while the script takes its snapshot; the
    // 'x' then lets the child finish.
    return get_char();
}

TEST(Dates, InvalidDateMessage) {
    harness::TempDir dir;
    auto r = harness::run(run_date_message, Script().snap().key('x'), dir.path);
    auto s = r.screen(0);
    EXPECT_EQ(s.text(51, 19, 12), "Invalid date");
    EXPECT_EQ(r.r.bells, 1);
}

// ---- the dialog, run in a child ----

struct FieldSpec {
    // Each '_' is a place the user can fill; other characters are fixed and take no room in the
    // value. "___.__" therefore has five places.
    const char* mask;
    // A letter that picks the accepted characters and the alignment. In the tables below 'N' and
    // 'Z' take digits, filling the front with blanks and zeros respectively, 'D' is a date, and
    // 'A' and 'L' turn letters to upper case while 'a' and 'l' keep them.
    int type;
    std::string value;  // initial value; the buffer has one place per placeholder and the end
    // Nonzero makes the cursor pass over the field; it is then not validated either.
    int prot = 0;
    bool refuse_n = false;  // validation refuses a value that starts with 'n'
    bool own_help = false;
    // Name of a section in the help file, with its padding blanks: run_case writes "<negid   >",
    // so a test has to give "negid   ". Null leaves the field without a section.
    const char* section = nullptr;
};

struct Dialog {
    std::vector<FieldSpec> fields;
    // With 1, Backspace and Del remove characters; with 0, Backspace only moves the cursor and Del
    // does nothing.
    int del = 1;
    int enter = -1;  // default: the number of fields
};

// run_case fills this in before it starts the child, because run_dialog takes no arguments and the
// callbacks get nothing but a buffer.
Dialog dialog;
std::string visits;  // one digit per validation call, 'H' for the field's own help
// In order of creation, which is also the order of dialog.fields, so one index serves both.
std::vector<FIELD*> made;
WINDOW* dwnd;

// The callbacks receive only a buffer, so the field is found by comparing addresses, not contents;
// two fields with equal text stay distinct. Numbers start at 1, and 0 means the buffer belongs to
// no field.
int field_no(const char* buf) {
    for (size_t i = 0; i < made.size(); i++)
        if (made[i]->fbuff == buf) return static_cast<int>(i) + 1;
    return 0;
}

int validate(char* buf) {
    // The visit is noted before the verdict, so a refused value counts as well. A field refused
    // once and then accepted leaves "11".
    visits += char('0' + field_no(buf));
    return dialog.fields[field_no(buf) - 1].refuse_n && buf[0] == 'n';
}

void own_help(char* buf) { visits += 'H' + std::string(1, char('0' + field_no(buf))); }

// Reports each value on the printer: its placeholders with a string end shown
// as '~', then '|', then the visits and the help key after the dialog.
int run_dialog() {
    // Found by its bare name because run_case writes it into the temporary directory that the
    // child is given.
    load_help("entry.hlp");
    dwnd = establish_window(10, 5, 10, 40);
    display_window(dwnd);
    // The fields point into these buffers, so they have to live until data_entry has returned and
    // the values have been reported.
    std::vector<std::vector<char>> bufs;
    for (auto& f : dialog.fields) {
        int n = 0;
        for (const char* p = f.mask; *p; p++) n += *p == '_';
        std::vector<char> b(n + 1, '\0');
        // At most n characters are copied, so the last byte stays a string end. A shorter value
        // leaves more ends behind it: "ab" in five places is held as 'a', 'b' and three ends,
        // which the report would show as "ab~~~".
        memcpy(b.data(), f.value.data(), std::min<size_t>(f.value.size(), n));
        bufs.push_back(b);
    }
    for (size_t i = 0; i < dialog.fields.size(); i++) {
        auto& f = dialog.fields[i];
        // One field per row, from row 1 down, all at column 5 of the window. Tests that look at
        // the screen depend on this place.
        FIELD* fld = establish_field(dwnd, 5, static_cast<int>(i) + 1, f.mask, bufs[i].data(), f.type);
        fld->fprot = f.prot;
        fld->fvalid = validate;
        if (f.own_help) fld->fhelp = own_help;
        if (f.section) field_window(fld, f.section, 2, 2);
        made.push_back(fld);
    }
    // With the default, Enter ends the dialog only on the last field; a smaller number lets it end
    // on an earlier one.
    int enter = dialog.enter < 0 ? static_cast<int>(dialog.fields.size()) : dialog.enter;
    int key = data_entry(dwnd, dialog.del, enter);
    for (size_t i = 0; i < bufs.size(); i++) {
        std::string out;
        size_t n = bufs[i].size() - 1;
        for (size_t k = 0; k < n; k++) out += bufs[i][k] ? bufs[i][k] : '~';
        // The byte behind the last place must still be the string end. A '!' in the report means
        // that something wrote past the field.
        if (bufs[i][n] != '\0') out += '!';
        out += '|';
        printer_write(out.data(), static_cast<int>(out.size()));
    }
    printer_printf("%s|%d", visits.c_str(), helpkey);
    // The result becomes the exit status of the child, which has room for eight bits only, so
    // tests with larger key codes must mask their expected value too.
    return key & 0xFF;
}

struct Outcome {
    std::vector<std::string> values;
    std::string visits;
    // Stays -1 when the report breaks off before the help key, which no successful run gives.
    int helpkey = -1;
    int key = -1;
    harness::Run run;
};

Outcome run_case(const Dialog& d, const Script& s, script::Options opt = {}) {
    harness::TempDir dir;
    dir.write("entry.hlp", "<negid   >\nNegative help text\n<end>\n");
    // This has to come before the run, since the child reads the global and not the parameter.
    dialog = d;
    Outcome o;
    o.run = harness::run(run_dialog, s, dir.path, std::move(opt), 30);
    std::string p = o.run.r.printer;
    size_t start = 0;
    // Takes one piece up to each bar: for a single field "12300|1|" gives the value "12300" and
    // leaves the visits and the help key for the code below. No value may contain a '|' itself. If
    // the child stopped early, values comes out shorter than the field list.
    for (size_t i = 0; i < d.fields.size(); i++) {
        size_t bar = p.find('|', start);
        if (bar == std::string::npos) break;
        o.values.push_back(p.substr(start, bar - start));
        start = bar + 1;
    }
    size_t bar = p.find('|', start);
    if (bar != std::string::npos) {
        o.visits = p.substr(start, bar - start);
        o.helpkey = static_cast<int>(std::strtol(p.c_str() + bar + 1, nullptr, 10));
    }
    o.key = o.run.r.status;
    return o;
}

Script keys(std::initializer_list<int> ks) {
    Script s;
    for (int k : ks) s.key(k);
    return s;
}

struct TypingCase {
    const char* what;
    FieldSpec field;
    // Passed on as Dialog::del.
    int del;
    std::vector<int> keys;
    // The places only, without the fixed characters of the mask, and with '~' for a string end.
    const char* want;
    int exit;
};

TEST(Typing, OneFieldTable) {
    std::vector<int> enter = {ENTER};
    // In a mask with a point the two sides are aligned separately: 1 2 Enter in "___.__" gives
    // "012" and "00", hence "01200", while 'C' puts a blank in front. Deleting shifts the rest
    // left and leaves a string end: "ab  " less its b is "a  ~". Inserting shifts right and drops
    // what no longer fits, so x and y after the a of "abcd" give "axyb". Typing beyond the end of
    // a short value fills the gap with blanks, as in "ab x~".
    TypingCase cases[] = {
        {"Z 1 2 Enter is twelve", {"___.__", 'Z', "     "}, 1, {'1', '2', ENTER}, "01200", ENTER},
        {"a keeps 0042", {"______", 'a', "0042  "}, 1, {ENTER}, "0042  ", ENTER},
        {"L justifies 0042", {"______", 'L', "0042  "}, 1, {ENTER}, "    42", ENTER},
        {"l keeps case", {"____", 'l', "    "}, 1, {'a', 'B', ENTER}, "  aB", ENTER},
        {"A upper case", {"____", 'A', "    "}, 1, {'a', 'b', '-', ENTER}, "AB- ", ENTER},
        {"L upper case, refuses '-'", {"____", 'L', "    "}, 1, {'a', '-', 'b', ENTER}, "  AB", ENTER},
        {"Z refuses letters and holds the digits after",
         {"___", 'Z', "   "},
         1,
         {'x', '4', ENTER},
         "   ",
         ENTER},
        {"Z after a refusal, Backspace lets typing on",
         {"___", 'Z', "   "},
         1,
         {'x', BS, '4', ENTER},
         "004",
         ENTER},
        {"N right-justifies", {"___", 'N', "   "}, 1, {'4', ENTER}, "  4", ENTER},
        {"Esc leaves it unaligned", {"____", 'N', "    "}, 1, {'1', '2', ESC}, "12  ", ESC},
        {"Esc keeps a typed number whole", {"___.__", 'Z', "     "}, 1, {'1', '2', ESC}, "01200", ESC},
        {"Backspace deletes, del 1", {"____", 'a', "    "}, 1, {'a', 'b', BS, ENTER}, "a  ~", ENTER},
        {"Backspace only moves, del 0", {"____", 'a', "    "}, 0, {'a', 'b', BS, 'x', ENTER}, "ax  ", ENTER},
        {"Del removes, del 1", {"____", 'a', "abcd"}, 1, {DEL, ENTER}, "bcd~", ENTER},
        {"Del does nothing, del 0", {"____", 'a', "abcd"}, 0, {DEL, ENTER}, "abcd", ENTER},
        {"Backspace at the start", {"____", 'a', "abcd"}, 1, {BS, 'x', ENTER}, "xbcd", ENTER},
        {"Right then type", {"____", 'a', "abcd"}, 1, {RIGHT, RIGHT, 'x', ENTER}, "abxd", ENTER},
        {"insert mode X A B", {"___", 'a', "ABC"}, 1, {INS, 'X', INS, ENTER}, "XAB", ENTER},
        {"insert in the middle", {"____", 'a', "abcd"}, 1, {RIGHT, INS, 'x', 'y', INS, ENTER}, "axyb", ENTER},
        {"insert into a shortened value keeps its end",
         {"____", 'a', "abcd"},
         1,
         {DEL, INS, 'x', INS, ENTER},
         "xbcd",
         ENTER},
        {"insert into a short value", {"_____", 'a', "ab"}, 1, {INS, 'x', 'y', INS, ENTER}, "xyab~", ENTER},
        {"C dot completes", {"___.__", 'C', "     "}, 1, {'1', '2', '.', ENTER}, " 1200", ENTER},
        {"C dot then decimals", {"___.__", 'C', "     "}, 1, {'3', '.', '5', ENTER}, "  350", ENTER},
        {"C Enter completes", {"___.__", 'C', "     "}, 1, {'1', ENTER}, "  100", ENTER},
        {"fixed characters in front", {"$ ___", 'Z', "   "}, 1, {'7', ENTER}, "007", ENTER},
        {"empty value grows as typed", {"____", 'a', ""}, 1, {'a', 'b', ENTER}, "ab~~", ENTER},
        {"typed past the end joins the value",
         {"_____", 'a', "ab"},
         1,
         {RIGHT, RIGHT, RIGHT, 'x', ENTER},
         "ab x~",
         ENTER},
        {"after deletions too",
         {"_____", 'l', "abcde"},
         1,
         {DEL, DEL, RIGHT, RIGHT, RIGHT, RIGHT, 'x', ENTER},
         "cde x",
         ENTER},
        {"function key ends", {"___", 'Z', "   "}, 1, {'5', F5}, "005", F5},
        {"Home ends", {"___", 'a', "   "}, 1, {'5', HOME}, "5  ", HOME},
    };
    for (auto& c : cases) {
        Dialog d;
        d.fields = {c.field};
        d.del = c.del;
        Script s;
        for (int k : c.keys) s.key(k);
        // Each row gets a fresh child, so insert mode, visits and buffers do not carry over to the
        // next one.
        auto o = run_case(d, s);
        // Must stop the test here when the report is missing, because the next line reads
        // values[0].
        ASSERT_EQ(o.values.size(), 1u) << c.what;
        EXPECT_EQ(o.values[0], c.want) << c.what;
        EXPECT_EQ(o.key, c.exit & 0xFF) << c.what;
        EXPECT_FALSE(o.run.r.ran_out) << c.what;
    }
}

TEST(Typing, ZeroFilledValueShownThroughTheMask) {
    Dialog d;
    d.fields = {{"___.__", 'Z', "     "}};
    // The snapshot falls between the third digit and Enter, so it shows the value before
    // alignment.
    auto o = run_case(d, Script().key('1').key('2').key('3').snap().key(ENTER));
    // Window at (10, 5): text (5, 1) is screen (16, 7). The cursor has jumped the point.
    auto during = o.run.screen(0);
    EXPECT_EQ(during.text(16, 7, 6), std::string("123.") + std::string(2, ' '));
    // Three digits put the cursor at offset 3, which is the fixed point, so it stands one further
    // on, at the first decimal.
    EXPECT_EQ(during.s.cur_x, 16 + 4);
    EXPECT_EQ(during.s.cur_y, 7);
    EXPECT_EQ(during.attr(16, 7), 0x70);  // accent while edited
    auto after = o.run.final_screen();
    EXPECT_EQ(after.text(16, 7, 6), "123.00");
    EXPECT_EQ(after.attr(16, 7), 0x0F);  // normal again once left
    EXPECT_EQ(o.values[0], "12300");
}

TEST(Typing, RefusedCharactersShowAMessageUntilTheNextKey) {
    struct {
        int type;
        int key;
        const char* msg;
        bool held;  // the characters after it wait for a cursor key
    } cases[] = {
        {'Z', 'x', "Numbers only", true},
        {'N', '.', "Numbers only", false},
        {'L', '-', "Alphanumeric only", false},
        {'l', ' ', "Alphanumeric only", false},
    };
    for (auto& c : cases) {
        Dialog d;
        d.fields = {{"____", c.type, "    "}};
        // The first snapshot follows the refused key, the second follows the '1'. Esc then ends
        // the dialog without aligning, so the value shows exactly which characters got in.
        auto o = run_case(d, Script().key(c.key).snap().key('1').snap().key(ESC));
        int len = static_cast<int>(strlen(c.msg));
        EXPECT_EQ(o.run.screen(0).text(51, 19, len), c.msg) << c.msg;
        // In a held field the '1' is refused as well: the message stays, a second bell rings and
        // the value remains blank. Elsewhere the '1' clears the message and is stored at the first
        // place, since the refused key did not move the cursor.
        if (c.held) {
            EXPECT_EQ(o.run.screen(1).text(51, 19, len), c.msg) << c.msg;
            EXPECT_EQ(o.run.r.bells, 2) << c.msg;
            EXPECT_EQ(o.values[0], "    ") << c.msg;
        } else {
            EXPECT_NE(o.run.screen(1).text(51, 19, len), c.msg) << c.msg;
            EXPECT_EQ(o.run.r.bells, 1) << c.msg;
            EXPECT_EQ(o.values[0], "1   ") << c.msg;
        }
    }
}

TEST(Typing, InsertKeySetsTheCursorShape) {
    Dialog d;
    d.fields = {{"____", 'a', "    "}};
    // The key switches back and forth: the first press turns insert mode on with a tall cursor,
    // the second returns to the thin one.
    auto o = run_case(d, Script().key(INS).snap().key(INS).snap().key(ESC));
    EXPECT_EQ(o.run.screen(0).s.cur_shape, CURSOR_NEAR_BLOCK);
    EXPECT_EQ(o.run.screen(1).s.cur_shape, CURSOR_THIN);
}

TEST(Typing, EndlessTypingStaysInsideTheBuffer) {
    // Many keys into short fields: the buffers keep their end (no '!' in the report).
    Dialog d;
    // Each field has only one or two places, and "x_x" has its place between fixed characters, so
    // nearly every key works at the edge of a buffer.
    d.fields = {{"_", 'a', " "}, {"x_x", 'A', " "}, {"__", 'C', "  "}};
    Script s;
    // Every round sends two keys. The first runs through a, 1, '.' and b; the second is mostly
    // '9', with Ins, Del or Backspace mixed in at intervals of 7, 11 and 13 so that they meet
    // changing cursor positions. Where intervals coincide the earlier test wins: round 77 sends
    // Ins.
    for (int i = 0; i < 200; i++)
        s.key("a1.b"[i % 4])
            .key(i % 7 == 0    ? static_cast<int>(INS)
                 : i % 11 == 0 ? static_cast<int>(DEL)
                 : i % 13 == 0 ? static_cast<int>(BS)
                               : '9');
    s.key(ESC);
    auto o = run_case(d, s);
    ASSERT_EQ(o.values.size(), 3u);
    for (auto& v : o.values) EXPECT_EQ(v.find('!'), std::string::npos) << v;
    // Zero means the child was not ended by a signal, which an overrun could cause even with the
    // string ends intact.
    EXPECT_EQ(o.run.signal, 0);
}

// ---- moving between fields ----

Dialog three(int prot2 = 0) {
    Dialog d;
    // Only the middle field can be protected, so it has an open field on either side to pass the
    // cursor to.
    d.fields = {{"___", 'a', "   "}, {"___", 'a', "   ", prot2}, {"___", 'a', "   "}};
    return d;
}

TEST(Movement, ThreeFieldsTable) {
    struct {
        const char* what;
        Dialog d;
        std::vector<int> keys;
        std::vector<std::string> want;
        // A field is validated when the user leaves it, in either direction, and also when PgDn or
        // Ctrl-Enter ends the dialog. Esc validates nothing, and a protected field adds no digit:
        // Enter, Up with the second field protected gives "13", because Up from the third lands on
        // the second and is sent forward to the third again.
        const char* visits;
        int exit;
    } cases[] = {
        {"Enter through all", three(), {ENTER, ENTER, ENTER}, {"   ", "   ", "   "}, "123", ENTER},
        {"Down on the last wraps", three(), {TAB, TAB, DOWN, 'q', ESC}, {"q  ", "   ", "   "}, "123", ESC},
        {"Up on the first goes last", three(), {UP, 'q', ESC}, {"   ", "   ", "q  "}, "1", ESC},
        {"Up goes back", three(), {ENTER, UP, 'q', ESC}, {"q  ", "   ", "   "}, "12", ESC},
        {"Left at the first place", three(), {ENTER, LEFT, 'q', ESC}, {"q  ", "   ", "   "}, "12", ESC},
        {"Backspace at the first place stays", three(), {BS, 'q', ESC}, {"q  ", "   ", "   "}, "", ESC},
        {"typing through moves on", three(), {'a', 'b', 'c', 'd', ESC}, {"abc", "d  ", "   "}, "1", ESC},
        {"Right past the end moves on",
         three(),
         {RIGHT, RIGHT, RIGHT, 'q', ESC},
         {"   ", "q  ", "   "},
         "1",
         ESC},
        {"PgDn ends", three(), {'z', PGDN}, {"z  ", "   ", "   "}, "1", PGDN},
        {"Ctrl-Enter ends", three(), {ENTER, LF}, {"   ", "   ", "   "}, "12", LF},
        {"protected passed forward", three(1), {ENTER, 'q', ESC}, {"   ", "   ", "q  "}, "1", ESC},
        {"protected sends back forward", three(1), {ENTER, UP, 'q', ESC}, {"   ", "   ", "q  "}, "13", ESC},
        {"protected, Enter on the last ends", three(1), {ENTER, ENTER}, {"   ", "   ", "   "}, "13", ENTER},
    };
    for (auto& c : cases) {
        Script s;
        for (int k : c.keys) s.key(k);
        auto o = run_case(c.d, s);
        EXPECT_EQ(o.values, c.want) << c.what;
        EXPECT_EQ(o.visits, c.visits) << c.what;
        EXPECT_EQ(o.key, c.exit) << c.what;
        EXPECT_FALSE(o.run.r.ran_out) << c.what;
    }
}

TEST(Movement, FiveDigitsLeaveTheFieldWithoutEnter) {
    Dialog d;
    d.fields = {{"___.__", 'Z', "     "}, {"___.__", 'Z', "     "}};
    // The fifth digit fills the first field and moves on by itself, so the 6 goes into the second.
    auto o = run_case(d, keys({'1', '2', '3', '4', '5', '6', ESC}));
    EXPECT_EQ(o.values[0], "12345");
    EXPECT_EQ(o.values[1], "00600");  // Esc keeps "6" the whole number 6
    // One field: back to its own start.
    d.fields = {{"___.__", 'Z', "     "}};
    // Back in the field by itself, the next digit starts a new number.
    o = run_case(d, keys({'1', '2', '3', '4', '5', '6', ESC}));
    EXPECT_EQ(o.values[0], "00600");
    // The visit comes from the fifth digit filling the field; the 6 and Esc add none.
    EXPECT_EQ(o.visits, "1");
}

TEST(Movement, EnterCountsFromTheGivenField) {
    Dialog d = three();
    // Enter on the first field is now enough to end the dialog, though two more fields follow.
    d.enter = 1;
    auto o = run_case(d, keys({ENTER}));
    EXPECT_EQ(o.key, ENTER);
    EXPECT_EQ(o.visits, "1");
}

TEST(Movement, RefusedValueKeepsTheUserOnTheField) {
    Dialog d = three();
    d.fields[0].refuse_n = true;
    // After the refusal the cursor is back at the first place, so 'y' replaces the 'n' instead of
    // following it.
    auto o = run_case(d, keys({'n', ENTER, 'y', ENTER, 'q', ESC}));
    EXPECT_EQ(o.values[0], "y  ");
    EXPECT_EQ(o.values[1], "q  ");
    EXPECT_EQ(o.visits, "11");
}

TEST(Movement, InvalidDateKeepsTheUserOnTheField) {
    Dialog d;
    d.fields = {{"__/__/__", 'D', "      "}, {"___", 'a', "   "}};
    auto o = run_case(d, keys({'2', '9', '0', '2', '8', '9', '2', '8', ENTER, 'q', ESC}));
    // Typed through, 290289 is refused and the cursor starts the field again;
    // 280289 is taken.
    EXPECT_EQ(o.values[0], "280289");
    EXPECT_EQ(o.values[1], "q  ");
    // The field's own validation is called both times, for the refused date as well as for the
    // accepted one.
    EXPECT_EQ(o.visits, "11");
    EXPECT_EQ(o.run.r.bells, 1);
}

TEST(Movement, AllFieldsProtectedEndsAtOnce) {
    Dialog d = three();
    for (auto& f : d.fields) f.prot = 1;
    // The script holds no keys at all: the dialog has to give up by itself and report Esc, not go
    // round the fields looking for an open one.
    auto o = run_case(d, Script());
    EXPECT_EQ(o.key, ESC);
    EXPECT_FALSE(o.run.r.ran_out);
}

TEST(Movement, MaskWithoutPlaceholdersIsPassedOver) {
    Dialog d;
    d.fields = {{"---", 'a', ""}, {"__", 'a', "  "}};
    // The dialog starts on the second field, since the first has no place to stand on. Up brings
    // the cursor back to the start of the second, where 'r' replaces the 'q'.
    auto o = run_case(d, keys({'q', UP, 'r', ESC}));
    EXPECT_EQ(o.values[1], "r ");  // Up from the second lands on the first, which passes on
    EXPECT_EQ(o.key, ESC);
    // With no other field to pass on to, the dialog ends as if Esc had been pressed.
    d.fields = {{"---", 'a', ""}};
    o = run_case(d, Script());
    EXPECT_EQ(o.key, ESC);
    EXPECT_FALSE(o.run.r.ran_out);
}

// ---- help inside the dialog ----

TEST(FieldHelp, SectionOfTheFieldIsShown) {
    Dialog d = three();
    d.fields[1].section = "negid   ";
    // The last F1 is spent on the open help window and does not reach the field, so the 'q' that
    // follows is typed as usual.
    auto o = run_case(d, Script().key(F1).snap().key(ENTER).key(F1).snap().key(F1).key('q').key(ESC));
    // First field has no section: nothing. Second: its help at (2, 2).
    EXPECT_NE(o.run.screen(0).text(3, 3, 18), "Negative help text");
    // The help window stands at (2, 2) and its text begins one column and one row further in,
    // inside the border.
    EXPECT_EQ(o.run.screen(1).text(3, 3, 18), "Negative help text");
    EXPECT_EQ(o.values[1], "q  ");
    EXPECT_EQ(o.helpkey, F1);
}

TEST(FieldHelp, OwnHelpRoutineGetsTheKeyAndTheDialogStays) {
    Dialog d = three();
    d.fields[0].own_help = true;
    // The field has both kinds of help, to show that its own routine takes the place of the
    // section.
    d.fields[0].section = "negid   ";
    auto o = run_case(d, Script().key('a').key(F1).snap().key('b').key(ESC));
    EXPECT_NE(o.run.screen(0).text(3, 3, 18), "Negative help text");
    // F1 first validates the field holding 'a', then calls the help routine, which adds "H1". The
    // closing Esc adds nothing.
    EXPECT_EQ(o.visits, "1H1");
    EXPECT_EQ(o.values[0], "b  ");  // back on the first place of the same field
    EXPECT_EQ(o.helpkey, F1);       // the help key is given back after the dialog
}

}  // namespace
