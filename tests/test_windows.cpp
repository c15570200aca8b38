// Windows: placement, frames and titles, stacking and restore, text output,
// colours, moving. These run in-process on the cell array.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "script.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace {

using Cells = std::vector<unsigned short>;

// Returns a copy of all 2000 cells, so a snapshot taken before an operation stays fixed while the
// live array changes, and two snapshots compare cell by cell. The ptrdiff_t makes the product
// pointer-sized before it is added to the pointer.
Cells screen() { return Cells(screen_cells(), screen_cells() + std::ptrdiff_t{80} * 25); }
// Cells lie row by row, 80 to a row, with the character in the low byte and the attribute in the
// high byte. Coordinates are not checked, so callers must stay within columns 0 to 79 and rows 0
// to 24.
int scr(int x, int y) { return screen_cells()[y * 80 + x]; }
int sch(int x, int y) { return scr(x, y) & 0xFF; }
int sattr(int x, int y) { return scr(x, y) >> 8; }

// Compares characters only, so a test that cares about colour has to check sattr or scr as well. A
// run past column 79 would continue in the next row.
std::string srow(int x, int y, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>(sch(x + k, y));
    return s;
}

// Every cell distinct in character or attribute, so a misplaced restore shows.
void fill_pattern() {
    // Attributes run from 1 to 7 and so never equal the default window colour 15, and characters
    // run from '!' up to 'z'. One step to the right changes both: cell (0,0) has attribute 1 and
    // '!', cell (1,0) has attribute 2 and '$'. A cell takes two bytes, hence 160 bytes to a row.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x)
            vpoke(0xB800, y * 160 + x * 2, (((x + y) % 7 + 1) << 8) | ('!' + (x * 3 + y) % 90));
}

// Follows the forward links only and counts hidden windows too, since hiding a window leaves it in
// the list.
int count_windows() {
    int n = 0;
    for (WINDOW* w = listhead; w; w = w->_nx) ++n;
    return n;
}

// Gives each test an empty window list over a known pattern, with original as the picture that
// must return once the windows are gone.
struct Windows : ::testing::Test {
    void SetUp() override {
        script::setup(script::Options{}, {});
        // Leftover windows go before the pattern is painted, because closing a shown window puts
        // back the cells under it and would overwrite part of the pattern.
        close_all();
        fill_pattern();
        original = screen();
    }
    void TearDown() override {
        close_all();
        // Back to default options, so a test that switched to monochrome does not pass the mode on
        // to the next one.
        script::setup(script::Options{}, {});
    }
    static void mono(bool on) {
        script::Options o;
        o.monochrome = on;
        script::setup(o, {});
    }
    Cells original;
};

// ---- placement ----

struct Place {
    int x, y, h, w;
    // Expected position and size after fitting. As in the request above and in establish_window,
    // the height comes before the width in the cases below, though ww stands before wh in no case:
    // the order is column, row, height, width.
    int wx, wy, wh, ww;
};

TEST_F(Windows, EstablishPushesWindowInsideTheScreen) {
    const Place cases[] = {
        {75, 20, 10, 20, 60, 15, 10, 20},  // pulled left and up
        {5, 3, 10, 90, 0, 3, 10, 80},      // too wide: 80 at column 0
        {10, 4, 30, 20, 10, 0, 25, 20},    // too high: 25 at row 0
        {-4, -2, 5, 6, 0, 0, 5, 6},        // negative position
        {74, 22, 3, 6, 74, 22, 3, 6},      // fits exactly at the corner
        {0, 0, 0, -3, 0, 0, 1, 1},         // no size: a single cell, never a negative buffer
    };
    for (const Place& c : cases) {
        // In the first case 75 + 20 passes column 80, so the column becomes 80 - 20 = 60, and 20 +
        // 10 passes row 25, so the row becomes 15. The size is cut only when it exceeds the whole
        // screen, as with 90 columns.
        WINDOW* w = establish_window(c.x, c.y, c.h, c.w);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->_wx, c.wx) << c.x << "," << c.y;
        EXPECT_EQ(w->_wy, c.wy) << c.x << "," << c.y;
        EXPECT_EQ(w->_wh, c.wh) << c.x << "," << c.y;
        EXPECT_EQ(w->_ww, c.ww) << c.x << "," << c.y;
        delete_window(w);
    }
    EXPECT_EQ(screen(), original);
}

// Two windows are needed here: with one alone, head and tail would be the same and the links
// between neighbours would go untested.
TEST_F(Windows, EstablishStartsHiddenWithDefaultsAndOnTop) {
    WINDOW* a = establish_window(10, 5, 6, 20);
    WINDOW* b = establish_window(12, 6, 6, 20);
    EXPECT_EQ(listhead, a);
    EXPECT_EQ(listtail, b);
    EXPECT_EQ(a->_nx, b);
    EXPECT_EQ(b->_pv, a);
    EXPECT_EQ(b->_wv, 0);
    EXPECT_EQ(b->_hd, 0);
    EXPECT_EQ(b->_sp, 1);
    EXPECT_EQ(b->_wsp, 0);
    EXPECT_EQ(b->_cr, 0);
    EXPECT_EQ(b->btype, 0);
    EXPECT_STREQ(b->_tl, "");
    // Slots 0, 2 and 3 are the ones that BORDER, ACCENT and NORMAL address in later tests. 15 is
    // bright white on black, and 0x70 is black on white.
    EXPECT_EQ(b->wcolor[0], 15);
    EXPECT_EQ(b->wcolor[1], 15);
    EXPECT_EQ(b->wcolor[2], 0x70);
    EXPECT_EQ(b->wcolor[3], 15);
    EXPECT_EQ(b->_pn, 15);
    EXPECT_EQ(b->_fh, nullptr);
    // Composed off-screen: nothing shows yet, but the buffer holds frame and blanks.
    EXPECT_EQ(screen(), original);
    // dget counts from the frame's top left corner, so (0,0) is the corner character and the
    // inside begins at (1,1).
    EXPECT_EQ(dget(b, 0, 0), (15 << 8) | 0xDA);
    EXPECT_EQ(dget(b, 3, 2), (15 << 8) | ' ');
}

TEST_F(Windows, VideoSegmentFollowsTheVideoMode) {
    // Each mode is set before a window is established, and VSG is read only after that, so the
    // test does not claim that the setup call alone changes it.
    mono(true);
    establish_window(0, 0, 3, 3);
    EXPECT_EQ(VSG, 0xB000);
    mono(false);
    establish_window(0, 0, 3, 3);
    EXPECT_EQ(VSG, 0xB800);
}

// ---- frame and title ----

TEST_F(Windows, FrameStylesUseTheirCharacters) {
    // top-left, top-right, bottom-right, bottom-left, side, line
    const unsigned char styles[5][6] = {
        {0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xC4}, {0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xCD},
        {0xD6, 0xB7, 0xBD, 0xD3, 0xBA, 0xC4}, {0xD5, 0xB8, 0xBE, 0xD4, 0xB3, 0xCD},
        {0xC2, 0xC2, 0xD9, 0xC0, 0xB3, 0xC4},
    };
    // A 10 by 5 window at column 20, row 5 ends at column 29 and row 9, which is where the far
    // corners are read. The corner order in the table runs clockwise from the top left.
    for (int t = 0; t < 5; ++t) {
        WINDOW* w = establish_window(20, 5, 5, 10);
        set_border(w, t);
        display_window(w);
        EXPECT_EQ(sch(20, 5), styles[t][0]) << "style " << t;
        EXPECT_EQ(sch(29, 5), styles[t][1]) << "style " << t;
        EXPECT_EQ(sch(29, 9), styles[t][2]) << "style " << t;
        EXPECT_EQ(sch(20, 9), styles[t][3]) << "style " << t;
        for (int y = 6; y <= 8; ++y) {
            EXPECT_EQ(sch(20, y), styles[t][4]) << "style " << t;
            EXPECT_EQ(sch(29, y), styles[t][4]) << "style " << t;
        }
        for (int x = 21; x <= 28; ++x) {
            EXPECT_EQ(sch(x, 5), styles[t][5]) << "style " << t;
            EXPECT_EQ(sch(x, 9), styles[t][5]) << "style " << t;
        }
        delete_window(w);
    }
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, SetBorderIgnoresAnUnknownStyle) {
    WINDOW* w = establish_window(20, 5, 5, 10);
    // Style 1 is chosen first so that a refused number can be told from a fall back to the default
    // style 0.
    set_border(w, 1);
    set_border(w, 5);
    set_border(w, -1);
    EXPECT_EQ(w->btype, 1);
    EXPECT_EQ(dget(w, 0, 0) & 0xFF, 0xC9);
}

struct TitleCase {
    int width;
    const char* title;
    // Counted with the frame, so the left corner is column 0 and the earliest possible title
    // column is 1.
    int first;  // column of the title's first character
    int shown;  // characters shown
};

TEST_F(Windows, TitleIsCentredOrCutBeforeTheCorner) {
    const TitleCase cases[] = {
        {20, "ABCDEF", 7, 6},        // 6 line characters, then columns 7 to 12
        {20, "ABCDEFG", 6, 7},       // odd remainder: the extra line character goes right
        {10, " ERROR! ", 1, 8},      // exactly the inside width
        {10, "ABCDEFGHIJKL", 1, 8},  // longer: from column 1, cut before the corner
        {20, "", 0, 0},              // plain line
    };
    // Width 20 leaves 18 columns inside. Six characters leave 12, so 6 line characters go on each
    // side and the title starts at column 7. Seven characters leave 11, which splits into 5 on the
    // left and 6 on the right, so the title starts at column 6.
    for (const TitleCase& c : cases) {
        WINDOW* w = establish_window(0, 0, 4, c.width);
        // Gives 0x1F (blue 1 in the high half, white 7 plus the bright bit 8 in the low half)
        // against the border's 15, so the attribute alone tells title cells from line cells.
        set_colors(w, TITLE, BLUE, WHITE, BRIGHT);  // title colour differs from the border
        set_title(w, c.title);
        display_window(w);
        EXPECT_EQ(sch(0, 0), 0xDA) << c.title;
        EXPECT_EQ(sch(c.width - 1, 0), 0xBF) << c.title;
        for (int x = 1; x < c.width - 1; ++x) {
            bool in_title = c.shown > 0 && x >= c.first && x < c.first + c.shown;
            if (in_title) {
                EXPECT_EQ(sch(x, 0), static_cast<unsigned char>(c.title[x - c.first]))
                    << c.title << " col " << x;
                EXPECT_EQ(sattr(x, 0), 0x1F) << c.title << " col " << x;
            } else {
                EXPECT_EQ(sch(x, 0), 0xC4) << c.title << " col " << x;
                EXPECT_EQ(sattr(x, 0), 15) << c.title << " col " << x;
            }
        }
        delete_window(w);
    }
}

TEST_F(Windows, TitleIsKeptByPointerAndRepaintedOnChange) {
    // The window stores the address and not the text, so a title has to live at least as long as
    // the window uses it. Static storage guarantees that here.
    static char title[] = "ONE";
    WINDOW* w = establish_window(0, 0, 4, 11);
    set_title(w, title);
    EXPECT_EQ(w->_tl, title);
    set_title(w, "LONGER");
    display_window(w);
    EXPECT_EQ(srow(0, 0, 11), "\xDA\xC4LONGER\xC4\xC4\xBF");  // (9 - 6) / 2 = 1 line character first
    // The window is on screen at this point, so the null title must repaint the top line at once,
    // without another display_window.
    set_title(w, nullptr);
    EXPECT_EQ(srow(0, 0, 11), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
}

// ---- showing, hiding, stacking ----

TEST_F(Windows, HideAndShowRestoreTheScreenCellForCell) {
    WINDOW* w = establish_window(30, 8, 7, 25);
    set_colors(w, ALL, BLUE, WHITE, BRIGHT);
    wprintf(w, "hello\nworld");
    display_window(w);
    Cells shown = screen();
    // Guards the test against passing for nothing: if the window drew nothing, every comparison
    // below would hold trivially.
    EXPECT_NE(shown, original);
    EXPECT_EQ(srow(31, 9, 5), "hello");
    EXPECT_EQ(sattr(31, 9), 0x1F);
    // Repeating the cycle catches an error that appears only on the second exchange between the
    // screen and the window's stored cells. A hidden window has _hd at 1, while a newly
    // established one has 0.
    for (int round = 0; round < 3; ++round) {
        hide_window(w);
        EXPECT_EQ(screen(), original) << "round " << round;
        EXPECT_EQ(w->_wv, 0);
        EXPECT_EQ(w->_hd, 1);
        display_window(w);
        EXPECT_EQ(screen(), shown) << "round " << round;
    }
    // If this call stored the background again, it would store the window's own image, and the
    // hide below could not bring the original back.
    display_window(w);  // already shown: no change
    EXPECT_EQ(screen(), shown);
    hide_window(w);
    hide_window(w);  // already hidden: no change
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, WritingIntoACoveredWindowShowsWhenTheCoverGoes) {
    WINDOW* low = establish_window(10, 5, 6, 20);  // inside: columns 11..28, rows 6..9
    display_window(low);
    WINDOW* high = establish_window(20, 7, 6, 20);  // covers columns 20..39, rows 7..12
    display_window(high);
    Cells before = screen();

    // Inside row 1 is screen row 5 + 1 + 1 = 7, the row where the top frame of the covering window
    // begins.
    wcursor(low, 0, 1);  // screen row 7: columns 11..19 free, 20.. covered
    wprintf(low, "abcdefghijklmnop");
    Cells expected = before;
    // Screen columns 11 to 19 take the nine letters 'a' to 'i'. The tenth, 'j', belongs at column
    // 20 under the cover, which is frame column 10 of the lower window, and is read back from
    // there below.
    for (int k = 0; k < 9; ++k)
        expected[7 * 80 + 11 + k] = static_cast<unsigned short>((15 << 8) | ('a' + k));
    EXPECT_EQ(screen(), expected) << "only the uncovered cells change";
    EXPECT_EQ(dget(low, 10, 2) & 0xFF, 'j');  // the covered cell reads back its new value

    // The text written under the cover must now appear in full, which shows that the covered cells
    // were kept and not dropped.
    hide_window(high);
    EXPECT_EQ(srow(11, 7, 16), "abcdefghijklmnop");
    delete_window(low);
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, ShowingALowerWindowKeepsTheUpperOneOnTop) {
    WINDOW* low = establish_window(10, 5, 6, 20);
    set_colors(low, ALL, GREEN, BLACK, DIM);
    WINDOW* high = establish_window(20, 7, 6, 20);
    display_window(high);
    Cells high_only = screen();
    // The lower window is shown last on purpose: its place in the list decides what lies on top,
    // not the order of the display calls.
    display_window(low);
    // Where high lies, the screen is unchanged; elsewhere low shows.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            bool in_high = x >= 20 && x < 40 && y >= 7 && y < 13;
            bool in_low = x >= 10 && x < 30 && y >= 5 && y < 11;
            if (in_high)
                EXPECT_EQ(scr(x, y), high_only[y * 80 + x]) << x << "," << y;
            else if (in_low)
                EXPECT_EQ(sattr(x, y), 0x20) << x << "," << y;
            else
                EXPECT_EQ(scr(x, y), original[y * 80 + x]) << x << "," << y;
        }
    hide_window(high);
    // Column 25, row 8 lies in both windows. It must now show the lower window's 0x20, green
    // background with black dim text, although that window was shown while the cell was covered.
    EXPECT_EQ(sattr(25, 8), 0x20) << "low's cell under high appears";
    hide_window(low);
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, DeletingTheBottomOfTwoOverlappingWindowsKeepsTheTopIntact) {
    WINDOW* low = establish_window(10, 5, 6, 20);
    wprintf(low, "lowlowlowlow");
    display_window(low);
    WINDOW* high = establish_window(20, 7, 6, 20);
    wprintf(high, "high");
    display_window(high);
    Cells both = screen();
    // The upper window was shown over this one, so what lies beneath it included this window's
    // cells. Deleting the lower window has to replace those with the original ones, or they would
    // come back when the upper window goes.
    delete_window(low);
    EXPECT_EQ(count_windows(), 1);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            bool in_high = x >= 20 && x < 40 && y >= 7 && y < 13;
            int want = in_high ? both[y * 80 + x] : original[y * 80 + x];
            EXPECT_EQ(scr(x, y), want) << x << "," << y;
        }
    delete_window(high);
    EXPECT_EQ(screen(), original) << "under high comes back what was under low";
}

TEST_F(Windows, CloseAllRestoresTheOriginalScreen) {
    WINDOW* a = establish_window(0, 0, 10, 30);
    display_window(a);
    WINDOW* b = establish_window(20, 5, 10, 30);
    display_window(b);
    // Stays hidden but in the list, so close_all must free it without putting anything on the
    // screen in its area.
    establish_window(5, 3, 8, 50);  // hidden, in between nothing
    WINDOW* d = establish_window(15, 2, 20, 10);
    display_window(d);
    wprintf(a, "under everything");
    // Recolours a window that is partly covered by the last one, in columns 20 to 24, so closing
    // has to cope with cells changed beneath another window.
    set_colors(b, ALL, RED, WHITE, DIM);
    close_all();
    EXPECT_EQ(listhead, nullptr);
    EXPECT_EQ(listtail, nullptr);
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, HiddenWindowIsWrittenInItsBuffer) {
    WINDOW* w = establish_window(40, 10, 5, 12);
    wprintf(w, "buffered");
    // displ counts from the frame, so (0,0) overwrites the corner at screen (40,10), while wprintf
    // starts inside the frame at (41,11).
    displ(w, 0, 0, 'X', 0x4E);
    EXPECT_EQ(screen(), original);
    display_window(w);
    EXPECT_EQ(srow(41, 11, 8), "buffered");
    EXPECT_EQ(scr(40, 10), (0x4E << 8) | 'X');
}

// ---- null and unknown windows ----

TEST_F(Windows, NullMeansTheTopWindow) {
    establish_window(0, 0, 5, 10);
    WINDOW* top = establish_window(40, 10, 5, 10);
    // Null stands for the tail of the list, whether that window is shown or not. It is still
    // hidden here.
    EXPECT_EQ(verify_wnd(nullptr), top);
    wputchar(nullptr, 'Z');
    display_window(nullptr);
    EXPECT_EQ(sch(41, 11), 'Z');
    EXPECT_EQ(top->_wv, 1);
    delete_window(nullptr);
    EXPECT_EQ(count_windows(), 1);
    close_all();
    // With the list empty there is no top window to stand in, so null stays null and calls given
    // null must do nothing.
    EXPECT_EQ(verify_wnd(nullptr), nullptr);
    wputchar(nullptr, 'Z');  // no windows: nothing happens
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, AWindowNotInTheListIsIgnored) {
    WINDOW* w = establish_window(10, 5, 6, 20);
    display_window(w);
    Cells shown = screen();
    // Membership goes by address, not by contents. The copy holds the same pointers as the real
    // window, so any call that accepted it could reach the real window's data, which is why the
    // screen, the count and a colour are checked at the end.
    WINDOW fake = *w;  // same contents, not in the list
    EXPECT_EQ(verify_wnd(&fake), nullptr);
    EXPECT_EQ(dget(&fake, 0, 0), 0);
    displ(&fake, 1, 1, 'Q', 0x4E);
    wputchar(&fake, 'Q');
    wprintf(&fake, "QQQ");
    clear_window(&fake);
    set_colors(&fake, ALL, RED, WHITE, DIM);
    set_title(&fake, "Q");
    set_border(&fake, 1);
    scroll(&fake, UP);
    acline(&fake, 0x4E);
    hide_window(&fake);
    repos_wnd(&fake, 1, 1, 1);
    delete_window(&fake);
    EXPECT_EQ(screen(), shown);
    EXPECT_EQ(count_windows(), 1);
    EXPECT_EQ(w->wcolor[3], 15);
}

TEST_F(Windows, CellsOutsideTheFrameAreNotAddressed) {
    WINDOW* w = establish_window(10, 5, 4, 6);
    display_window(w);
    Cells shown = screen();
    // Valid columns are 0 to 5 and valid rows 0 to 3. Each coordinate has to be checked by itself:
    // with row-by-row storage, column 6 of row 0 would otherwise pass for column 0 of row 1.
    const int outside[][2] = {{-1, 0}, {0, -1}, {6, 0}, {0, 4}, {100, 100}, {-100, 2}};
    for (const auto& p : outside) {
        displ(w, p[0], p[1], 'Q', 0x4E);
        EXPECT_EQ(dget(w, p[0], p[1]), 0) << p[0] << "," << p[1];
    }
    hide_window(w);
    // Run again while hidden, because the writes then go to the window's buffer and not to the
    // screen. Showing the window afterwards would reveal a stray one.
    for (const auto& p : outside) displ(w, p[0], p[1], 'Q', 0x4E);  // hidden: its buffer
    display_window(w);
    EXPECT_EQ(screen(), shown);
}

// ---- text output ----

TEST_F(Windows, LineFeedOnTheLastRowScrollsUp) {
    WINDOW* w = establish_window(10, 5, 5, 8);  // 3 inside rows, 6 columns
    display_window(w);
    // The three words fill rows 0 to 2, and the last line feed finds no row below. The text moves
    // up one row and the cursor stays on row 2 at column 0, ready for "four".
    wprintf(w, "one\ntwo\nthree\n");
    EXPECT_EQ(w->_wsp, 2);
    EXPECT_EQ(w->_cr, 0);
    EXPECT_EQ(srow(11, 6, 6), "two   ");
    EXPECT_EQ(srow(11, 7, 6), "three ");
    EXPECT_EQ(srow(11, 8, 6), "      ");
    wprintf(w, "four");
    EXPECT_EQ(srow(11, 8, 6), "four  ");
    EXPECT_EQ(w->_cr, 4);
    // The frame is untouched by the scroll.
    EXPECT_EQ(srow(10, 5, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(srow(10, 9, 8), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
}

TEST_F(Windows, SurplusCharactersOnALineAreDropped) {
    WINDOW* w = establish_window(10, 5, 5, 6);  // 4 columns inside
    display_window(w);
    // "efg" finds no room in the four columns and is neither wrapped nor kept. The line feed still
    // works from the full line, so "xy" starts the next row.
    wprintf(w, "abcdefg\nxy");
    // The literal is split because a hex escape takes every hex digit that follows, so "abcd"
    // directly after \xB3 would become part of the escape.
    EXPECT_EQ(srow(10, 6, 6),
              "\xB3"
              "abcd\xB3");
    EXPECT_EQ(srow(10, 7, 6), "\xB3xy  \xB3");
    EXPECT_EQ(scr(16, 6), original[6 * 80 + 16]) << "nothing spills beyond the frame";
    EXPECT_EQ(w->_wsp, 1);
    EXPECT_EQ(w->_cr, 2);
}

TEST_F(Windows, CarriageReturnIsAnOrdinaryCharacter) {
    WINDOW* w = establish_window(10, 5, 5, 10);
    // Only the line feed takes the cursor back to column 0. The carriage return fills a cell like
    // a letter, so the four characters leave the cursor at column 4.
    wprintf(w, "ab\rc");
    EXPECT_EQ(dget(w, 3, 1) & 0xFF, '\r');
    EXPECT_EQ(dget(w, 4, 1) & 0xFF, 'c');
    EXPECT_EQ(w->_cr, 4);
}

struct TabCase {
    int width;  // frame included
    int from;   // cursor column before the tab
    int to;     // cursor column after it
};

TEST_F(Windows, TabWritesBlanksToTheNextMultipleOfFour) {
    const TabCase cases[] = {
        {20, 0, 4}, {20, 3, 4}, {20, 4, 8}, {20, 5, 8}, {7, 3, 4},  // inside 5 columns: stops at 4
        {7, 4, 5},  // one blank at the last inside column, none on the frame
        {7, 5, 5},  // cursor at the frame already: nothing written
    };
    // Width 7 has inside columns 0 to 4. A tab from column 4 aims for 8 but stops at 5, the
    // frame's column, after one blank. A tab from 5 has nothing left to write.
    for (const TabCase& c : cases) {
        WINDOW* w = establish_window(10, 5, 4, c.width);
        // Fills the row with 'x' in a colour the tab does not use, so cells it wrote as blanks in
        // colour 15 differ from untouched ones in both character and attribute.
        for (int x = 1; x < c.width - 1; ++x) displ(w, x, 1, 'x', 0x1E);
        w->_cr = c.from;
        wputchar(w, '\t');
        EXPECT_EQ(w->_cr, c.to) << c.width << "/" << c.from;
        for (int x = 1; x < c.width - 1; ++x) {
            // The cursor counts from the first inside column and dget from the frame, hence x - 1.
            bool blanked = x - 1 >= c.from && x - 1 < c.to;
            int want = blanked ? (15 << 8) | ' ' : (0x1E << 8) | 'x';
            EXPECT_EQ(dget(w, x, 1), want) << c.width << "/" << c.from << " col " << x;
        }
        EXPECT_EQ(dget(w, c.width - 1, 1) & 0xFF, 0xB3) << "frame kept";
        delete_window(w);
    }
}

TEST_F(Windows, WprintfOutputIsCutAt99Characters) {
    WINDOW* w = establish_window(0, 0, 25, 20);
    // Nine lines of ten, then nine more characters make 99; the line feed
    // that would be the hundredth is cut.
    std::string text;
    // Ten lines of ten characters make 100, one more than is kept. What remains is nine whole
    // lines and nine digits, so the cursor ends on row 9, column 9. The 23 inside rows are enough
    // to avoid scrolling.
    for (int k = 0; k < 10; ++k) text += "123456789\n";
    wprintf(w, "%s", text.c_str());
    EXPECT_EQ(w->_wsp, 9);
    EXPECT_EQ(w->_cr, 9);
    std::string huge(5000, 'y');
    wprintf(w, "%s%s", huge.c_str(), huge.c_str());  // far beyond the buffer: no overflow
    // The second call continues at column 9 and fills the 18 inside columns. The rest of its 99
    // characters is dropped at the frame.
    EXPECT_EQ(w->_cr, 18);
}

TEST_F(Windows, ClearWindowBlanksTheInsideAndKeepsTheCursor) {
    WINDOW* w = establish_window(10, 5, 5, 10);
    set_colors(w, NORMAL, BLUE, WHITE, DIM);
    wprintf(w, "abc\ndef");
    clear_window(w);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 9; ++x) EXPECT_EQ(dget(w, x, y), (0x17 << 8) | ' ') << x << "," << y;
    EXPECT_EQ(dget(w, 0, 1) & 0xFF, 0xB3);
    EXPECT_EQ(w->_wsp, 1);
    EXPECT_EQ(w->_cr, 3);
}

struct CursorCase {
    int x, y;
    bool taken;
};

TEST_F(Windows, WcursorTakesOnlyPositionsInsideItsLimits) {
    WINDOW* w = establish_window(10, 5, 5, 8);  // limits: x < 7, y < 4
    const CursorCase cases[] = {
        {0, 0, true},  {6, 3, true},   {3, 2, true},   {7, 0, false},
        {0, 4, false}, {-1, 0, false}, {0, -1, false},
    };
    // The limits are one wider than the inside, which has columns 0 to 5 and rows 0 to 2. Position
    // (6,3) is therefore taken and puts the screen cursor at (17,9), the bottom right corner of
    // the frame.
    for (const CursorCase& c : cases) {
        w->_cr = 2;
        w->_wsp = 1;
        // Parks the screen cursor on row 25, below the last row, where no accepted position can
        // put it. Finding it still there proves that a refused call did not move it.
        cursor(0, 25);
        wcursor(w, c.x, c.y);
        int sx, sy;
        curr_cursor(&sx, &sy);
        if (c.taken) {
            EXPECT_EQ(w->_cr, c.x);
            EXPECT_EQ(w->_wsp, c.y);
            EXPECT_EQ(sx, 11 + c.x);
            EXPECT_EQ(sy, 6 + c.y);
        } else {
            EXPECT_EQ(w->_cr, 2) << c.x << "," << c.y;
            EXPECT_EQ(w->_wsp, 1) << c.x << "," << c.y;
            EXPECT_EQ(sy, 25) << c.x << "," << c.y;
        }
    }
}

TEST_F(Windows, WputcharDoesNotMoveTheScreenCursor) {
    WINDOW* w = establish_window(10, 5, 5, 8);
    cursor(3, 4);
    wprintf(w, "ab\ncd");
    int sx, sy;
    curr_cursor(&sx, &sy);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 4);
}

TEST_F(Windows, ScrollMovesOnlyTheInside) {
    WINDOW* w = establish_window(10, 5, 6, 8);  // 4 inside rows
    display_window(w);
    // No line feed at the end, as it would already scroll the first row away.
    wprintf(w, "r1\nr2\nr3\nr4");
    // Covers screen columns 14 to 23 and rows 6 to 8, so the first scroll has to move cells that
    // are partly hidden from view. The result is checked once the cover is gone.
    WINDOW* cover = establish_window(14, 6, 3, 10);  // over part of the inside and the right frame
    display_window(cover);
    scroll(w, UP);
    hide_window(cover);
    EXPECT_EQ(srow(10, 6, 8), "\xB3r2    \xB3");
    EXPECT_EQ(srow(10, 7, 8), "\xB3r3    \xB3");
    EXPECT_EQ(srow(10, 8, 8), "\xB3r4    \xB3");
    EXPECT_EQ(srow(10, 9, 8), "\xB3      \xB3");
    // After the scroll up the rows are r2, r3, r4, blank. Two scrolls down push the blank and then
    // r4 out at the bottom, leaving two blank rows above r2 and r3.
    scroll(w, DOWN);
    scroll(w, DOWN);
    EXPECT_EQ(srow(10, 6, 8), "\xB3      \xB3");
    EXPECT_EQ(srow(10, 7, 8), "\xB3      \xB3");
    EXPECT_EQ(srow(10, 8, 8), "\xB3r2    \xB3");
    EXPECT_EQ(srow(10, 9, 8), "\xB3r3    \xB3");
    EXPECT_EQ(srow(10, 5, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(srow(10, 10, 8), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(scr(9, 6), original[6 * 80 + 9]);
    EXPECT_EQ(scr(18, 6), original[6 * 80 + 18]);
}

TEST_F(Windows, AclinePaintsTheSelectionRowInside) {
    WINDOW* w = establish_window(10, 5, 6, 8);
    wprintf(w, "one\ntwo");
    // The selection counts from 1, which makes it equal to the frame row: 2 is the line with
    // "two". Only attributes may change, so the 't' is checked as well.
    w->_sp = 2;
    acline(w, 0x70);
    for (int x = 1; x < 7; ++x) {
        EXPECT_EQ(dget(w, x, 2) >> 8, 0x70) << x;
        EXPECT_EQ(dget(w, x, 1) >> 8, 15) << x;
    }
    EXPECT_EQ(dget(w, 1, 2) & 0xFF, 't');
    EXPECT_EQ(dget(w, 0, 2) >> 8, 15) << "frame not painted";
    EXPECT_EQ(dget(w, 7, 2) >> 8, 15) << "frame not painted";
}

// ---- colours ----

struct ColorCase {
    bool mono;
    int bg, fg, inten;
    bool taken;
};

TEST_F(Windows, SetColorsObeysTheMonochromeRule) {
    const ColorCase cases[] = {
        {false, RED, BROWN, BRIGHT, true}, {true, RED, BROWN, BRIGHT, false},
        {true, WHITE, BLACK, DIM, true},   {true, BLACK, WHITE, BRIGHT, true},
        {true, WHITE, BLUE, DIM, false},   {true, BLUE, BLACK, DIM, false},
        {false, BLUE, WHITE, DIM, true},
    };
    for (const ColorCase& c : cases) {
        // The mode has to be set before set_colors runs. In monochrome the cases accept only black
        // on white and white on black, and a refused pair must leave all four slots at their
        // defaults.
        mono(c.mono);
        WINDOW* w = establish_window(10, 5, 5, 10);
        set_colors(w, ALL, c.bg, c.fg, c.inten);
        int want = c.taken ? (c.bg << 4) | c.fg | c.inten : -1;
        const int defaults[4] = {15, 15, 0x70, 15};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w->wcolor[k], c.taken ? want : defaults[k])
                << c.mono << " " << c.bg << "/" << c.fg << " slot " << k;
        delete_window(w);
    }
}

TEST_F(Windows, SetColorsOnOneSlot) {
    WINDOW* w = establish_window(10, 5, 5, 10);
    set_colors(w, ACCENT, CYAN, BLACK, DIM);
    EXPECT_EQ(w->wcolor[0], 15);
    EXPECT_EQ(w->wcolor[1], 15);
    EXPECT_EQ(w->wcolor[2], 0x30);
    EXPECT_EQ(w->wcolor[3], 15);
    set_colors(w, BORDER, BLUE, BROWN, BRIGHT);
    EXPECT_EQ(dget(w, 0, 0) >> 8, 0x1E);
    EXPECT_EQ(dget(w, 9, 4) >> 8, 0x1E);
    // Numbers outside the known slots must change nothing. Slots 0 and 3 are checked afterwards
    // because they are the two ends of the array.
    set_colors(w, 5, RED, RED, DIM);  // no such slot
    set_colors(w, -1, RED, RED, DIM);
    EXPECT_EQ(w->wcolor[0], 0x1E);
    EXPECT_EQ(w->wcolor[3], 15);
}

TEST_F(Windows, RecolouringFollowsTheNormalColourAndAccentsTheRest) {
    WINDOW* w = establish_window(10, 5, 5, 10);
    wprintf(w, "ab");           // normal colour 15
    displ(w, 4, 1, 'z', 0x1E);  // some other colour
    // Each inside cell is compared with the old normal colour. The 15 of "ab" and of the blanks
    // matches and becomes 0x17, while the 0x1E of 'z' does not and becomes the accent 0x70.
    set_colors(w, NORMAL, BLUE, WHITE, DIM);
    EXPECT_EQ(dget(w, 1, 1), (0x17 << 8) | 'a');
    EXPECT_EQ(dget(w, 2, 1), (0x17 << 8) | 'b');
    EXPECT_EQ(dget(w, 5, 2), (0x17 << 8) | ' ') << "blanks were in the old normal colour";
    EXPECT_EQ(dget(w, 4, 1), (0x70 << 8) | 'z') << "other cells take the accent colour";
    // _pn holds the normal colour the cells were last painted in. It has to follow each change, or
    // the next recolouring would take ordinary text for accented text.
    EXPECT_EQ(w->_pn, 0x17);
    // A second change works from the remembered normal colour.
    set_colors(w, ACCENT, GREEN, BLACK, DIM);
    EXPECT_EQ(dget(w, 1, 1) >> 8, 0x17);
    EXPECT_EQ(dget(w, 4, 1) >> 8, 0x20);
    set_colors(w, NORMAL, BLACK, WHITE, BRIGHT);
    EXPECT_EQ(dget(w, 1, 1) >> 8, 0x0F);
    EXPECT_EQ(dget(w, 4, 1) >> 8, 0x20);
}

TEST_F(Windows, SetIntensitySwitchesTheBrightBitInAllSlots) {
    WINDOW* w = establish_window(10, 5, 5, 10);
    wprintf(w, "ab");
    // Clears bit 8 in each slot: 15 becomes 7, while 0x70 has no such bit and stays. Setting the
    // bit later turns it into 0x78, so going dim and then bright does not bring back the defaults.
    set_intensity(w, DIM);
    EXPECT_EQ(w->wcolor[0], 7);
    EXPECT_EQ(w->wcolor[1], 7);
    EXPECT_EQ(w->wcolor[2], 0x70);
    EXPECT_EQ(w->wcolor[3], 7);
    EXPECT_EQ(dget(w, 1, 1) >> 8, 7);
    EXPECT_EQ(dget(w, 0, 0) >> 8, 7);
    set_intensity(w, BRIGHT);
    EXPECT_EQ(w->wcolor[2], 0x78);
    EXPECT_EQ(dget(w, 1, 1) >> 8, 15);
}

// ---- moving ----

std::vector<WINDOW*> order() {
    // Bottom window first, top window last, hidden ones included.
    std::vector<WINDOW*> v;
    for (WINDOW* w = listhead; w; w = w->_nx) v.push_back(w);
    return v;
}

TEST_F(Windows, ReposMovesTheWindowAndKeepsThePointer) {
    WINDOW* w = establish_window(10, 5, 5, 12);
    set_title(w, "T");
    set_border(w, 1);
    set_colors(w, NORMAL, BLUE, WHITE, DIM);
    wprintf(w, "moved\nrow");
    display_window(w);
    Cells at_old = screen();
    // The first two numbers are distances and not a position: 10 + 5 = 15 and 5 + 2 = 7. The last
    // one chooses the place in the stack.
    repos_wnd(w, 5, 2, 1);
    // Callers keep their pointer across a move, so the same address must still be in the list. The
    // fields below are read through it, hence the assertion.
    ASSERT_EQ(verify_wnd(w), w);
    EXPECT_EQ(count_windows(), 1);
    EXPECT_EQ(w->_wx, 15);
    EXPECT_EQ(w->_wy, 7);
    EXPECT_EQ(w->_wv, 1);
    EXPECT_EQ(w->btype, 1);
    EXPECT_STREQ(w->_tl, "T");
    EXPECT_EQ(w->wcolor[3], 0x17);
    EXPECT_EQ(w->_wsp, 1);
    EXPECT_EQ(w->_cr, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(scr(15 + x, 7 + y), at_old[(5 + y) * 80 + 10 + x]) << x << "," << y;
    EXPECT_EQ(scr(10, 5), original[5 * 80 + 10]) << "old place restored";
    // The text cursor moved along with the window. Row 1, column 3 is now screen column 15 + 1 + 3
    // = 19 and row 7 + 1 + 1 = 9.
    wprintf(w, "!");
    EXPECT_EQ(sch(19, 9), '!');
    delete_window(w);
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, ReposPushesBackInsideAndShowsAHiddenWindow) {
    WINDOW* w = establish_window(60, 20, 5, 20);
    wprintf(w, "x");
    // The target (90,50) is fitted to the screen just as a new window is, which gives the old
    // place (60,20) again. The window was never shown, and the move itself makes it visible.
    repos_wnd(w, 30, 30, 1);
    EXPECT_EQ(w->_wx, 60);
    EXPECT_EQ(w->_wy, 20);
    EXPECT_EQ(w->_wv, 1);
    EXPECT_EQ(sch(61, 21), 'x');
    delete_window(w);
    EXPECT_EQ(screen(), original);
}

TEST_F(Windows, ReposChoosesTheStackingPlace) {
    struct Case {
        int z;
        std::vector<int> order;  // indexes of a, b, c from bottom to top
    };
    // The middle window is the one moved: 1 puts it on top, 0 leaves it in its place, and both 2
    // and -1 put it at the bottom.
    const Case cases[] = {{1, {0, 2, 1}}, {0, {0, 1, 2}}, {2, {1, 0, 2}}, {-1, {1, 0, 2}}};
    for (const Case& c : cases) {
        WINDOW* win[3] = {establish_window(0, 0, 5, 10), establish_window(5, 2, 5, 10),
                          establish_window(10, 4, 5, 10)};
        for (WINDOW* w : win) display_window(w);
        repos_wnd(win[1], 1, 1, c.z);
        std::vector<WINDOW*> want;
        for (int k : c.order) want.push_back(win[k]);
        EXPECT_EQ(order(), want) << "z " << c.z;
        EXPECT_EQ(listhead->_pv, nullptr);
        EXPECT_EQ(listtail->_nx, nullptr);
        // The order above was read through the forward links alone, so the backward links are
        // checked separately. A relinking mistake could break just one direction.
        for (WINDOW* w = listhead; w && w->_nx; w = w->_nx) EXPECT_EQ(w->_nx->_pv, w);
        close_all();
        EXPECT_EQ(screen(), original) << "z " << c.z;
    }
}

// ---- the entry template a window owns ----

TEST_F(Windows, DeletingAWindowFreesItsTemplate) {
#if defined(__SANITIZE_ADDRESS__)
    // Static buffers for the fields' data, so they outlive each window and are not part of what
    // the leak check counts.
    static char a[10], b[10];
    for (int k = 0; k < 3; ++k) {
        WINDOW* w = establish_window(10, 5, 5, 30);
        ASSERT_NE(establish_field(w, 1, 0, "_____", a, 'a'), nullptr);
        ASSERT_NE(establish_field(w, 1, 1, "_____", b, 'Z'), nullptr);
        display_window(w);
        // The last round goes through close_all, so both ways of removing a window are covered by
        // the one leak check.
        if (k == 2)
            close_all();
        else
            delete_window(w);
    }
    // The recoverable check reports leaks through its return value and lets the process go on, so
    // the remaining tests still run.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "fields outlived their window";
#else
    GTEST_SKIP() << "needs the leak checker of a sanitizer build";
#endif
}

TEST_F(Windows, ReposKeepsTheTemplate) {
    static char a[10];
    WINDOW* w = establish_window(10, 5, 5, 30);
    FIELD* f = establish_field(w, 1, 0, "_____", a, 'a');
    ASSERT_NE(f, nullptr);
    repos_wnd(w, 3, 3, 1);
    // With a single field, head and tail of the template are the same. Both must still point at it
    // after the move.
    EXPECT_EQ(w->_fh, f);
    EXPECT_EQ(w->_ft, f);
}

// ---- stacking against a model ----

// A model of what the screen must show: the original with every shown
// window's own image painted over it in list order, bottom to top.
struct ModelWindow {
    // Not owned. The entry has to leave the model together with the window, since compose compares
    // this pointer with those in the live list.
    WINDOW* w;
    Cells image;  // frame coordinates, row by row
};

Cells compose(const Cells& base, const std::vector<ModelWindow>& model) {
    Cells out = base;
    // Order, position and visibility come from the live windows, and only the images belong to the
    // model. Later windows paint over earlier ones, so the top window wins where they overlap.
    for (WINDOW* w = listhead; w; w = w->_nx) {
        if (!w->_wv) continue;
        for (const ModelWindow& m : model)
            if (m.w == w)
                for (int y = 0; y < w->_wh; ++y)
                    for (int x = 0; x < w->_ww; ++x)
                        out[(w->_wy + y) * 80 + w->_wx + x] = m.image[y * w->_ww + x];
    }
    return out;
}

TEST_F(Windows, RandomStackingMatchesTheModel) {
    // The fixed seed repeats the same run on the same build, so the step number in a failure
    // message is enough to get back to it.
    unsigned seed = 12345;
    auto next = [&seed](int n) {
        // Unsigned arithmetic wraps without undefined behaviour. The low 16 bits are dropped
        // because they are the least random ones of such a generator. The result lies in 0 to n -
        // 1, so n must be positive.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    std::vector<ModelWindow> model;
    for (int step = 0; step < 600; ++step) {
        // An empty model allows nothing but a new window. With seven windows open, operation 0
        // falls through to the other branch and shows one instead.
        int op = model.empty() ? 0 : next(10);
        if (op == 0 && model.size() < 7) {
            // Height is 3 to 12 and width 3 to 32, so each window has at least one inside cell. It
            // may be moved to fit the screen, but the model reads its place from the window.
            WINDOW* w = establish_window(next(70), next(20), 3 + next(10), 3 + next(30));
            ASSERT_NE(w, nullptr);
            ModelWindow m{w, Cells(static_cast<std::size_t>(w->_ww * w->_wh))};
            for (int y = 0; y < w->_wh; ++y)
                for (int x = 0; x < w->_ww; ++x)
                    m.image[y * w->_ww + x] = static_cast<unsigned short>(dget(w, x, y));
            model.push_back(m);
        } else if (!model.empty()) {
            ModelWindow& m = model[static_cast<std::size_t>(next(static_cast<int>(model.size())))];
            if (op <= 2) {
                display_window(m.w);
            } else if (op <= 4) {
                hide_window(m.w);
            } else if (op == 5) {
                // Keeps the pointer by value, because m refers to an element of the vector that
                // erase_if is about to overwrite or remove.
                WINDOW* gone = m.w;
                delete_window(gone);
                std::erase_if(model, [gone](const ModelWindow& x) { return x.w == gone; });
            } else if (op == 6) {
                clear_window(m.w);
                for (int y = 1; y < m.w->_wh - 1; ++y)
                    for (int x = 1; x < m.w->_ww - 1; ++x)
                        m.image[y * m.w->_ww + x] =
                            static_cast<unsigned short>((m.w->wcolor[NORMAL] << 8) | ' ');
            } else if (op == 7) {
                // The inside by the recolouring rule; the frame as it was drawn again.
                int was = m.w->_pn;
                // The old normal colour is read before this call, which replaces _pn, because the
                // rule below compares each cell with the old value.
                set_colors(m.w, ALL, next(8), next(8), next(2) * BRIGHT);
                for (int y = 0; y < m.w->_wh; ++y)
                    for (int x = 0; x < m.w->_ww; ++x) {
                        unsigned short& c = m.image[y * m.w->_ww + x];
                        bool inside = x > 0 && y > 0 && x < m.w->_ww - 1 && y < m.w->_wh - 1;
                        // The frame is read back from the window, so for these cells the test
                        // checks that the screen agrees with the window, not which characters the
                        // redraw chose.
                        if (!inside)
                            c = static_cast<unsigned short>(dget(m.w, x, y));
                        else
                            c = static_cast<unsigned short>(
                                (((c >> 8) == was ? m.w->wcolor[NORMAL] : m.w->wcolor[ACCENT]) << 8) |
                                (c & 0xFF));
                    }
            } else {
                int x = next(m.w->_ww), y = next(m.w->_wh);
                int cell = (next(256) << 8) | next(256);
                displ(m.w, x, y, cell & 0xFF, cell >> 8);
                m.image[y * m.w->_ww + x] = static_cast<unsigned short>(cell);
                // Must hold for a shown, a covered and a hidden window alike, wherever the cell is
                // kept at the moment.
                ASSERT_EQ(dget(m.w, x, y), cell) << "step " << step;
            }
        }
        // Compares the whole screen after each step, so the first wrong step stops the test before
        // later ones can hide the damage.
        ASSERT_EQ(screen(), compose(original, model)) << "step " << step;
    }
    // The screen comparison cannot see covered or hidden cells, so each window is finally read
    // through dget and compared in full with its image.
    for (const ModelWindow& m : model)
        for (int y = 0; y < m.w->_wh; ++y)
            for (int x = 0; x < m.w->_ww; ++x) ASSERT_EQ(dget(m.w, x, y), m.image[y * m.w->_ww + x]);
    close_all();
    EXPECT_EQ(screen(), original);
}

}  // namespace
