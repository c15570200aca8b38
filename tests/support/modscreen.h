// Checks on the main screen of a printing module, shared by the tests of
// every printing module: the marker, the function-key boxes, shadows, whole-screen
// comparison.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/report.h"
#include "support/harness.h"

namespace modscreen {

constexpr int BLOCK = 219;

// Screen rows of column 3 (the inside of the selection box) holding the block.
inline std::vector<int> marker_rows(const harness::Screen& s) {
    std::vector<int> rows;
    for (int y = 0; y < 25; ++y)
        if (s.ch(3, y) == BLOCK) rows.push_back(y);
    return rows;
}

// Screen row of marker position p.
inline int marker_row(int p) { return 2 * p + 3; }

// Empty when both screens agree cell for cell, else the first difference.
inline std::string diff(const harness::Screen& a, const harness::Screen& b) {
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x)
            if (a.s.cells[y * 80 + x] != b.s.cells[y * 80 + x]) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "cell (%d, %d): %04x vs %04x", x, y, a.s.cells[y * 80 + x],
                              b.s.cells[y * 80 + x]);
                return buf;
            }
    return "";
}

struct Fkey {
    int key, col;
    const char* label;
};

// A function-key box: double frame on rows 22..24, " Fk " centred in the
// top line, the label on the inside line, every cell in attr.
inline void expect_fkey(const harness::Screen& s, const Fkey& k, int attr) {
    SCOPED_TRACE("F" + std::to_string(k.key));
    EXPECT_EQ(s.ch(k.col, 22), 0xC9);
    EXPECT_EQ(s.ch(k.col + 9, 22), 0xBB);
    EXPECT_EQ(s.ch(k.col, 24), 0xC8);
    EXPECT_EQ(s.ch(k.col + 9, 24), 0xBC);
    EXPECT_EQ(s.text(k.col + 3, 22, 4), " F" + std::to_string(k.key) + " ");
    std::string label = k.label;
    label.resize(8, ' ');
    EXPECT_EQ(s.text(k.col + 1, 23, 8), label);
    for (int y = 22; y < 25; ++y)
        for (int x = k.col; x < k.col + 10; ++x) EXPECT_EQ(s.attr(x, y), attr) << x << "," << y;
}

// The shadow of a window at (x, y), w x h: the row below shifted one right
// and the column right of it from the second row, all light grey on black.
inline void expect_shadow(const harness::Screen& s, int x, int y, int w, int h) {
    for (int i = x + 1; i <= x + w && i < 80; ++i) EXPECT_EQ(s.attr(i, y + h), 0x07) << i << "," << y + h;
    for (int j = y + 1; j < y + h; ++j) EXPECT_EQ(s.attr(x + w, j), 0x07) << x + w << "," << j;
    EXPECT_NE(s.attr(x, y + h), 0x07);  // bottom-left corner below stays
    EXPECT_NE(s.attr(x + w, y), 0x07);  // top-right corner beside stays
}

inline bool blank_screen(const harness::Screen& s) {
    for (int k = 0; k < 25 * 80; ++k)
        if ((s.s.cells[k] & 0xFF) != ' ') return false;
    return true;
}

// The selection box: corners on screen rows 4 and 18, sides on rows 5 to 17.
inline void expect_selection_box(const harness::Screen& s) {
    EXPECT_EQ(s.text(1, 4, 4), harness::cp437(" ┌─┐"));
    EXPECT_EQ(s.text(1, 18, 4), harness::cp437(" └─┘"));
    for (int y = 5; y <= 17; ++y) {
        EXPECT_EQ(s.ch(2, y), 0xB3) << y;
        EXPECT_EQ(s.ch(4, y), 0xB3) << y;
    }
}

// The exposure times window at (60, 1) with its title and labels.
inline void expect_times_window(const harness::Screen& s, int attr) {
    static const char* const labels[8] = {" f1.4 --", " f2.8 --", " f4 ----", " f5.6 -- ",
                                          " f8 ----", " f11 ---", " f16 ---", " f22 ---"};
    EXPECT_EQ(s.ch(60, 1), 0xDA);
    EXPECT_EQ(s.ch(77, 10), 0xD9);
    EXPECT_EQ(s.text(61, 1, 16), " Exposure Times ");
    for (int r = 0; r < 8; ++r) {
        std::string want = labels[r];
        want.resize(16, ' ');
        EXPECT_EQ(s.text(61, 2 + r, 16), want) << r;
    }
    for (int y = 1; y <= 10; ++y)
        for (int x = 60; x < 78; ++x) EXPECT_EQ(s.attr(x, y), attr) << x << "," << y;
    expect_shadow(s, 60, 1, 18, 10);
}

}  // namespace modscreen
