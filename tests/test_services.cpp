// Shared services: window shadows, the numbered error window core, function-key
// boxes, the printer and the date text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "support/harness.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/thelp.h"
#include "window/twindow.h"

using harness::Script;

namespace {

// Runs small scripted programs against the window, printer and date services and checks the
// snapshots, printer bytes and return status they leave. Usually a test puts a function or lambda
// in body, with any parameters in a global such as shadow_rect or err, and then calls run, since a
// body takes no arguments. A body that waits for a key gives the script's snap a known moment; the
// next key lets it go on. What the screen cannot show comes back as the return value, read as
// r.r.status, or through the printer. The globals keep their values between cases, so they must be
// set before run.
std::function<int()> body;
int run_body() { return body(); }

// Without a directory from the caller the body gets a fresh temporary one, which lasts until the
// run has returned. A test that needs files in place, such as help files, passes its own dir.
harness::Run run(const Script& s, script::Options opt = {}, const harness::TempDir* dir = nullptr) {
    harness::TempDir own;
    return harness::run(run_body, s, dir ? dir->path : own.path, std::move(opt), 30);
}

// Gives the cells varied contents, so a cell that is saved, moved or restored wrongly stands out.
// Characters run from 33 to 232 and attributes from 1 to 104, so no cell is blank or has attribute
// 0. Tests work the same formulas out again for the expected screen, so a change here must be made
// there too.
void paint_pattern() {
    // A cell is two bytes, the character low and the attribute high, so a row takes 160 bytes.
    // Cell (6, 21) gets attribute 27 % 127 + 1 = 28.
    for (int y = 0; y < 25; y++)
        for (int x = 0; x < 80; x++)
            vpoke(VSG, y * 160 + x * 2, ((x * 7 + y * 3) % 200 + 33) | (((x + y) % 127 + 1) << 8));
}

// ---- shadows ----

struct Rect {
    int x, y, h, w;
};

// The shadow cells of a window as it stands after establish_window, in their
// order, those on the screen only.
std::vector<int> shadow_cells(Rect r) {
    // The bottom row comes first, w cells shifted right by one, then the right column, h - 1
    // cells, as the corner is already in the row. A cell off the screen is kept as -1, so that
    // positions still match those in the save buffer.
    std::vector<int> cells;
    for (int x = r.x + 1; x <= r.x + r.w; x++)
        cells.push_back(x < 80 && r.y + r.h < 25 ? (r.y + r.h) * 80 + x : -1);
    for (int y = r.y + 1; y <= r.y + r.h - 1; y++)
        cells.push_back(r.x + r.w < 80 && y < 25 ? y * 80 + r.x + r.w : -1);
    return cells;
}

Rect shadow_rect;
// Window shown, then its shadow, then the shadow removed: one snapshot each.
// The save buffer goes to the printer, one cell as 4 hex digits.
int run_shadow() {
    paint_pattern();
    WINDOW* w = establish_window(shadow_rect.x, shadow_rect.y, shadow_rect.h, shadow_rect.w);
    display_window(w);
    // Each get_char holds the screen for one snapshot; the three of them must match the three snap
    // and key pairs in the script.
    get_char();
    int* sha = shadow_on(w);
    if (!sha) return 2;
    // The mask keeps each cell to exactly four digits, since the test cuts the printer text at
    // every fourth character.
    for (int i = 0; i < w->_ww + w->_wh - 1; i++) printer_printf("%04x", sha[i] & 0xFFFF);
    get_char();
    shadow_off(w, sha);
    get_char();
    delete_window(w);
    return 0;
}

TEST(Shadow, CellsSavedShadedAndRestored) {
    // on_screen is counted by hand as a check on shadow_cells itself. For the middle window the
    // row below gives 50 cells, columns 16 to 65, and the column at 65 gives rows 11 to 14,
    // together 54.
    struct {
        const char* what;
        Rect r;
        int on_screen;
    } cases[] = {
        {"middle", {15, 10, 5, 50}, 54},       {"bottom-right corner", {60, 20, 5, 20}, 0},
        {"right edge", {70, 5, 5, 10}, 9},      // row 10 columns 71..79
        {"bottom row", {5, 22, 3, 10}, 0 + 2},  // column 15, rows 23 and 24
        {"whole screen", {0, 0, 25, 80}, 0},
    };
    for (auto& c : cases) {
        shadow_rect = c.r;
        body = run_shadow;
        auto r = run(Script().snap().key('a').snap().key('a').snap().key('a'));
        ASSERT_EQ(r.r.status, 0) << c.what;
        ASSERT_GE(r.snaps(), 3u) << c.what;
        auto before = r.screen(0), shaded = r.screen(1), after = r.screen(2);
        // The window as placed (pulled inside the screen).
        Rect placed = c.r;
        // The size is cut before the position, so that 80 - w and 25 - h cannot go below zero. The
        // five cases here already fit and come through unchanged.
        placed.w = std::min(placed.w, 80);
        placed.h = std::min(placed.h, 25);
        placed.x = std::min(placed.x, 80 - placed.w);
        placed.y = std::min(placed.y, 25 - placed.h);
        auto cells = shadow_cells(placed);
        std::set<int> shade;
        for (int i : cells)
            if (i >= 0) shade.insert(i);
        EXPECT_EQ(static_cast<int>(shade.size()), c.on_screen) << c.what;
        for (int i = 0; i < 2000; i++) {
            // Shading keeps the character in the low byte and sets the attribute to 07; a cell
            // outside the shadow must not change at all. The third snapshot is taken with the
            // window still up, so it must equal the first one completely.
            unsigned short b = before.s.cells[i], s = shaded.s.cells[i];
            if (shade.contains(i)) {
                EXPECT_EQ(s, (b & 0xFF) | 0x0700) << c.what << " cell " << i;
            } else {
                ASSERT_EQ(s, b) << c.what << " cell " << i;
            }
            ASSERT_EQ(after.s.cells[i], b) << c.what << " cell " << i;
        }
        // The buffer holds w + h - 1 cells in shadow order; off-screen ones carry nothing.
        ASSERT_EQ(r.r.printer.size(), cells.size() * 4) << c.what;
        for (size_t k = 0; k < cells.size(); k++) {
            // An off-screen place must hold 0 in the buffer, which also shows that it is filled in
            // and not skipped.
            int want = cells[k] >= 0 ? before.s.cells[cells[k]] : 0;
            EXPECT_EQ(std::stoi(r.r.printer.substr(k * 4, 4), nullptr, 16), want) << c.what << " " << k;
        }
    }
}

int run_shadow_odd() {
    WINDOW fake{};
    int ok = shadow_on(&fake) == nullptr;  // not a window of the list
    shadow_off(nullptr, nullptr);          // a null buffer is ignored
    WINDOW* w = establish_window(2, 2, 3, 3);
    display_window(w);
    // The pattern is painted over the window after it is displayed, so a shadow_off that wrote
    // anything for the null buffer would show up as a wrong character.
    paint_pattern();
    shadow_off(w, nullptr);
    get_char();
    return ok;
}

TEST(Shadow, NullBufferAndStrangerWindowAreIgnored) {
    harness::TempDir dir;
    auto r = harness::run(run_shadow_odd, Script().snap().key('a'), dir.path);
    EXPECT_EQ(r.r.status, 1);
    for (int y = 0; y < 25; y++)
        for (int x = 0; x < 80; x++) ASSERT_EQ(r.screen(0).ch(x, y), (x * 7 + y * 3) % 200 + 33);
}

// ---- error window ----

const char* kErr2 = "Printer Not Ready. [ENTER] to Try Again.";
const char* kErr6 = "No File Name Entry. [ENTER] to Go Back.";
const char* kErr9 = "Entry Resulted in an Unusable Time Calculation. [ENTER] to Go Back.";

// Arguments for one error_window call, read by run_error through err. The defaults are the usual
// form: row 17, with shadow, closed by Enter. A give_up of 0 means that there is no second closing
// key.
struct ErrCall {
    const char* msg;
    int row = 17;
    bool shadow = true;
    int waitkey = ENTER;
    bool mono = false;
    bool switch_help = false;
    int give_up = 0;
};
ErrCall err;

// The adapter found decides the colours: driver 7 selects the monochrome form. With switch_help
// the error window is given the error help file and the file to go back to, and the body then
// waits for one more key so that the script can open the program's own help.
int run_error() {
    paint_pattern();
    int drv, mode;
    detect_adapter(&drv, &mode);
    if (err.switch_help) load_help("own.hlp");
    int key = error_window(err.msg, "err1    ", err.row, err.shadow, err.waitkey,
                           err.switch_help ? "bwerr.hlp" : nullptr, err.switch_help ? "own.hlp" : nullptr,
                           drv == 7, err.give_up);
    if (err.switch_help) {
        set_help("mine    ", 1, 1);
        return get_char();
    }
    // The closing key, as returned and as remembered for the caller's caller.
    return key == last_error_key() ? key : 1;
}

TEST(ErrorWindow, MessageCentredOnItsLine) {
    // The line inside the frame is 68 columns, 6 to 73, and an odd blank goes to the left. Error 6
    // has 39 characters, which leaves 29 blanks, 15 of them in front; error 2 has 40, which leaves
    // 28, so 14.
    struct {
        const char* msg;
        int blanks;
    } cases[] = {{kErr9, 1}, {kErr6, 15}, {kErr2, 14}};
    for (auto& c : cases) {
        err = ErrCall{c.msg};
        body = run_error;
        auto r = run(Script().snap().key(ENTER));
        auto s = r.screen(0);
        int n = static_cast<int>(strlen(c.msg));
        EXPECT_EQ(s.text(6, 18, c.blanks + n), std::string(c.blanks, ' ') + c.msg) << c.msg;
        // Error 9 fills the line up to the frame.
        EXPECT_EQ(s.ch(6 + c.blanks + n, 18), 6 + c.blanks + n == 74 ? 0xB3 : ' ') << c.msg;
    }
}

TEST(ErrorWindow, FrameTitleColoursAndShadow) {
    struct {
        bool mono;
        int normal, title;
    } cases[] = {{false, 0x4E, 0xCE}, {true, 0x70, 0xF0}};
    // The title's attribute is the normal one with bit 7 set: 4E becomes CE, and 70 becomes F0.
    for (auto& c : cases) {
        err = ErrCall{kErr2};
        body = run_error;
        script::Options opt;
        opt.monochrome = c.mono;
        auto r = run(Script().snap().key(ENTER), opt);
        auto s = r.screen(0);
        EXPECT_EQ(s.ch(5, 17), 0xDA);
        EXPECT_EQ(s.ch(74, 19), 0xD9);
        // " ERROR CONDITION " (17) centred on 68 columns: 25 line characters first.
        EXPECT_EQ(s.text(31, 17, 17), " ERROR CONDITION ");
        EXPECT_EQ(s.ch(30, 17), 0xC4);
        EXPECT_EQ(s.attr(31, 17), c.title);
        EXPECT_EQ(s.attr(30, 17), c.normal);
        EXPECT_EQ(s.attr(20, 18), c.normal);
        EXPECT_EQ(s.attr(6, 20), 0x07);  // shadow row
        EXPECT_EQ(s.attr(75, 20), 0x07);
        EXPECT_EQ(s.attr(75, 18), 0x07);  // shadow column
        // The shadow starts one column in and one row down, so the cells at its two open ends keep
        // the pattern: attribute 26 at (5, 20) and 93 at (75, 17), neither of which is 07.
        EXPECT_NE(s.attr(5, 20), 0x07);
        EXPECT_NE(s.attr(75, 17), 0x07);
    }
}

TEST(ErrorWindow, LauncherFormAtRow18WithoutShadow) {
    err = ErrCall{"No Black and White Printing Module. [F2] to return to DOS", 18, false, F2};
    body = run_error;
    auto r = run(Script().snap().key(F2));
    auto s = r.screen(0);
    EXPECT_EQ(s.ch(5, 18), 0xDA);
    EXPECT_EQ(s.ch(74, 20), 0xD9);
    // No shadow: the cells beside and below keep the screen's attributes.
    EXPECT_EQ(s.attr(75, 19), (75 + 19) % 127 + 1);
    EXPECT_EQ(s.attr(6, 21), (6 + 21) % 127 + 1);
}

TEST(ErrorWindow, OnlyTheWaitKeyOrTheGiveUpKeyDismisses) {
    struct {
        int waitkey, give_up, closing;
        std::vector<int> others;
    } cases[] = {
        {ENTER, 0, ENTER, {ESC, F2, 'a', 'A', ' ', F10}},
        {F2, 0, F2, {ENTER, ESC, 'a', F1, F3}},
        {ENTER, F2, F2, {ESC, 'a', F3, F10}},
        {ENTER, F2, ENTER, {ESC, 'q'}},
    };
    for (auto& c : cases) {
        err = ErrCall{kErr2, 17, true, c.waitkey};
        err.give_up = c.give_up;
        body = run_error;
        Script s;
        // The wrong keys go in before the snapshot, so the title found there proves that the
        // window outlived them. The status then tells which key closed it.
        for (int k : c.others) s.key(k);
        s.snap().key(c.closing);
        auto r = run(s);
        EXPECT_EQ(r.r.status, c.closing) << c.waitkey;
        EXPECT_FALSE(r.r.ran_out) << c.waitkey;
        EXPECT_EQ(r.screen(0).text(31, 17, 17), " ERROR CONDITION ") << c.waitkey;
        // Gone, and the screen under it and its shadow is back.
        auto fin = r.final_screen();
        for (int y = 0; y < 25; y++)
            for (int x = 0; x < 80; x++) ASSERT_EQ(fin.ch(x, y), (x * 7 + y * 3) % 200 + 33) << x << "," << y;
    }
}

TEST(ErrorWindow, HelpSwitchesToTheErrorFileAndBack) {
    harness::TempDir dir;
    // The file is written in upper case and asked for as bwerr.hlp, so the test also relies on the
    // name being found whatever its case. Topic names are padded to eight characters, as in the
    // calls.
    dir.write("BWERR.HLP", "<err1    >\nError one explained\n<end>\n");
    dir.write("own.hlp", "<mine    >\nThe program's own help\n<end>\n");
    err = ErrCall{kErr2};
    err.switch_help = true;
    body = run_error;
    // The first F1 opens the error topic and the second closes it; Enter then ends the error
    // window. The next F1 must show the program's own file again, and q is left for the body's
    // get_char.
    auto r = run(Script().key(F1).snap().key(F1).key(ENTER).key(F1).snap().key(F1).key('q'), {}, &dir);
    EXPECT_EQ(r.screen(0).text(2, 2, 19), "Error one explained");
    EXPECT_EQ(r.screen(1).text(2, 2, 22), "The program's own help");
    EXPECT_EQ(r.r.status, 'q');
}

int run_launcher_error() {
    load_help("tvl2.hlp");
    // With null for both help files the topic is looked up in the file already loaded, here
    // tvl2.hlp.
    error_window("Can not open Paramreter File. [F2] to return to DOS.", "err4    ", 18, false, F2, nullptr,
                 nullptr, false);
    return 0;
}

TEST(ErrorWindow, LauncherTopicComesFromItsOwnFile) {
    harness::TempDir dir;
    dir.write("tvl2.hlp", "<mainmen >\nMenu help\n<err4    >\nParameter file help\n<end>\n");
    auto r = harness::run(run_launcher_error, Script().key(F1).snap().key(F1).key(F2), dir.path);
    EXPECT_EQ(r.screen(0).text(2, 2, 19), "Parameter file help");
    EXPECT_EQ(r.r.status, 0);
}

// ---- function-key boxes ----

int run_fkeys() {
    int drv, mode;
    detect_adapter(&drv, &mode);
    WINDOW* a = fkey_box(48, 5, "  READ", drv == 7);
    WINDOW* b = fkey_box(0, 1, "  HELP", drv == 7);
    // Key numbers 0 and 8 must give no box; bad is 1 only when both are refused.
    int bad = fkey_box(10, 0, "x", false) == nullptr && fkey_box(10, 8, "x", false) == nullptr;
    get_char();
    delete_window(b);
    delete_window(a);
    return bad;
}

TEST(FunctionKeys, BoxOnTheBottomRows) {
    struct {
        bool mono;
        int attr;
    } cases[] = {{false, 0x4F}, {true, 0x70}};
    for (auto& c : cases) {
        body = run_fkeys;
        script::Options opt;
        opt.monochrome = c.mono;
        auto r = run(Script().snap().key('a'), opt);
        EXPECT_EQ(r.r.status, 1);
        auto s = r.screen(0);
        EXPECT_EQ(s.ch(48, 22), 0xC9);
        EXPECT_EQ(s.ch(57, 22), 0xBB);
        EXPECT_EQ(s.ch(48, 24), 0xC8);
        EXPECT_EQ(s.ch(57, 24), 0xBC);
        EXPECT_EQ(s.ch(48, 23), 0xBA);
        // The key's name sits in the top border: ten columns less two corners leave eight, filled
        // by two line characters, four for the name and two more.
        EXPECT_EQ(s.text(49, 22, 8), harness::cp437("══") + " F5 " + harness::cp437("══"));
        EXPECT_EQ(s.text(49, 23, 8), "  READ  ");
        EXPECT_EQ(s.text(1, 22, 8), harness::cp437("══") + " F1 " + harness::cp437("══"));
        EXPECT_EQ(s.text(1, 23, 6), "  HELP");
        EXPECT_EQ(s.attr(50, 23), c.attr);
        EXPECT_EQ(s.attr(48, 22), c.attr);
        EXPECT_EQ(s.attr(52, 22), c.attr);
    }
}

// ---- printer and date ----

TEST(Printer, ReadyOnlyOnStatus90) {
    // The whole byte must equal 90 hex. 98, D0, B0 and 91 add one bit to it, so a test of the 90
    // bits alone would wrongly pass them; 10 and 80 each lack one.
    struct {
        int status;
        int ready;
    } cases[] = {
        {0x90, 1}, {0x10, 0}, {0x80, 0}, {0x98, 0}, {0xD0, 0}, {0x00, 0}, {0xB0, 0}, {0x91, 0},
    };
    for (auto& c : cases) {
        body = [] { return printer_status(); };
        script::Options opt;
        opt.printer_status = c.status;
        EXPECT_EQ(run(Script(), opt).r.status, c.ready) << std::hex << c.status;
    }
    // A status change during the run is seen by the next test.
    body = [] {
        // The first answer counts double, so one number tells both: 0 and then 1 gives 1, while a
        // printer ready from the start would give 2 or 3.
        int a = printer_status();
        get_char();
        return a * 2 + printer_status();
    };
    script::Options busy;
    busy.printer_status = 0x10;
    EXPECT_EQ(run(Script().printer(0x90).key('a'), busy).r.status, 1);
}

TEST(Printer, BytesGoOutUnchangedAndUncut) {
    body = [] {
        // The literal is split because E is a hex digit and would be taken into the \x1b escape.
        // The length of 5 carries the output past the zero byte, where a string function would
        // stop.
        printer_write(
            "\x1b"
            "E\0\r\n",
            5);
        printer_write("ignored", 0);
        // The 5000 characters check that long formatted text is not cut to a fixed buffer.
        std::string big(5000, 'x');
        printer_printf("%s|%d|%5.2f|%%", big.c_str(), 42, 3.14159);
        printer_printf("%s", "");
        return 0;
    };
    auto r = run(Script());
    EXPECT_EQ(r.r.printer, std::string("\x1b"
                                       "E\0\r\n",
                                       5) +
                               std::string(5000, 'x') + "|42| 3.14|%");
}

TEST(Date, DayMonthYearText) {
    struct {
        int y, m, d;
        const char* want;
    } cases[] = {
        {1993, 4, 8, "08 APR 1993"},  {2026, 12, 5, "05 DEC 2026"},  {2000, 1, 31, "31 JAN 2000"},
        {1999, 2, 1, "01 FEB 1999"},  {2001, 3, 15, "15 MAR 2001"},  {2002, 5, 9, "09 MAY 2002"},
        {2003, 6, 10, "10 JUN 2003"}, {2004, 7, 4, "04 JUL 2004"},   {2005, 8, 20, "20 AUG 2005"},
        {2006, 9, 30, "30 SEP 2006"}, {2007, 10, 11, "11 OCT 2007"}, {2008, 11, 29, "29 NOV 2008"},
    };
    for (auto& c : cases) {
        body = [] {
            char out[16];
            // The Q filling shows how far date_text writes: 11 characters and a zero byte make 12,
            // so the thirteenth byte must still be Q.
            memset(out, 'Q', sizeof out);
            date_text(out);
            printer_write(out, 13);
            return 0;
        };
        script::Options opt;
        opt.year = c.y;
        opt.month = c.m;
        opt.day = c.d;
        auto r = run(Script(), opt);
        // The length of 2 is needed, because a string built from the bare literal would end at its
        // zero byte and be empty.
        EXPECT_EQ(r.r.printer, std::string(c.want) + std::string("\0Q", 2)) << c.want;
    }
}

}  // namespace
