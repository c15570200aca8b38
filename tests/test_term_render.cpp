// The terminal renderer: frames in, bytes out. A small terminal model below
// plays the bytes back, so that every frame can be checked cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "codec_cp437.h"
#include "codec_render.h"
#include "window/ibmpc.h"
#include "window/palette.h"

namespace {

// The PC screen is a fixed 80 by 25 cells, while a Terminal takes its own size, since some tests
// show the same frame on 100 columns or 30 rows. Row 25 is therefore one past the last row, and a
// cursor parked there is not shown.
constexpr int COLS = 80, ROWS = 25;

// The DEC special graphics glyphs the renderer may use, as Unicode.
char32_t dec_graphic(unsigned char c) {
    // The default covers the letters in the shifted range that have no entry here. U+FFFD is no
    // glyph of the renderer's, so expect_like_fresh can assert that it never turns up on the
    // screen. A new line-drawing letter in the renderer needs its case here first.
    switch (c) {
    case '`': return 0x25C6;
    case 'a': return 0x2592;
    case 'f': return 0x00B0;
    case 'g': return 0x00B1;
    case 'j': return 0x2518;
    case 'k': return 0x2510;
    case 'l': return 0x250C;
    case 'm': return 0x2514;
    case 'n': return 0x253C;
    case 'q': return 0x2500;
    case 't': return 0x251C;
    case 'u': return 0x2524;
    case 'v': return 0x2534;
    case 'w': return 0x252C;
    case 'x': return 0x2502;
    case 'y': return 0x2264;
    case 'z': return 0x2265;
    case '{': return 0x03C0;
    case '|': return 0x2260;
    case '}': return 0x00A3;
    case '~': return 0x00B7;
    default: return 0xFFFD;  // scan lines and control pictures: never meant
    }
}

// Understands exactly what the renderer may send (autowrap off, raw output)
// and records anything else as an error. A UTF-8 terminal, or with latin1 an
// ISO-8859-1 one that also takes the DEC line-drawing set as G1 (ESC ) 0,
// shifted in by SO and out by SI).
struct Terminal {
    // A cell keeps the whole pen it was written with, not just the visible part. What counts as
    // visible, such as the foreground of a blank, is for the comparing functions to decide.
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
    // Both ends are zero-based and inclusive. They start as the whole screen, but with region
    // false a line feed on the last row is then an error and not a scroll.
    int top = 0, bottom;  // scrolling region
    bool region = false;  // set explicitly: a line feed at its bottom scrolls it
    // Holds the first failure and stays empty while the bytes are acceptable, so the comparing
    // functions look at it before they look at any cell.
    std::string error;
    bool latin1 = false;
    // Designating G1 and shifting into it are separate steps. A letter turns into a line only when
    // both flags are set, and each flag keeps its value across calls of feed.
    bool g1_drawing = false, shifted = false;

    // The cells start as blanks and no region is set. With latin set the bytes are read one per
    // character, otherwise as UTF-8.
    Terminal(int c, int r, bool latin = false)
        : cols(c), rows(r), cells(static_cast<std::size_t>(c * r)), bottom(r - 1), latin1(latin) {}

    // The line scrolled in is filled with junk: the renderer must not count on
    // what a terminal puts there.
    void scroll(int dir) {
        // Rows are copied in place, so the loop must run in the direction of dir, or a row would
        // be overwritten before it is read. With top 2, bottom 20 and dir 1, row 2 takes row 3 and
        // so on until row 19 takes row 20. Row 20 is then the one to refill.
        for (int row = dir > 0 ? top : bottom; dir > 0 ? row < bottom : row > top; row += dir)
            for (int cx = 0; cx < cols; ++cx) at(cx, row) = at(cx, row + dir);
        // The junk carries the current pen, so a renderer that takes the new line for blank, or
        // for a given colour, fails the cell comparison.
        for (int cx = 0; cx < cols; ++cx) at(cx, dir > 0 ? bottom : top) = Cell{'#', pen};
    }

    // There is no range check. csi clamps the cursor after each move and feed stops it at the last
    // column, which is what keeps the index inside the vector.
    Cell& at(int cx, int cy) { return cells[static_cast<std::size_t>(cy) * cols + cx]; }

    // Only the first message is kept, because later ones are often just its consequences. Playback
    // goes on unless the caller returns as well.
    void fail(const std::string& what) {
        if (error.empty()) error = what;
    }

    // CSI m without parameters means a reset, like CSI 0 m. Parameters apply from left to right,
    // so 0;37;40 clears everything and then sets the two colours. The codes that switch off a
    // single rendition, such as 22 for bold, are errors here, as are the bright backgrounds from
    // 100 up.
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

    // On entry i stands just after the "[". It is left just after the final byte, also when that
    // byte is rejected, so feed can go on from there. A sequence that ends with the string leaves
    // i at its end.
    void csi(const std::string& s, std::size_t& i) {
        bool priv = false;
        if (i < s.size() && s[i] == '?') {
            priv = true;
            ++i;
        }
        std::vector<int> p;
        std::string num;
        // Tells "no parameters" from an empty last one. "6;19" gives {6, 19}, ";5" gives {0, 5}
        // and "5;" gives {5, 0}, while nothing at all leaves p empty, which matters for the
        // region.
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
        // A space before the final byte belongs to the cursor style sequence, as in "4 q".
        bool space = i < s.size() && s[i] == ' ';
        if (space) ++i;
        if (i >= s.size()) return fail("cut-off sequence");
        char f = s[i++];
        // A missing parameter and a zero both stand for the default. CSI H is thus row 1, column
        // 1, and CSI A goes up one row.
        auto arg = [&](std::size_t k, int def) { return k < p.size() && p[k] > 0 ? p[k] : def; };
        if (priv) {
            // Showing and hiding the cursor are the only private modes taken, and 25 must be the
            // sole parameter.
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
        // The cursor moves break out to the bounds check after the switch, and the other cases
        // return by themselves. Relative moves are not clamped on the way, so one that a real
        // terminal would stop at the edge is reported.
        switch (f) {
        // The row comes first and both count from 1: "6;19" puts the cursor at x 18, y 5.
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
            // Starting from a fresh Pen drops reverse and underline. A renderer that erased a run
            // of reversed blanks would lose the bar, and the comparison would show it.
            Pen erased;
            erased.bg = pen.bg;
            for (int k = 0; k < arg(0, 1) && x + k < cols; ++k) at(x + k, y) = Cell{' ', erased};
            return;
        }
        case 'r':
            // "3;21" becomes rows 2 to 20. Without parameters the region is the whole screen again
            // and the flag goes off, so scrolling at the bottom is once more an error. Either form
            // sends the cursor home, so the renderer has to place it anew afterwards.
            top = arg(0, 1) - 1;
            bottom = arg(1, rows) - 1;
            if (top >= bottom || bottom >= rows) return fail("bad scrolling region");
            region = !p.empty();
            x = y = 0;
            return;
        case 'J':
            // Clearing fills with the full current pen over all cols and rows and leaves the
            // cursor where it is. The pen sent before it thus decides how the area around an 80 by
            // 25 frame looks.
            if (arg(0, 0) != 2) return fail("partial erase");
            for (auto& c : cells) c = Cell{' ', pen};
            return;
        default: return fail(std::string("CSI ") + f);
        }
        // A move off the screen is recorded first and clamped afterwards, so that the playback can
        // continue without indexing outside the cells.
        if (x < 0 || y < 0 || x >= cols || y >= rows) fail("cursor moved off the screen");
        x = std::clamp(x, 0, cols - 1);
        y = std::clamp(y, 0, rows - 1);
    }

    // Cursor, pen, region and shift carry over from call to call, but a sequence may not be split
    // between two calls. Each branch moves i forward. A failure that returns drops the rest of the
    // string, while one that only continues keeps playing it.
    void feed(const std::string& s) {
        for (std::size_t i = 0; i < s.size();) {
            auto c = static_cast<unsigned char>(s[i]);
            // This and the next test must come before the general ESC branch, which accepts
            // nothing but "[". Reverse index at the top of a set region moves the band down,
            // elsewhere it takes the cursor up a row in the same column.
            if (c == 0x1b && i + 1 < s.size() && s[i + 1] == 'M') {  // reverse index
                i += 2;
                if (y == top && region)
                    scroll(-1);
                else if (y > 0)
                    --y;
                continue;
            }
            if (c == 0x1b && i + 2 < s.size() && s[i + 1] == ')') {  // designates G1
                // On a UTF-8 terminal any designation is an error, which is how a charset mix-up
                // in the renderer gets noticed. "0" names the line-drawing set and "B" plain
                // ASCII.
                if (!latin1) return fail("character set designation on a UTF-8 terminal");
                if (s[i + 2] != '0' && s[i + 2] != 'B') return fail("G1 designated as an unknown set");
                g1_drawing = s[i + 2] == '0';
                i += 3;
                continue;
            }
            if (c == 0x0e || c == 0x0f) {
                if (!latin1) return fail("shift on a UTF-8 terminal");
                shifted = c == 0x0e;
                ++i;
                continue;
            }
            if (c == 0x1b) {
                if (i + 1 >= s.size() || s[i + 1] != '[') return fail("ESC without [");
                // Skips ESC and "[" together, since csi expects to start at the parameters.
                i += 2;
                csi(s, i);
                continue;
            }
            // From here on a single byte has been taken. The UTF-8 branch below takes its
            // continuation bytes itself.
            ++i;
            if (c == '\r') {
                x = 0;
                continue;
            }
            if (c == '\n') {
                // Output is raw, so a line feed keeps the column; the renderer has to add a CR to
                // reach the row's start. At the bottom of a set region it scrolls the band, on the
                // last row otherwise it would shift the whole picture and is an error.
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
            // A code page 437 glyph such as 0x07 sent as it stands ends up here instead of in a
            // cell.
            if (c < 0x20 || c == 0x7f) {
                fail("raw control byte " + std::to_string(c));
                continue;
            }
            char32_t u = c;
            if (latin1) {
                // Latin-1 bytes equal their Unicode values, so u needs no table. Bytes 0x80 to
                // 0x9F are controls in that set. Shifted in, only 0x5F to 0x7E change their look,
                // so a blank may be written in either shift state.
                if (c >= 0x80 && c < 0xA0) fail("C1 control " + std::to_string(c));
                if (shifted && g1_drawing && c >= 0x5F && c <= 0x7E) u = dec_graphic(c);
            } else {
                // The lead byte tells how many bytes follow and how many of its own bits count.
                // For E2 95 90 two follow, the mask 0x3F >> 2 leaves 2, and adding six bits twice
                // gives 0x95 and then 0x2550, the double horizontal line.
                int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                if (c >= 0x80) u = c & (0x3F >> more);
                for (int k = 0; k < more && i < s.size(); ++k)
                    u = (u << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
            }
            // The pen is stored with the glyph at the moment of writing, so a later SGR does not
            // touch cells already shown.
            at(x, y) = Cell{u, pen};
            if (x < cols - 1) ++x;  // autowrap off: the last column is written over
        }
    }
};

// A PC text screen as the tests draw it. It begins with each cell 0x0720, a blank in attribute
// 0x07, and with the cursor both hidden and parked on row 25, so a test that ignores the cursor
// sees no bytes for it.
struct Screen {
    std::vector<unsigned short> cells =
        std::vector<unsigned short>(static_cast<std::size_t>(COLS) * ROWS, 0x0720);
    int cur_x = 0, cur_y = 25, shape = CURSOR_HIDDEN;
    // The frame gets a pointer to this Screen's cells. The Screen must outlive it, and a later put
    // changes what the frame shows. Tests that need an old and a new frame therefore keep two
    // Screens.
    Frame frame() const { return Frame{cells.data(), cur_x, cur_y, shape}; }
    // The attribute goes into the high byte and the code into the low one, so ch must lie in 0 to
    // 255 or it spills into the attribute. The position is not checked.
    void put(int x, int y, int ch, int attr) {
        cells[static_cast<std::size_t>(y) * COLS + x] = static_cast<unsigned short>((attr << 8) | ch);
    }
    void text(int x, int y, const std::string& s, int attr) {
        // Reading the bytes as unsigned keeps codes such as 0xBA positive; sign extension would
        // set every attribute bit. Text that runs past column 79 goes on in the next row, because
        // the cells are one long array.
        for (unsigned char c : s) put(x++, y, c, attr);
    }
};

// A window-like screen: double frame, a title and some text.
Screen framed_screen() {
    // The window takes rows 0 to 21, and rows 22 to 24 keep attribute 0x07. Several expected
    // strings rest on that: after a full repaint the pen is the one of the last row.
    Screen s;
    for (int x = 0; x < COLS; ++x) {
        s.put(x, 0, 0xCD, 0x1F);
        s.put(x, 21, 0xCD, 0x1F);
    }
    for (int y = 0; y < 22; ++y) {
        s.put(0, y, 0xBA, 0x1F);
        s.put(79, y, 0xBA, 0x1F);
    }
    // Corners go in after the edges, because both edge loops write the corner cells too.
    s.put(0, 0, 0xC9, 0x1F);
    s.put(79, 0, 0xBB, 0x1F);
    s.put(0, 21, 0xC8, 0x1F);
    s.put(79, 21, 0xBC, 0x1F);
    for (int y = 1; y < 21; ++y)
        for (int x = 1; x < 79; ++x) s.put(x, y, ' ', 0x17);
    s.text(23, 0, " BLACK AND WHITE PRINTING MODULE ", 0x1E);
    s.text(5, 3, "Date: --------------- 22 DEC 2026", 0x17);
    // The label is 13 characters long, so the dashes begin at column 18. Tests that replace them
    // count on that place.
    s.text(5, 5, "Negative ID: --------", 0x17);
    return s;
}

// What the cell must look like on the terminal.
void expect_shown(const Terminal& t, const Screen& s, const TermCaps& caps, const std::string& where) {
    // An ASSERT leaves just this function, not the test that called it. A test that loops over
    // many frames has to ask HasFatalFailure itself.
    ASSERT_TRUE(t.error.empty()) << where << ": " << t.error;
    for (int y = 0; y < ROWS; ++y) {
        for (int x = 0; x < COLS; ++x) {
            unsigned short cell = s.cells[static_cast<std::size_t>(y) * COLS + x];
            auto code = static_cast<unsigned char>(cell & 0xFF);
            bool concealed = false;
            // The wanted pen comes from pen_for, which the renderer's tests check against fixed
            // values elsewhere. This comparison shows whether the pen arrived, not whether the
            // attribute was translated rightly.
            Pen want = pen_for(static_cast<unsigned char>(cell >> 8), caps, &concealed);
            bool blank = code == 0 || code == ' ' || concealed;
            // The row stride is the terminal's width, not COLS. With 100 columns, row 1 starts at
            // index 100.
            const auto& got = t.cells[static_cast<std::size_t>(y) * t.cols + x];
            ASSERT_EQ(got.ch, blank ? U' ' : cp437_unicode[code]) << where << " at " << x << "," << y;
            // On a blank the foreground, bold and blink cannot be seen, so the renderer is free to
            // leave them as they were. Background, reverse and underline do show and must match.
            if (blank) {
                ASSERT_EQ(got.pen.bg, want.bg) << where << " at " << x << "," << y;
                ASSERT_EQ(got.pen.reverse, want.reverse) << where << " at " << x << "," << y;
                ASSERT_EQ(got.pen.underline, want.underline) << where << " at " << x << "," << y;
            } else {
                ASSERT_TRUE(got.pen == want) << where << " at " << x << "," << y;
            }
        }
    }
    // Two things hide the cursor: a row below the screen, or bit 0x20 in the high byte of the
    // shape. Its position is compared only while it shows, so the renderer may leave a hidden one
    // anywhere.
    bool visible = s.cur_y < ROWS && !((s.shape >> 8) & 0x20);
    ASSERT_EQ(t.cursor_visible, visible) << where;
    if (visible) {
        EXPECT_EQ(t.x, s.cur_x) << where;
        EXPECT_EQ(t.y, s.cur_y) << where;
        if (caps.cursor_shape) {
            // Style 2 is a steady block and 4 a steady underline, and the four visible shapes fold
            // into these two.
            EXPECT_EQ(t.style, s.shape == CURSOR_NEAR_BLOCK || s.shape == CURSOR_TALL_BLOCK ? 2 : 4) << where;
        }
    }
}

// Counts the sequences that end in "m" after digits and semicolons alone. "?25h" stops at the
// question mark and "4 q" at the blank, so neither counts. One sequence with several parameters
// counts once.
int sgr_count(const std::string& out) {
    int n = 0;
    for (std::size_t p = out.find("\x1b["); p != std::string::npos; p = out.find("\x1b[", p + 1)) {
        std::size_t q = p + 2;
        while (q < out.size() && ((out[q] >= '0' && out[q] <= '9') || out[q] == ';')) ++q;
        if (q < out.size() && out[q] == 'm') ++n;
    }
    return n;
}

// The values are the number of colours, whether the cursor shape can be set, and whether erasing
// keeps the background colour. The charset stays at its default, and the tests using these sets
// expect UTF-8 bytes.
const TermCaps colour16{16, true}, colour8{8, false}, mono{0, true};
const TermCaps erasing16{16, true, true}, erasing8{8, false, true};

// Works on its own copy of caps, so the shared constants stay as they are.
TermCaps in_set(TermCaps caps, Charset cs, bool line_drawing) {
    caps.charset = cs;
    caps.line_drawing = line_drawing;
    return caps;
}
// These are built from the constants above them. Within one source file such objects are
// initialised in the order they are written, so they must stay below.
const TermCaps latin16 = in_set(colour16, Charset::Latin1, true);
const TermCaps latin_erasing8 = in_set(erasing8, Charset::Latin1, true);
const TermCaps ascii_mono_plain = in_set(mono, Charset::Ascii, false);

// Outside UTF-8: the terminal shows what a fresh full repaint of the same
// frame shows, cell by cell, with the cursor in the same place.
void expect_like_fresh(const Terminal& t, const Screen& s, const TermCaps& caps, const std::string& where) {
    // There is no simple table to compare with here, since a glyph may become a line, a plus, a
    // reversed blank or a question mark. The full repaint serves as the reference instead, and the
    // TermCharset tests check that the glyphs themselves are right.
    ASSERT_TRUE(t.error.empty()) << where << ": " << t.error;
    Terminal fresh(t.cols, t.rows, true);
    TermState st;
    fresh.feed(render_full(s.frame(), caps, st));
    ASSERT_TRUE(fresh.error.empty()) << where << ": " << fresh.error;
    for (int y = 0; y < ROWS; ++y) {
        for (int x = 0; x < COLS; ++x) {
            const auto& got = t.cells[static_cast<std::size_t>(y) * t.cols + x];
            const auto& want = fresh.cells[static_cast<std::size_t>(y) * t.cols + x];
            ASSERT_EQ(got.ch, want.ch) << where << " at " << x << "," << y;
            // U+FFFD in the reference means that the renderer used a line-drawing letter
            // dec_graphic does not list.
            ASSERT_NE(want.ch, U'\xFFFD') << where << " at " << x << "," << y;
            ASSERT_EQ(got.pen.bg, want.pen.bg) << where << " at " << x << "," << y;
            ASSERT_EQ(got.pen.reverse, want.pen.reverse) << where << " at " << x << "," << y;
            ASSERT_EQ(got.pen.underline, want.pen.underline) << where << " at " << x << "," << y;
            if (want.ch != U' ') {
                ASSERT_TRUE(got.pen == want.pen) << where << " at " << x << "," << y;
            }
        }
    }
    ASSERT_EQ(t.cursor_visible, fresh.cursor_visible) << where;
    if (t.cursor_visible) {
        EXPECT_EQ(t.x, fresh.x) << where;
        EXPECT_EQ(t.y, fresh.y) << where;
    }
}

TEST(TermRender, RandomFramesPlayBackExactly) {
    // A mix of both blank codes, letters, frame pieces, the full block, and codes whose raw bytes
    // would be controls, such as 0x1B and 0x7F. Among the attributes, 0x00 hides the text in
    // monochrome and 0x87 blinks.
    const unsigned char glyphs[] = {' ',  0,    'A',  'z',  '7',  0xC9, 0xCD, 0xBA, 0xDB,
                                    0xB0, 0x01, 0x10, 0x1B, 0x7F, 0xE1, 0x82, 0xFF};
    const int attrs[] = {0x07, 0x0F, 0x70, 0x1F, 0x17, 0x4E, 0x01, 0x09, 0x00, 0x87, 0x78, 0x30, 0x0E};
    const int shapes[] = {CURSOR_HIDDEN, CURSOR_NORMAL, CURSOR_NEAR_BLOCK, CURSOR_TALL_BLOCK, CURSOR_THIN};
    for (const TermCaps& caps :
         {colour16, colour8, mono, erasing16, erasing8, latin16, latin_erasing8, ascii_mono_plain}) {
        bool utf8 = caps.charset == Charset::Utf8;
        for (int width : {80, 100}) {  // a wider terminal: the cursor does not stop at column 79
            // The seed depends on the width and the capabilities alone, so a failing round comes
            // back on the next run.
            std::mt19937 rng(1234u + static_cast<unsigned>(width + caps.colors + caps.erase) +
                             static_cast<unsigned>(caps.charset) * 7u);
            auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            Terminal t(width, 25, !utf8);
            // One Terminal and one TermState serve all rounds. A wrong idea of pen, cursor or
            // shift left by one frame thus gets a chance to show in a later one.
            TermState st;
            Screen s = framed_screen();
            t.feed(render_full(s.frame(), caps, st));
            if (utf8) expect_shown(t, s, caps, "first frame");
            for (int round = 0; round < 300; ++round) {
                // The changes are made in s itself, so the frame now on the terminal has to be
                // kept for the comparison in render_frame.
                Screen before = s;
                // One round in four changes a single cell, another quarter 200 cells, and the rest
                // 1 to 12. The number counts only for scattered changes, but it is drawn in every
                // round.
                int changes = pick(4) == 0 ? 1 : pick(3) == 0 ? 200 : 1 + pick(12);
                int kind = pick(3);
                if (kind == 2) {  // a band of rows moves a line up or down; the columns outside a window stay
                    // top is 0 to 22 and bottom at least top + 2 and at most 24, so a band has
                    // three rows or more. left is 0 to 19 and right 61 to 80, which leaves columns
                    // standing on both sides in many rounds.
                    int top = pick(ROWS - 2), bottom = top + 2 + pick(ROWS - top - 2);
                    int left = pick(3) == 0 ? 0 : pick(20), right = pick(3) == 0 ? COLS : COLS - pick(20);
                    bool up = pick(2);
                    // Reading from before and not from s makes the order of rows irrelevant. The
                    // row left over, bottom after a move up or top after one down, gets random
                    // cells as its new line.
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
                    // Width and height are drawn from what is left right of x0 and below y0, at
                    // least 1, so the rectangle never leaves the screen.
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
                // One round in six parks the cursor on row 25, which must hide it whatever shape
                // was drawn.
                s.cur_y = pick(6) == 0 ? 25 : pick(ROWS);
                Frame old = before.frame();
                t.feed(render_frame(&old, s.frame(), caps, st));
                std::string where = "colours " + std::to_string(caps.colors) + " erase " +
                                    std::to_string(caps.erase) + " set " +
                                    std::to_string(static_cast<int>(caps.charset)) + " width " +
                                    std::to_string(width) + " round " + std::to_string(round);
                if (utf8)
                    expect_shown(t, s, caps, where);
                else
                    expect_like_fresh(t, s, caps, where);
                // After a wrong frame the terminal no longer matches before, so further rounds
                // would only repeat the failure.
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
    // The bytes are dropped; the call is there to bring st to what a terminal would hold after
    // them. Without it the renderer would not know the pen or the cursor.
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
    // A full repaint ends on row 24, so ESC M reaches row 23 and "41G" column 40. That makes 8
    // bytes, and the full frame must take at least 800.
    EXPECT_EQ(one, "\x1bM\x1b[41GX");  // up a row and to the column, no SGR: the pen is already right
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
    // The last row left the pen at 37 on 40. Attribute 0x17 has the same foreground, so 44 alone
    // is sent, and the Q further down needs no SGR at all.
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
    // Rows 2 to 20 are the region "3;21". Moving up takes a line feed on its last row, moving down
    // a reverse index on its first. The closing "r" gives the whole screen back, since a region
    // left set would make later line feeds scroll.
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
            // rfind from position 0 matches at the very start or not at all. The scroll has to
            // come first, because whole rows move and the cells beside the window can be put right
            // only afterwards.
            EXPECT_EQ(out.rfind(c.region, 0), 0u) << c.what;
            int changed = 0;
            // Counts the cells that differ between the two screens, as a measure of what sending
            // each of them would cost.
            for (std::size_t i = 0; i < a.cells.size(); ++i) changed += a.cells[i] != b.cells[i];
            // one new line and the cells beside the window, not every changed cell
            EXPECT_LT(out.size() * 4, static_cast<std::size_t>(changed))
                << c.what << ": " << out.size() << " bytes";
        }
    }
}

TEST(TermRender, LongBlankRunsAreErasedWhereTheTerminalErasesInColour) {
    // The two screens differ only in a run starting at (10, 5), which holds x in the first and
    // blanks in the second. The expected bytes thus show just how that run is blanked. The run of
    // 70 reaches column 79, the last one.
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
        // Playing the bytes back matters as much as comparing them: it shows that the erased cells
        // have the wanted background and that reversed ones kept their bar.
        t.feed(out);
        expect_shown(t, b, c.caps, c.what);
        EXPECT_EQ(out, "\x1b[6;11H" + c.expected) << c.what;
    }
}

TEST(TermRender, ErasingMakesABlankFullRepaintSmall) {
    Screen s = framed_screen();
    // Each repaint updates the state it is given, so the two results need one each to start from
    // the same point.
    TermState st1, st2;
    std::string written = render_full(s.frame(), colour16, st1);
    std::string erased = render_full(s.frame(), erasing16, st2);
    Terminal t(80, 25);
    t.feed(erased);
    // Checks the picture before the size, since a short output that leaves cells out would pass
    // the size check alone.
    expect_shown(t, s, erasing16, "erased full repaint");
    EXPECT_LT(erased.size() * 2, written.size()) << erased.size() << " against " << written.size();
}

TEST(TermRender, ScatteredChangesAreNoScroll) {
    Screen a = framed_screen();
    Screen b = a;
    // Row 6 now reads like row 5 did before, which looks like a line moved down. With the rest of
    // the screen in place a scroll would spoil more than it saves.
    b.text(5, 5, "Negative ID: 12345678", 0x17);
    b.text(5, 6, "Negative ID: --------", 0x17);  // one row looks like the row above it
    TermState st;
    render_full(a.frame(), colour16, st);
    Frame old = a.frame();
    std::string out = render_frame(&old, b.frame(), colour16, st);
    // The changed text has no "r" in it, so the letter could come only from a sequence that sets a
    // scrolling region.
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
        {"one row up: reverse index", 10, 5, 10, 4, 0x07, "\x1bMX"},
        {"three rows up", 10, 5, 10, 2, 0x07, "\x1b[3AX"},
        {"home", 10, 5, 0, 0, 0x07, "\x1b[HX"},
        {"unknown: absolute", -1, -1, 40, 12, 0x07, "\x1b[13;41HX"},
        {"column unknown, row known", -1, 5, 0, 5, 0x07, "\rX"},
        {"column unknown, next row", -1, 5, 0, 6, 0x07, "\n\rX"},
    };
    for (const auto& c : cases) {
        // The state is written by hand and not taken from a full repaint, so that each case starts
        // at a chosen position with a known pen and a cursor known to be hidden. The expected
        // string is then the move and the X, nothing else.
        Screen s;
        // The cell left of the target is the same in both frames and so need not be sent, but
        // writing it again can be a cheap way across. From 10 to 12, two blanks cost 2 bytes
        // against 4 for "2C". In attribute 0x1F it would need an SGR as well. Column 0 has no such
        // neighbour.
        if (c.to_x > 0) s.put(c.to_x - 1, c.to_y, ' ', c.gap_attr);
        Screen next = s;
        next.put(c.to_x, c.to_y, 'X', 0x07);
        TermState st;
        st.pen = pen_for(0x07, colour16);
        st.pen_known = true;
        // With x at -1 relative moves are out, but CR still works, because it reaches column 0
        // from any column. With y unknown too, only an absolute position is left.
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
    // Blanks in one attribute need no SGR between them, however many rows they fill.
    EXPECT_EQ(sgr_count(full), 2) << "the reset before clearing, then one for the whole screen";

    // Bold and blink have no off code in use, so leaving them takes a 0, which clears the colours
    // too; hence 0;37;40 with colours. In monochrome the reset by itself is already the normal
    // look.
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
        // The pen starts as the one of the first cell, so the A goes out bare and the string shows
        // the change to the second cell alone.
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
    // The second and third cells differ from the pen in foreground only, which a blank does not
    // show, so both go out as plain spaces. The fourth changes the background, and nothing but
    // that is sent.
    EXPECT_EQ(render_frame(&old, b.frame(), colour16, t), "A  \x1b[44m ");
}

TEST(TermRender, GlyphsGoOutAsUtf8AndNoControlByteLeaks) {
    Screen s;
    // Code 0x00 stands between a shade and a letter to show that it becomes a space. From 0x01 to
    // 0x7F follow codes whose raw bytes would ring, break the line or start a sequence.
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
    // The byte check above would let a raw 0x0A or 0x0D through, since both are also used for
    // moving. Played back, they would move the cursor instead of filling a cell, and the
    // comparison would fail.
    t.feed(out);
    expect_shown(t, s, colour16, "glyph row");
}

TEST(TermRender, CursorVisibilityAndShape) {
    // The order is shape, position, then visibility, so the cursor never appears in its old place
    // or form. Where it stays hidden nothing is sent, not even a move.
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
    // Each step gets its own copy, because the frames point into these Screens and render_frame
    // needs the earlier picture unchanged.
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
    // Hiding takes the one sequence; neither the changed shape nor the position is sent for a
    // cursor that cannot be seen.
    EXPECT_EQ(render_frame(&f2, hidden.frame(), colour16, st), "\x1b[?25l");
}

struct PenCase {
    TermCaps caps;
    int attr;
    Pen pen;
    bool concealed;
};

// Builds the expected pen in full, so a rendition that pen_for sets by mistake fails the
// comparison as well.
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
        // Starts as the opposite of what is expected. pen_for then has to write the flag in both
        // directions, and a case where it leaves it alone fails.
        bool concealed = !c.concealed;
        Pen got = pen_for(static_cast<unsigned char>(c.attr), c.caps, &concealed);
        EXPECT_TRUE(got == c.pen) << "attr " << c.attr << " colours " << c.caps.colors << ": fg " << got.fg
                                  << " bg " << got.bg << " bold " << got.bold << " underline "
                                  << got.underline << " blink " << got.blink << " reverse " << got.reverse;
        EXPECT_EQ(concealed, c.concealed) << "attr " << c.attr;
    }
}

// The suite's colours in one screen: the form, a dialog with its accent, a
// shadow, a blinking error title, a times window, a function-key box.
Screen suite_colours() {
    Screen s = framed_screen();
    // OR-ing in 0x1F turns the 0x17 text and the 0x1E title alike into bright white on blue, and
    // leaves the character codes as they are. The pieces below are drawn after it and keep their
    // own colours.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < COLS; ++x) s.cells[static_cast<std::size_t>(y) * COLS + x] |= 0x1F00;
    for (int y = 10; y < 13; ++y)
        for (int x = 20; x < 50; ++x) s.put(x, y, ' ', 0x70);
    s.text(22, 11, " Exposure Time:", 0x70);
    s.text(38, 11, "010.00", 0x4F);
    for (int x = 21; x <= 50; ++x) s.put(x, 13, 0xC4, 0x07);
    // 0xCE has bit 0x80 set, which blinks. The darkroom test looks at column 31, the first letter,
    // since column 30 is a blank.
    s.text(30, 17, " ERROR CONDITION ", 0xCE);
    s.text(10, 18, "Exposure Time Entry Not Within Usable Range.", 0x4E);
    s.text(61, 3, " f8 ----  10.00", 0x3F);
    // A hexadecimal escape takes in all hex digits that follow, so 0xBA has to be followed by a
    // blank or by the end of the string here.
    s.text(0, 23, "\xBA  HELP  \xBA", 0x4F);
    return s;
}

TEST(TermRender, DarkroomFramesShowRedAndBlackOnlyAroundTheScreenToo) {
    // The darkroom screen is the normal one with each attribute sent through the table and each
    // character kept. The cells are thus already in darkroom colours when they reach the renderer,
    // and the flag on the frame tells it so for the area around them.
    Screen normal = suite_colours(), dark = normal;
    for (auto& cell : dark.cells)
        cell = static_cast<unsigned short>((palette::darkroom_table[cell >> 8] << 8) | (cell & 0xFF));
    Frame dark_frame = dark.frame();
    dark_frame.darkroom = true;
    for (const TermCaps& caps : {colour16, colour8, erasing16, erasing8}) {
        SCOPED_TRACE("colours " + std::to_string(caps.colors) + " erase " + std::to_string(caps.erase));
        // The switch repaints the whole frame (a larger terminal: the rest shows too) ...
        Terminal t(100, 30);
        TermState st;
        t.feed(render_full(normal.frame(), caps, st));
        expect_shown(t, normal, caps, "normal");
        t.feed(render_full(dark_frame, caps, st));
        expect_shown(t, dark, caps, "darkroom");
        for (int y = 0; y < t.rows; ++y)
            for (int x = 0; x < t.cols; ++x) {
                // This loop covers all 100 by 30 cells. expect_shown looks at 80 by 25 only and
                // would miss a border left in the terminal's own background.
                const Pen& p = t.at(x, y).pen;
                ASSERT_TRUE(p.bg == 40 || p.bg == 41) << x << "," << y << " background " << p.bg;
                // The foreground of a blank cannot be seen and may still be a leftover of another
                // colour, so only its background is held to the rule.
                if (t.at(x, y).ch == U' ') continue;
                // Text may be red, bright red where there are 16 colours, or black on red without
                // bold. Bold is ruled out altogether with 16 colours, which have 91 for the bright
                // red.
                bool red = p.fg == 31 || (p.fg == 91 && caps.colors == 16);
                ASSERT_TRUE(red || (p.fg == 30 && p.bg == 41 && !p.bold)) << x << "," << y << " fg " << p.fg;
                ASSERT_FALSE(p.bold && caps.colors == 16) << x << "," << y;
            }
        // ... bright red is bold red where there are only 8 colours ...
        const Pen& bright = t.at(38, 11).pen;
        EXPECT_EQ(bright.fg, caps.colors == 16 ? 91 : 31);
        EXPECT_EQ(bright.bold, caps.colors == 8);
        EXPECT_TRUE(t.at(31, 17).pen.blink);
        // ... and the normal palette comes back whole.
        t.feed(render_full(normal.frame(), caps, st));
        expect_shown(t, normal, caps, "normal again");
        EXPECT_EQ(t.at(90, 27).pen.bg, 49) << "the terminal's own background around the screen";
        // A frame sent as a difference gets there as well.
        Terminal d(80, 25);
        TermState dst;
        d.feed(render_full(normal.frame(), caps, dst));
        Frame old = normal.frame();
        d.feed(render_frame(&old, dark_frame, caps, dst));
        expect_shown(d, dark, caps, "darkroom by difference");
    }
}

TEST(TermRender, ErasingOnlyWhereTheBackgroundIsKnownToStay) {
    // The name "screen" does not settle the matter by itself, as tmux can use it too. A value in
    // the third argument of term_caps decides it: with one, "screen-256color" may erase, and
    // without one "screen" may not. Unknown names get no erasing.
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
    // The names are close on purpose. "vte" begins like "vt100" but has 16 colours, and
    // "linux-16color" gets more colours than "linux" while still having no cursor shapes. Any text
    // in NO_COLOR takes the colours away, an empty one does not, and the cursor shapes do not
    // depend on it.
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

// ---- terminals whose locale is not UTF-8

// The look of one code page 437 cell on a Latin-1 terminal model.
Terminal::Cell shown_alone(int code, const TermCaps& caps, std::string* bytes = nullptr) {
    Screen s;
    s.put(10, 4, code, 0x07);
    Terminal t(80, 25, true);
    TermState st;
    std::string out = render_full(s.frame(), caps, st);
    if (bytes) *bytes = out;
    t.feed(out);
    EXPECT_TRUE(t.error.empty()) << code << ": " << t.error;
    return t.cells[4 * 80 + 10];
}

TEST(TermCharset, FramesAreSingleLinesOfTheLineDrawingSetElsePlusMinusBar) {
    // Every box-drawing code and the single line it is drawn as.
    const struct {
        int code;
        char32_t line;
    } boxes[] = {
        {0xB3, U'│'}, {0xB4, U'┤'}, {0xB5, U'┤'}, {0xB6, U'┤'}, {0xB7, U'┐'}, {0xB8, U'┐'}, {0xB9, U'┤'},
        {0xBA, U'│'}, {0xBB, U'┐'}, {0xBC, U'┘'}, {0xBD, U'┘'}, {0xBE, U'┘'}, {0xBF, U'┐'}, {0xC0, U'└'},
        {0xC1, U'┴'}, {0xC2, U'┬'}, {0xC3, U'├'}, {0xC4, U'─'}, {0xC5, U'┼'}, {0xC6, U'├'}, {0xC7, U'├'},
        {0xC8, U'└'}, {0xC9, U'┌'}, {0xCA, U'┴'}, {0xCB, U'┬'}, {0xCC, U'├'}, {0xCD, U'─'}, {0xCE, U'┼'},
        {0xCF, U'┴'}, {0xD0, U'┴'}, {0xD1, U'┬'}, {0xD2, U'┬'}, {0xD3, U'└'}, {0xD4, U'└'}, {0xD5, U'┌'},
        {0xD6, U'┌'}, {0xD7, U'┼'}, {0xD8, U'┼'}, {0xD9, U'┘'}, {0xDA, U'┌'},
    };
    // The line-drawing set does not depend on the locale's set, so all four must show the same
    // frames. Double and mixed lines fold into the single line that runs the same way, and without
    // the set only three characters are left for them.
    for (Charset cs : {Charset::Latin1, Charset::Latin9, Charset::Ascii, Charset::Other}) {
        for (const auto& b : boxes) {
            std::string bytes;
            EXPECT_EQ(shown_alone(b.code, in_set(colour16, cs, true), &bytes).ch, b.line) << b.code;
            EXPECT_NE(bytes.find("\x1b)0"), std::string::npos) << "G1 designated as line drawing";
            char32_t plain = b.line == U'─' ? U'-' : b.line == U'│' ? U'|' : U'+';
            EXPECT_EQ(shown_alone(b.code, in_set(colour16, cs, false), &bytes).ch, plain) << b.code;
            EXPECT_EQ(bytes.find_first_of("\x0e\x0f"), std::string::npos) << "no shifts without the set";
        }
    }
}

TEST(TermCharset, OtherGlyphsInTheLocalesSetElseQuestionMark) {
    const TermCaps latin9 = in_set(colour16, Charset::Latin9, true);
    const TermCaps ascii = in_set(colour16, Charset::Ascii, true);
    const TermCaps ascii_plain = in_set(colour16, Charset::Ascii, false);
    const TermCaps other = in_set(colour16, Charset::Other, true);
    // A glyph can come from the locale's own set or from the line-drawing set, and what is in
    // neither becomes a question mark. The cases pair the two sources: 0xF8, the degree sign,
    // still shows in ASCII as long as the line-drawing set is there. The Latin-9 case can be read
    // by the Latin-1 terminal because a-umlaut has the same byte in both.
    const struct {
        const char* what;
        TermCaps caps;
        int code;
        char32_t look;
    } cases[] = {
        {"a-umlaut", latin16, 0x84, U'ä'},
        {"u-umlaut", latin16, 0x81, U'ü'},
        {"A-umlaut", latin16, 0x8E, U'Ä'},
        {"sharp s", latin16, 0xE1, U'ß'},
        {"pound", latin16, 0x9C, U'£'},
        {"degree", latin16, 0xF8, U'°'},
        {"one half", latin16, 0xAB, U'½'},
        {"micro", latin16, 0xE6, U'µ'},
        {"no-break space", latin16, 0xFF, U'\u00A0'},
        {"letters", latin16, 'A', U'A'},
        {"smiley: not in the set", latin16, 0x01, U'?'},
        {"house", latin16, 0x7F, U'?'},
        {"omega", latin16, 0xEA, U'?'},
        {"lower half block", latin16, 0xDC, U'?'},
        {"pi from the line drawing set", latin16, 0xE3, U'π'},
        {"less or equal from it", latin16, 0xF3, U'≤'},
        {"a shade: its checkerboard", latin16, 0xB1, U'▒'},
        {"Latin-9: a-umlaut", latin9, 0x84, U'ä'},
        {"Latin-9 has no one half", latin9, 0xAB, U'?'},
        {"Latin-9 has no one quarter", latin9, 0xAC, U'?'},
        {"ASCII: no a-umlaut", ascii, 0x84, U'?'},
        {"ASCII: degree from the line drawing set", ascii, 0xF8, U'°'},
        {"ASCII: pound from it", ascii, 0x9C, U'£'},
        {"ASCII without the set: degree", ascii_plain, 0xF8, U'?'},
        {"ASCII without the set: shade", ascii_plain, 0xB1, U'?'},
        {"a set without a table", other, 0x84, U'?'},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(shown_alone(c.code, c.caps, &bytes).ch, c.look) << c.what;
        // one byte a cell: nothing that a terminal could take as UTF-8
        for (unsigned char b : bytes)
            EXPECT_TRUE(b < 0x80 || (c.caps.charset != Charset::Ascii && b >= 0xA0))
                << c.what << ": " << int(b);
    }
}

TEST(TermCharset, TheLocalesOwnSetAsTheCLibraryReadsIt) {
    // ISO-8859-2 in part: a-umlaut and sharp s where Latin-1 has them, u-umlaut too.
    char32_t u[128] = {};
    u[0xE4 - 0x80] = U'ä';
    u[0xFC - 0x80] = U'ü';
    u[0xDF - 0x80] = U'ß';
    u[0x9C - 0x80] = U'£';  // a byte 128-159 is never sent, whatever the set says: £ of the DEC set
    // The table is shared by everything that uses Charset::Other and lasts beyond this test, so it
    // has to be emptied again below. The case of a set without a table in the test above relies on
    // that whatever order the tests run in.
    charset_set_other(u);
    const TermCaps other = in_set(colour16, Charset::Other, true);
    const struct {
        int code;
        char32_t look;
        unsigned char byte;
    } cases[] = {
        {0x84, U'ä', 0xE4}, {0x81, U'ü', 0xFC}, {0xE1, U'ß', 0xDF}, {0x9C, U'£', '}'}, {0x8E, U'?', '?'}};
    // Codes 0x84, 0x81 and 0xE1 go out as the very bytes of the table. 0x8E, the capital A-umlaut,
    // is not in it and falls back to the question mark.
    for (const auto& c : cases) {
        std::string bytes;
        // The test terminal reads Latin-1, which ISO-8859-2 matches in these bytes.
        EXPECT_EQ(shown_alone(c.code, other, &bytes).ch, c.look) << c.code;
        EXPECT_NE(bytes.find(static_cast<char>(c.byte)), std::string::npos) << c.code;
        for (unsigned char b : bytes) EXPECT_TRUE(b < 0x80 || b >= 0xA0) << c.code << ": " << int(b);
    }
    const char32_t none[128] = {};
    charset_set_other(none);
    EXPECT_EQ(shown_alone(0x84, other).ch, U'?') << "the table is forgotten";

    // The C library's reading, in the C locale: no byte 128-255 is a character.
    charset_other_from_locale();
    // A 0 from charset_unicode means that the byte is no character of the set. A C++ program
    // starts in the C locale, and the expectation holds as long as nothing has chosen another one.
    for (int b = 0x80; b < 0x100; ++b)
        EXPECT_EQ(charset_unicode(Charset::Other, static_cast<unsigned char>(b)), 0u) << b;
}

TEST(TermCharset, FullBlockIsAReversedBlank) {
    for (const TermCaps& caps : {latin16, ascii_mono_plain}) {
        // Neither set has a full block, so it is drawn as a space with foreground and background
        // swapped. The plain space, checked in the same attribute, shows that the reverse comes
        // from the code and not from the attribute.
        Terminal::Cell cell = shown_alone(0xDB, caps);
        EXPECT_EQ(cell.ch, U' ');
        EXPECT_TRUE(cell.pen.reverse) << caps.colors;
        EXPECT_EQ(shown_alone(' ', caps).pen.reverse, false);
    }
    // Black on black shows nothing on the monochrome adapter, a block neither.
    Screen s;
    // Attribute 0x00 conceals its text in monochrome. The block must then become an ordinary
    // blank, since a reversed one would light up a cell meant to be dark.
    s.put(3, 3, 0xDB, 0x00);
    Terminal t(80, 25, true);
    TermState st;
    t.feed(render_full(s.frame(), ascii_mono_plain, st));
    EXPECT_FALSE(t.cells[3 * 80 + 3].pen.reverse);
}

TEST(TermCharset, UnchangedShiftIsNotSentAgain) {
    // A frame line with a title: SO once for the line, SI for the title, SO again.
    Screen s;
    for (int x = 0; x < 40; ++x) s.put(x, 0, 0xCD, 0x1F);
    s.text(10, 0, " TITLE ", 0x1F);
    TermState st;
    std::string out = render_full(s.frame(), latin16, st);
    auto count = [&](char c) { return std::count(out.begin(), out.end(), c); };
    // The title fills columns 10 to 16, so the line is sent in two pieces. After column 39 only
    // blanks follow, and they look alike in either set, which is why no second SI is needed and
    // the terminal stays shifted in.
    EXPECT_EQ(count('\x0e'), 2) << "into line drawing before the line and after the title";
    EXPECT_EQ(count('\x0f'), 1) << "out of it for the title's letters";
    EXPECT_EQ(out.find("\x1b)0"), out.rfind("\x1b)0")) << "designated once";
    Frame old = s.frame();
    Screen next = s;
    // The shift is remembered in st between frames. The corner therefore goes out as a bare "k",
    // the line-drawing letter for it, and an SO here would mean that the state was lost.
    next.put(39, 0, 0xBB, 0x1F);  // the corner after the line: still shifted in
    std::string one = render_frame(&old, next.frame(), latin16, st);
    EXPECT_EQ(one.find_first_of("\x0e\x0f"), std::string::npos) << one;
    EXPECT_EQ(one.back(), 'k') << one;
}

TEST(TermCharset, LocaleNamesTheSet) {
    // Case, dashes and underscores do not count, so "iso88591" and "ISO_8859-1" name the same set.
    // The number has to match in full: "ISO-8859-150" begins like Latin-9 but is another set.
    const struct {
        const char* codeset;
        Charset cs;
    } codesets[] = {
        {"UTF-8", Charset::Utf8},           {"utf8", Charset::Utf8},
        {"ANSI_X3.4-1968", Charset::Ascii}, {"", Charset::Ascii},
        {"ISO-8859-1", Charset::Latin1},    {"iso88591", Charset::Latin1},
        {"ISO_8859-1", Charset::Latin1},    {"ISO-8859-15", Charset::Latin9},
        {"ISO8859-15", Charset::Latin9},    {"KOI8-R", Charset::Other},
        {"ISO-8859-2", Charset::Other},     {"ISO-8859-150", Charset::Other},
    };
    for (const auto& c : codesets) EXPECT_EQ(charset_of_codeset(c.codeset), c.cs) << c.codeset;

    // For a locale that is not installed: LC_ALL before LC_CTYPE before LANG.
    const struct {
        const char *lc_all, *lc_ctype, *lang;
        Charset cs;
    } names[] = {
        {nullptr, nullptr, nullptr, Charset::Ascii},
        {nullptr, nullptr, "de_DE.ISO-8859-1", Charset::Latin1},
        {nullptr, nullptr, "de_DE.iso885915@euro", Charset::Latin9},
        {nullptr, "en_US.UTF-8", "de_DE.ISO-8859-1", Charset::Utf8},
        {"C", "en_US.UTF-8", nullptr, Charset::Ascii},
        {"", "en_US.UTF-8", nullptr, Charset::Utf8},  // set but empty counts as unset
        {"POSIX", nullptr, nullptr, Charset::Ascii},
        {nullptr, nullptr, "de_DE", Charset::Ascii},  // no set named: nothing is guessed
        {"C.UTF-8", nullptr, "de_DE.ISO-8859-1", Charset::Utf8},
    };
    for (const auto& n : names)
        EXPECT_EQ(charset_of_locale_names(n.lc_all, n.lc_ctype, n.lang), n.cs)
            << (n.lc_all ? n.lc_all : "-") << " " << (n.lc_ctype ? n.lc_ctype : "-") << " "
            << (n.lang ? n.lang : "-");
}

TEST(TermCharset, LineDrawingAndMouseFromTerm) {
    // The two abilities are judged separately. Line drawing is given to known names only, so
    // "someterm" goes without it, while the mouse is held back here just from the names that begin
    // with "linux".
    const struct {
        const char* term;
        bool line_drawing, mouse;
    } cases[] = {
        {"xterm", true, true},
        {"xterm-256color", true, true},
        {"tmux-256color", true, true},
        {"screen", true, true},
        {"screen.xterm-256color", true, true},
        {"rxvt-unicode-256color", true, true},
        {"putty-256color", true, true},
        {"st-256color", true, true},
        {"vt100", true, true},
        {"vt220", true, true},
        {"vt52", false, true},
        {"ansi", false, true},
        {"sun", false, true},
        {"someterm", false, true},
        {"linux", true, false},
        {"linux-16color", true, false},
        {"linux-basic", true, false},
        {"linux-c-nc", true, false},
    };
    for (const auto& c : cases) {
        TermCaps caps = term_caps(c.term, nullptr);
        EXPECT_EQ(caps.line_drawing, c.line_drawing) << c.term;
        EXPECT_EQ(caps.mouse, c.mouse) << c.term;
        // term_caps looks at the name of the terminal alone and leaves the charset at its default,
        // so the caller has to set it from the locale.
        EXPECT_EQ(caps.charset, Charset::Utf8) << "the set is the locale's, not TERM's";
    }
}

}  // namespace
