// The terminal renderer: frames in, bytes out. A small terminal model below
// plays the bytes back, so that every frame can be checked cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "codec_cp437.h"
#include "codec_render.h"
#include "ibmpc.h"

namespace {

constexpr int COLS = 80, ROWS = 25;

// Understands exactly what the renderer may send (autowrap off, raw output)
// and records anything else as an error.
struct Terminal {
    struct Cell {
        char32_t ch = ' ';
        Pen pen;
    };
    int cols, rows;
    std::vector<Cell> cells;
    int x = 0, y = 0;
    Pen pen;
    bool cursor_visible = true;
    int style = 0;
    int top = 0, bottom;  // scrolling region
    bool region = false;  // set explicitly: a line feed at its bottom scrolls it
    std::string error;

    Terminal(int c, int r) : cols(c), rows(r), cells(static_cast<std::size_t>(c * r)), bottom(r - 1) {}

    // The line scrolled in is filled with junk: the renderer must not count on
    // what a terminal puts there.
    void scroll(int dir) {
        for (int row = dir > 0 ? top : bottom; dir > 0 ? row < bottom : row > top; row += dir)
            for (int cx = 0; cx < cols; ++cx) at(cx, row) = at(cx, row + dir);
        for (int cx = 0; cx < cols; ++cx) at(cx, dir > 0 ? bottom : top) = Cell{'#', pen};
    }

    Cell& at(int cx, int cy) { return cells[static_cast<std::size_t>(cy) * cols + cx]; }

    void fail(const std::string& what) {
        if (error.empty()) error = what;
    }

    void sgr(const std::vector<int>& p) {
        std::vector<int> params = p.empty() ? std::vector<int>{0} : p;
        for (int v : params) {
            if (v == 0)
                pen = Pen{};
            else if (v == 1)
                pen.bold = true;
            else if (v == 4)
                pen.underline = true;
            else if (v == 5)
                pen.blink = true;
            else if (v == 7)
                pen.reverse = true;
            else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || v == 39)
                pen.fg = v;
            else if ((v >= 40 && v <= 47) || v == 49)
                pen.bg = v;
            else
                fail("SGR " + std::to_string(v));
        }
    }

    void csi(const std::string& s, std::size_t& i) {
        bool priv = false;
        if (i < s.size() && s[i] == '?') {
            priv = true;
            ++i;
        }
        std::vector<int> p;
        std::string num;
        bool any = false;
        for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); ++i) {
            any = true;
            if (s[i] == ';') {
                p.push_back(num.empty() ? 0 : std::stoi(num));
                num.clear();
            } else {
                num += s[i];
            }
        }
        if (any) p.push_back(num.empty() ? 0 : std::stoi(num));
        bool space = i < s.size() && s[i] == ' ';
        if (space) ++i;
        if (i >= s.size()) return fail("cut-off sequence");
        char f = s[i++];
        auto arg = [&](std::size_t k, int def) { return k < p.size() && p[k] > 0 ? p[k] : def; };
        if (priv) {
            if (p == std::vector<int>{25} && (f == 'h' || f == 'l'))
                cursor_visible = f == 'h';
            else
                fail(std::string("private mode ") + f);
            return;
        }
        if (space) {
            if (f == 'q')
                style = arg(0, 0);
            else
                fail("intermediate");
            return;
        }
        switch (f) {
        case 'H':
            y = arg(0, 1) - 1;
            x = arg(1, 1) - 1;
            break;
        case 'A': y -= arg(0, 1); break;
        case 'B': y += arg(0, 1); break;
        case 'C': x += arg(0, 1); break;
        case 'D': x -= arg(0, 1); break;
        case 'G': x = arg(0, 1) - 1; break;
        case 'm': sgr(p); return;
        case 'X': {  // erase: blanks in the background colour only, the cursor stays
            Pen erased;
            erased.bg = pen.bg;
            for (int k = 0; k < arg(0, 1) && x + k < cols; ++k) at(x + k, y) = Cell{' ', erased};
            return;
        }
        case 'r':
            top = arg(0, 1) - 1;
            bottom = arg(1, rows) - 1;
            if (top >= bottom || bottom >= rows) return fail("bad scrolling region");
            region = !p.empty();
            x = y = 0;
            return;
        case 'J':
            if (arg(0, 0) != 2) return fail("partial erase");
            for (auto& c : cells) c = Cell{' ', pen};
            return;
        default: return fail(std::string("CSI ") + f);
        }
        if (x < 0 || y < 0 || x >= cols || y >= rows) fail("cursor moved off the screen");
        x = std::clamp(x, 0, cols - 1);
        y = std::clamp(y, 0, rows - 1);
    }

    void feed(const std::string& s) {
        for (std::size_t i = 0; i < s.size();) {
            auto c = static_cast<unsigned char>(s[i]);
            if (c == 0x1b && i + 1 < s.size() && s[i + 1] == 'M') {  // reverse index
                i += 2;
                if (y == top && region)
                    scroll(-1);
                else if (y > 0)
                    --y;
                continue;
            }
            if (c == 0x1b) {
                if (i + 1 >= s.size() || s[i + 1] != '[') return fail("ESC without [");
                i += 2;
                csi(s, i);
                continue;
            }
            ++i;
            if (c == '\r') {
                x = 0;
                continue;
            }
            if (c == '\n') {
                if (y == bottom && region)
                    scroll(1);
                else if (y == rows - 1)
                    fail("line feed on the last row scrolls the screen");
                else
                    ++y;
                continue;
            }
            if (c == '\b') {
                if (x > 0) --x;
                continue;
            }
            if (c < 0x20 || c == 0x7f) {
                fail("raw control byte " + std::to_string(c));
                continue;
            }
            char32_t u = c;
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (c >= 0x80) u = c & (0x3F >> more);
            for (int k = 0; k < more && i < s.size(); ++k)
                u = (u << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
            at(x, y) = Cell{u, pen};
            if (x < cols - 1) ++x;  // autowrap off: the last column is written over
        }
    }
};

struct Screen {
    std::vector<unsigned short> cells =
        std::vector<unsigned short>(static_cast<std::size_t>(COLS) * ROWS, 0x0720);
    int cur_x = 0, cur_y = 25, shape = CURSOR_HIDDEN;
    Frame frame() const { return Frame{cells.data(), cur_x, cur_y, shape}; }
    void put(int x, int y, int ch, int attr) {
        cells[static_cast<std::size_t>(y) * COLS + x] = static_cast<unsigned short>((attr << 8) | ch);
    }
    void text(int x, int y, const std::string& s, int attr) {
        for (unsigned char c : s) put(x++, y, c, attr);
    }
};

// A window-like screen: double frame, a title and some text.
Screen framed_screen() {
    Screen s;
    for (int x = 0; x < COLS; ++x) {
        s.put(x, 0, 0xCD, 0x1F);
        s.put(x, 21, 0xCD, 0x1F);
    }
    for (int y = 0; y < 22; ++y) {
        s.put(0, y, 0xBA, 0x1F);
        s.put(79, y, 0xBA, 0x1F);
    }
    s.put(0, 0, 0xC9, 0x1F);
    s.put(79, 0, 0xBB, 0x1F);
    s.put(0, 21, 0xC8, 0x1F);
    s.put(79, 21, 0xBC, 0x1F);
    for (int y = 1; y < 21; ++y)
        for (int x = 1; x < 79; ++x) s.put(x, y, ' ', 0x17);
    s.text(23, 0, " BLACK AND WHITE PRINTING MODULE ", 0x1E);
    s.text(5, 3, "Date: --------------- 22 DEC 2026", 0x17);
    s.text(5, 5, "Negative ID: --------", 0x17);
    return s;
}

// What the cell must look like on the terminal.
void expect_shown(const Terminal& t, const Screen& s, const TermCaps& caps, const std::string& where) {
    ASSERT_TRUE(t.error.empty()) << where << ": " << t.error;
    for (int y = 0; y < ROWS; ++y) {
        for (int x = 0; x < COLS; ++x) {
            unsigned short cell = s.cells[static_cast<std::size_t>(y) * COLS + x];
            auto code = static_cast<unsigned char>(cell & 0xFF);
            bool concealed = false;
            Pen want = pen_for(static_cast<unsigned char>(cell >> 8), caps, &concealed);
            bool blank = code == 0 || code == ' ' || concealed;
            const auto& got = t.cells[static_cast<std::size_t>(y) * t.cols + x];
            ASSERT_EQ(got.ch, blank ? U' ' : cp437_unicode[code]) << where << " at " << x << "," << y;
            if (blank) {
                ASSERT_EQ(got.pen.bg, want.bg) << where << " at " << x << "," << y;
                ASSERT_EQ(got.pen.reverse, want.reverse) << where << " at " << x << "," << y;
                ASSERT_EQ(got.pen.underline, want.underline) << where << " at " << x << "," << y;
            } else {
                ASSERT_TRUE(got.pen == want) << where << " at " << x << "," << y;
            }
        }
    }
    bool visible = s.cur_y < ROWS && !((s.shape >> 8) & 0x20);
    ASSERT_EQ(t.cursor_visible, visible) << where;
    if (visible) {
        EXPECT_EQ(t.x, s.cur_x) << where;
        EXPECT_EQ(t.y, s.cur_y) << where;
        if (caps.cursor_shape) {
            EXPECT_EQ(t.style, s.shape == CURSOR_NEAR_BLOCK || s.shape == CURSOR_TALL_BLOCK ? 2 : 4) << where;
        }
    }
}

int sgr_count(const std::string& out) {
    int n = 0;
    for (std::size_t p = out.find("\x1b["); p != std::string::npos; p = out.find("\x1b[", p + 1)) {
        std::size_t q = p + 2;
        while (q < out.size() && ((out[q] >= '0' && out[q] <= '9') || out[q] == ';')) ++q;
        if (q < out.size() && out[q] == 'm') ++n;
    }
    return n;
}

const TermCaps colour16{16, true}, colour8{8, false}, mono{0, true};
const TermCaps erasing16{16, true, true}, erasing8{8, false, true};

TEST(TermRender, RandomFramesPlayBackExactly) {
    const unsigned char glyphs[] = {' ',  0,    'A',  'z',  '7',  0xC9, 0xCD, 0xBA, 0xDB,
                                    0xB0, 0x01, 0x10, 0x1B, 0x7F, 0xE1, 0x82, 0xFF};
    const int attrs[] = {0x07, 0x0F, 0x70, 0x1F, 0x17, 0x4E, 0x01, 0x09, 0x00, 0x87, 0x78, 0x30, 0x0E};
    const int shapes[] = {CURSOR_HIDDEN, CURSOR_NORMAL, CURSOR_NEAR_BLOCK, CURSOR_TALL_BLOCK, CURSOR_THIN};
    for (const TermCaps& caps : {colour16, colour8, mono, erasing16, erasing8}) {
        for (int width : {80, 100}) {  // a wider terminal: the cursor does not stop at column 79
            std::mt19937 rng(1234u + static_cast<unsigned>(width + caps.colors + caps.erase));
            auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            Terminal t(width, 25);
            TermState st;
            Screen s = framed_screen();
            t.feed(render_full(s.frame(), caps, st));
            expect_shown(t, s, caps, "first frame");
            for (int round = 0; round < 300; ++round) {
                Screen before = s;
                int changes = pick(4) == 0 ? 1 : pick(3) == 0 ? 200 : 1 + pick(12);
                int kind = pick(3);
                if (kind == 2) {  // a band of rows moves a line up or down; the columns outside a window stay
                    int top = pick(ROWS - 2), bottom = top + 2 + pick(ROWS - top - 2);
                    int left = pick(3) == 0 ? 0 : pick(20), right = pick(3) == 0 ? COLS : COLS - pick(20);
                    bool up = pick(2);
                    for (int k = 0; k < bottom - top; ++k) {
                        int y = up ? top + k : bottom - k;
                        for (int x = left; x < right; ++x)
                            s.cells[static_cast<std::size_t>(y) * COLS + x] =
                                before.cells[static_cast<std::size_t>(up ? y + 1 : y - 1) * COLS + x];
                    }
                    int fresh = up ? bottom : top;
                    for (int x = left; x < right; ++x)
                        s.put(x, fresh, glyphs[pick(sizeof glyphs)],
                              attrs[pick(sizeof attrs / sizeof attrs[0])]);
                } else if (kind == 1) {  // a filled rectangle, as a window
                    int x0 = pick(COLS), y0 = pick(ROWS), w = 1 + pick(COLS - x0), h = 1 + pick(ROWS - y0);
                    int ch = glyphs[pick(sizeof glyphs)], attr = attrs[pick(sizeof attrs / sizeof attrs[0])];
                    for (int y = y0; y < y0 + h; ++y)
                        for (int x = x0; x < x0 + w; ++x) s.put(x, y, ch, attr);
                } else {
                    for (int k = 0; k < changes; ++k)
                        s.put(pick(COLS), pick(ROWS), glyphs[pick(sizeof glyphs)],
                              attrs[pick(sizeof attrs / sizeof attrs[0])]);
                }
                s.shape = shapes[pick(5)];
                s.cur_x = pick(COLS);
                s.cur_y = pick(6) == 0 ? 25 : pick(ROWS);
                Frame old = before.frame();
                t.feed(render_frame(&old, s.frame(), caps, st));
                expect_shown(t, s, caps,
                             "colours " + std::to_string(caps.colors) + " erase " +
                                 std::to_string(caps.erase) + " width " + std::to_string(width) + " round " +
                                 std::to_string(round));
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(TermRender, UnchangedFrameSendsNothing) {
    Screen s = framed_screen();
    s.cur_x = 10;
    s.cur_y = 5;
    s.shape = CURSOR_NORMAL;
    TermState st;
    render_full(s.frame(), colour16, st);
    Frame f = s.frame();
    EXPECT_EQ(render_frame(&f, s.frame(), colour16, st), "");
}

TEST(TermRender, OneCellChangeCostsAFewBytesAndAFullRepaintAHundredTimesMore) {
    Screen s = framed_screen();
    TermState st;
    std::string full = render_full(s.frame(), colour16, st);
    Screen next = s;
    next.put(40, 23, 'X', 0x07);
    Frame old = s.frame();
    std::string one = render_frame(&old, next.frame(), colour16, st);
    EXPECT_EQ(one, "\x1b[24;41HX");  // one jump, no SGR: the pen is already right
    EXPECT_GE(full.size(), 100 * one.size());
}

TEST(TermRender, OnlyChangedCellsGoOut) {
    Screen s = framed_screen();
    TermState st;
    render_full(s.frame(), colour16, st);
    Screen next = s;
    next.text(18, 5, "12345678", 0x17);  // replaces "--------"
    next.put(5, 20, 'Q', 0x17);
    Frame old = s.frame();
    std::string out = render_frame(&old, next.frame(), colour16, st);
    EXPECT_EQ(out, "\x1b[6;19H\x1b[44m12345678\x1b[21;6HQ");
}

// An editor-like window: a frame, text lines inside, a box beside them.
Screen text_window(int first_line) {
    Screen s = framed_screen();
    for (int y = 2; y < 21; ++y) {
        s.put(3, y, 0xB3, 0x1E);
        s.put(76, y, 0xB3, 0x1E);
        // every line different from its neighbours all along
        std::string line;
        int n = first_line + y;
        for (int k = 0; k < 72; ++k)
            line += static_cast<char>((n * 7 + k * (n % 5 + 1)) % 3 == 0 ? ' ' : 'A' + (n * 11 + k * 3) % 26);
        s.text(4, y, line, 0x1E);
    }
    s.text(1, 18, "XY", 0x4F);  // left alone by the scroll
    return s;
}

TEST(TermRender, BandMovedByOneLineScrollsOnTheTerminal) {
    struct Case {
        const char* what;
        int from, to;
        std::string region;
    } cases[] = {
        {"text moves up", 100, 101, "\x1b[3;21r\x1b[21H\n\x1b[r"},
        {"text moves down", 101, 100, "\x1b[3;21r\x1b[3H\x1bM\x1b[r"},
    };
    for (const auto& c : cases) {
        for (const TermCaps& caps : {colour16, mono}) {
            Screen a = text_window(c.from), b = text_window(c.to);
            Terminal t(80, 25);
            TermState st;
            t.feed(render_full(a.frame(), caps, st));
            Frame old = a.frame();
            std::string out = render_frame(&old, b.frame(), caps, st);
            t.feed(out);
            expect_shown(t, b, caps, c.what);
            EXPECT_EQ(out.rfind(c.region, 0), 0u) << c.what;
            int changed = 0;
            for (std::size_t i = 0; i < a.cells.size(); ++i) changed += a.cells[i] != b.cells[i];
            // one new line and the cells beside the window, not every changed cell
            EXPECT_LT(out.size() * 4, static_cast<std::size_t>(changed))
                << c.what << ": " << out.size() << " bytes";
        }
    }
}

TEST(TermRender, LongBlankRunsAreErasedWhereTheTerminalErasesInColour) {
    struct Case {
        const char* what;
        TermCaps caps;
        int attr, length;
        std::string expected;  // after the move to (10, 5)
    } cases[] = {
        {"thirty blanks", erasing16, 0x17, 30, "\x1b[44m\x1b[30X"},
        {"to the end of the row", erasing16, 0x07, 70, "\x1b[70X"},
        {"five blanks are cheaper written", erasing16, 0x07, 5, "     "},
        {"no erasing without background colour erase", colour16, 0x07, 30, std::string(30, ' ')},
        {"reverse blanks show as a bar: written",
         {0, true, true},
         0x70,
         12,
         "\x1b[7m" + std::string(12, ' ')},
    };
    for (const auto& c : cases) {
        Screen a;
        a.text(10, 5, std::string(static_cast<std::size_t>(c.length), 'x'), 0x07);
        Screen b;
        for (int k = 0; k < c.length; ++k) b.put(10 + k, 5, ' ', c.attr);
        Terminal t(80, 25);
        TermState st;
        t.feed(render_full(a.frame(), c.caps, st));
        Frame old = a.frame();
        std::string out = render_frame(&old, b.frame(), c.caps, st);
        t.feed(out);
        expect_shown(t, b, c.caps, c.what);
        EXPECT_EQ(out, "\x1b[6;11H" + c.expected) << c.what;
    }
}

TEST(TermRender, ErasingMakesABlankFullRepaintSmall) {
    Screen s = framed_screen();
    TermState st1, st2;
    std::string written = render_full(s.frame(), colour16, st1);
    std::string erased = render_full(s.frame(), erasing16, st2);
    Terminal t(80, 25);
    t.feed(erased);
    expect_shown(t, s, erasing16, "erased full repaint");
    EXPECT_LT(erased.size() * 2, written.size()) << erased.size() << " against " << written.size();
}

TEST(TermRender, ScatteredChangesAreNoScroll) {
    Screen a = framed_screen();
    Screen b = a;
    b.text(5, 5, "Negative ID: 12345678", 0x17);
    b.text(5, 6, "Negative ID: --------", 0x17);  // one row looks like the row above it
    TermState st;
    render_full(a.frame(), colour16, st);
    Frame old = a.frame();
    std::string out = render_frame(&old, b.frame(), colour16, st);
    EXPECT_EQ(out.find('r'), std::string::npos) << out;
}

struct MoveCase {
    const char* what;
    int from_x, from_y;  // -1: not known
    int to_x, to_y;
    int gap_attr;  // attribute of the cell just left of the target
    std::string expected;
};

TEST(TermRender, CursorTakesTheCheapestWay) {
    const MoveCase cases[] = {
        {"continue", 10, 5, 10, 5, 0x07, "X"},
        {"write through two blanks", 10, 5, 12, 5, 0x07, "  X"},
        {"no write-through across another colour", 10, 5, 12, 5, 0x1F, "\x1b[2CX"},
        {"far right: column", 10, 5, 40, 5, 0x07, "\x1b[41GX"},
        {"back two: backspaces", 10, 5, 8, 5, 0x07, "\b\bX"},
        {"back seven: column", 10, 5, 3, 5, 0x07, "\x1b[4GX"},
        {"next row, same column", 10, 5, 10, 6, 0x07, "\nX"},
        {"next row start", 10, 5, 0, 6, 0x07, "\n\rX"},
        {"three rows up", 10, 5, 10, 2, 0x07, "\x1b[3AX"},
        {"home", 10, 5, 0, 0, 0x07, "\x1b[HX"},
        {"unknown: absolute", -1, -1, 40, 12, 0x07, "\x1b[13;41HX"},
        {"column unknown, row known", -1, 5, 0, 5, 0x07, "\rX"},
        {"column unknown, next row", -1, 5, 0, 6, 0x07, "\n\rX"},
    };
    for (const auto& c : cases) {
        Screen s;
        if (c.to_x > 0) s.put(c.to_x - 1, c.to_y, ' ', c.gap_attr);
        Screen next = s;
        next.put(c.to_x, c.to_y, 'X', 0x07);
        TermState st;
        st.pen = pen_for(0x07, colour16);
        st.pen_known = true;
        st.x = c.from_x;
        st.y = c.from_y;
        st.cursor_visible = 0;
        Frame old = s.frame();
        EXPECT_EQ(render_frame(&old, next.frame(), colour16, st), c.expected) << c.what;
    }
}

TEST(TermRender, SgrOnlyWhenTheRenditionChanges) {
    Screen s;
    TermState st;
    std::string full = render_full(s.frame(), colour16, st);
    EXPECT_EQ(sgr_count(full), 2) << "the reset before clearing, then one for the whole screen";

    struct Step {
        const char* what;
        TermCaps caps;
        int first_attr, second_attr;
        std::string expected;  // for the two cells written side by side
    } steps[] = {
        {"same attribute", colour16, 0x07, 0x07, "AB"},
        {"foreground only", colour16, 0x07, 0x0F, "A\x1b[97mB"},
        {"background only", colour16, 0x07, 0x47, "A\x1b[41mB"},
        {"bright as bold on 8 colours", colour8, 0x07, 0x0F, "A\x1b[1mB"},
        {"bold off needs a reset", colour8, 0x0F, 0x07, "A\x1b[0;37;40mB"},
        {"blink on", colour16, 0x07, 0x87, "A\x1b[5mB"},
        {"blink off", colour16, 0x87, 0x07, "A\x1b[0;37;40mB"},
        {"monochrome reverse", mono, 0x07, 0x70, "A\x1b[7mB"},
        {"monochrome underline to normal", mono, 0x01, 0x07, "A\x1b[0mB"},
    };
    for (const auto& step : steps) {
        Screen a;
        Screen b = a;
        b.put(10, 3, 'A', step.first_attr);
        b.put(11, 3, 'B', step.second_attr);
        TermState t;
        t.pen = pen_for(static_cast<unsigned char>(step.first_attr), step.caps);
        t.pen_known = true;
        t.x = 10;
        t.y = 3;
        t.cursor_visible = 0;
        Frame old = a.frame();
        EXPECT_EQ(render_frame(&old, b.frame(), step.caps, t), step.expected) << step.what;
    }
}

TEST(TermRender, BlankTakesAnyPenWithItsBackground) {
    Screen a;
    Screen b = a;
    b.put(10, 3, 'A', 0x07);
    b.put(11, 3, ' ', 0x0F);  // bright white blank on black: looks as a normal one
    b.put(12, 3, 0, 0x0E);    // code 0 is a blank too
    b.put(13, 3, ' ', 0x17);  // a blue background needs its SGR
    TermState t;
    t.pen = pen_for(0x07, colour16);
    t.pen_known = true;
    t.x = 10;
    t.y = 3;
    t.cursor_visible = 0;
    Frame old = a.frame();
    EXPECT_EQ(render_frame(&old, b.frame(), colour16, t), "A  \x1b[44m ");
}

TEST(TermRender, GlyphsGoOutAsUtf8AndNoControlByteLeaks) {
    Screen s;
    const int row[] = {0xC9, 0xCD, 0xBB, 0xDB, 0xB1, 0x00, 'A', 0x01, 0x07, 0x0A, 0x0D, 0x1B, 0x7F, 0xE1};
    int x = 0;
    for (int code : row) s.put(x++, 0, code, 0x07);
    TermState st;
    std::string out = render_full(s.frame(), colour16, st);
    EXPECT_NE(out.find("\u2554\u2550\u2557\u2588\u2592 A\u263A"), std::string::npos);
    for (const char* glyph : {"\u2022", "\u25D9", "\u266A", "\u2190", "\u2302", "\u00DF"})
        EXPECT_NE(out.find(glyph), std::string::npos) << glyph;
    // Every byte below 0x20 is part of a control sequence we chose: ESC, CR, LF or BS.
    for (unsigned char c : out)
        EXPECT_TRUE(c >= 0x20 || c == 0x1b || c == '\r' || c == '\n' || c == '\b') << int(c);
    Terminal t(80, 25);
    t.feed(out);
    expect_shown(t, s, colour16, "glyph row");
}

TEST(TermRender, CursorVisibilityAndShape) {
    struct Case {
        const char* what;
        TermCaps caps;
        int x, y, shape;
        std::string expected;
    } cases[] = {
        {"normal underline", colour16, 5, 3, CURSOR_NORMAL, "\x1b[4 q\x1b[4;6H\x1b[?25h"},
        {"thin underline", colour16, 5, 3, CURSOR_THIN, "\x1b[4 q\x1b[4;6H\x1b[?25h"},
        {"near block", colour16, 5, 3, CURSOR_NEAR_BLOCK, "\x1b[2 q\x1b[4;6H\x1b[?25h"},
        {"tall block", colour16, 5, 3, CURSOR_TALL_BLOCK, "\x1b[2 q\x1b[4;6H\x1b[?25h"},
        {"hidden shape", colour16, 5, 3, CURSOR_HIDDEN, ""},
        {"parked on row 25", colour16, 0, 25, CURSOR_NORMAL, ""},
        {"no shapes on the console", colour8, 5, 3, CURSOR_TALL_BLOCK, "\x1b[4;6H\x1b[?25h"},
    };
    for (const auto& c : cases) {
        Screen s;
        TermState st;
        render_full(s.frame(), c.caps, st);  // leaves the cursor hidden
        Screen next = s;
        next.cur_x = c.x;
        next.cur_y = c.y;
        next.shape = c.shape;
        Frame old = s.frame();
        EXPECT_EQ(render_frame(&old, next.frame(), c.caps, st), c.expected) << c.what;
    }
    // Shown, then hidden again; the shape is not sent twice.
    Screen s;
    TermState st;
    render_full(s.frame(), colour16, st);
    Screen shown = s;
    shown.cur_x = 5;
    shown.cur_y = 3;
    shown.shape = CURSOR_NORMAL;
    Frame f0 = s.frame(), f1 = shown.frame();
    render_frame(&f0, shown.frame(), colour16, st);
    Screen moved = shown;
    moved.cur_x = 6;
    EXPECT_EQ(render_frame(&f1, moved.frame(), colour16, st), " ");  // writing the blank again is cheapest
    Screen hidden = moved;
    hidden.shape = CURSOR_HIDDEN;
    Frame f2 = moved.frame();
    EXPECT_EQ(render_frame(&f2, hidden.frame(), colour16, st), "\x1b[?25l");
}

struct PenCase {
    TermCaps caps;
    int attr;
    Pen pen;
    bool concealed;
};

Pen make(int fg, int bg, bool bold = false, bool underline = false, bool blink = false,
         bool reverse = false) {
    Pen p;
    p.fg = fg;
    p.bg = bg;
    p.bold = bold;
    p.underline = underline;
    p.blink = blink;
    p.reverse = reverse;
    return p;
}

TEST(TermRender, PcAttributesMapToAnsiColoursAndMonochromeRenditions) {
    const PenCase cases[] = {
        // red and blue bits swap: PC 1 blue is ANSI 4, PC 4 red ANSI 1, 3 cyan 6, 6 brown 3
        {colour16, 0x00, make(30, 40), false},
        {colour16, 0x01, make(34, 40), false},
        {colour16, 0x02, make(32, 40), false},
        {colour16, 0x03, make(36, 40), false},
        {colour16, 0x04, make(31, 40), false},
        {colour16, 0x05, make(35, 40), false},
        {colour16, 0x06, make(33, 40), false},
        {colour16, 0x07, make(37, 40), false},
        {colour16, 0x08, make(90, 40), false},
        {colour16, 0x0E, make(93, 40), false},
        {colour16, 0x0F, make(97, 40), false},
        {colour16, 0x1F, make(97, 44), false},
        {colour16, 0x4E, make(93, 41), false},
        {colour16, 0x30, make(30, 46), false},
        {colour16, 0x60, make(30, 43), false},
        {colour16, 0x70, make(30, 47), false},
        {colour16, 0x9E, make(93, 44, false, false, true), false},
        // 8 colours: bright as bold
        {colour8, 0x0E, make(33, 40, true), false},
        {colour8, 0x1F, make(37, 44, true), false},
        {colour8, 0x07, make(37, 40), false},
        // monochrome: normal, bright, underline, reverse, blink, invisible
        {mono, 0x07, make(39, 49), false},
        {mono, 0x0F, make(39, 49, true), false},
        {mono, 0x01, make(39, 49, false, true), false},
        {mono, 0x09, make(39, 49, true, true), false},
        {mono, 0x70, make(39, 49, false, false, false, true), false},
        {mono, 0x78, make(39, 49, true, false, false, true), false},
        {mono, 0x87, make(39, 49, false, false, true), false},
        {mono, 0xF0, make(39, 49, false, false, true, true), false},
        {mono, 0x00, make(39, 49), true},
        {mono, 0x08, make(39, 49, true), true},
    };
    for (const auto& c : cases) {
        bool concealed = !c.concealed;
        Pen got = pen_for(static_cast<unsigned char>(c.attr), c.caps, &concealed);
        EXPECT_TRUE(got == c.pen) << "attr " << c.attr << " colours " << c.caps.colors << ": fg " << got.fg
                                  << " bg " << got.bg << " bold " << got.bold << " underline "
                                  << got.underline << " blink " << got.blink << " reverse " << got.reverse;
        EXPECT_EQ(concealed, c.concealed) << "attr " << c.attr;
    }
}

TEST(TermRender, ErasingOnlyWhereTheBackgroundIsKnownToStay) {
    struct Case {
        const char* term;
        const char* tmux;
        bool erase;
    } cases[] = {
        {"xterm-256color", nullptr, true}, {"tmux-256color", nullptr, true},
        {"screen", nullptr, false},        {"screen-256color", "/tmp/tmux-0/default,1,0", true},
        {"rxvt-unicode", nullptr, true},   {"linux", nullptr, true},
        {"putty", nullptr, true},          {"vt220", nullptr, false},
        {"xterm-mono", nullptr, false},    {"ansi", nullptr, false},
        {"someterm", nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(term_caps(c.term, nullptr, c.tmux).erase, c.erase) << c.term;
}

TEST(TermRender, CapabilitiesFromTermAndNoColor) {
    struct Case {
        const char* term;
        const char* no_color;
        int colors;
        bool shapes;
    } cases[] = {
        {"xterm-256color", nullptr, 16, true},
        {"xterm", nullptr, 16, true},
        {"screen-256color", nullptr, 16, true},
        {"tmux-256color", nullptr, 16, true},
        {"rxvt-unicode-256color", nullptr, 16, true},
        {"putty", nullptr, 16, true},
        {"linux", nullptr, 8, false},
        {"xterm-8color", nullptr, 8, true},
        {"vt100", nullptr, 0, false},
        {"vt220", nullptr, 0, false},
        {"vt52", nullptr, 0, false},
        {"vte-256color", nullptr, 16, true},
        {"vte", nullptr, 16, true},
        {"ansi", nullptr, 8, true},
        {"xterm-mono", nullptr, 0, false},
        {"xterm-256color", "1", 0, true},
        {"xterm-256color", "", 16, true},
        {"linux", "yes", 0, false},
        {"linux-16color", nullptr, 16, false},
        {"linux3.0", nullptr, 8, false},
        {"linux-c-nc", nullptr, 8, false},
    };
    for (const auto& c : cases) {
        TermCaps caps = term_caps(c.term, c.no_color);
        EXPECT_EQ(caps.colors, c.colors) << c.term << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)");
        EXPECT_EQ(caps.cursor_shape, c.shapes) << c.term;
    }
}

}  // namespace
