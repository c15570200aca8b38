// The grown timer on a terminal larger than 80x25: the digits' scale, the
// layout over the whole terminal and the bytes that draw it; and the timer
// asking for it only where the terminal is larger.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec_big.h"
#include "grayexp/grayexp.h"
#include "support/form_script.h"
#include "support/harness.h"

namespace {

// "10.0" in the 5-row glyphs, in the room of "000.0" (21 columns), as the timer draws it.
BigTimer ten() {
    BigTimer t{};
    (void)std::snprintf(t.title, sizeof t.title, " Timer ");
    (void)std::snprintf(t.lines[0], sizeof t.lines[0], " Exposure 10.00 seconds");
    (void)std::snprintf(t.lines[1], sizeof t.lines[1], " Running: Space pauses");
    // Right-aligned: five blank columns, "1", a gap, "0", a gap, ".", a gap, "0".
    const char* one[5] = {"  # ", " ## ", "  # ", "  # ", " ###"};
    const char* zero[5] = {"####", "#  #", "#  #", "#  #", "####"};
    for (int r = 0; r < 5; ++r)
        (void)std::snprintf(t.picture[r], sizeof t.picture[r], "     %s %s %c %s", one[r], zero[r],
                            r == 4 ? '#' : ' ', zero[r]);
    return t;
}

int rows_with_blocks(const std::vector<std::string>& layout) {
    int n = 0;
    for (const auto& row : layout) n += row.find('#') != std::string::npos;
    return n;
}

TEST(BigTimer, At120x40TheDigitsAreAtLeastTwiceTheirSize) {
    std::vector<std::string> l = big_layout(ten(), 120, 40);
    ASSERT_EQ(l.size(), 40u);
    EXPECT_GE(rows_with_blocks(l), 10);
    // The one of "10": a column of 1 becomes at least two columns wide.
    int widest = 0;
    for (const auto& row : l) {
        std::size_t a = row.find('#');
        if (a == std::string::npos) continue;
        std::size_t b = row.find(' ', a);
        widest = std::max(widest, static_cast<int>(b - a));
    }
    EXPECT_GE(widest, 2);
    // Everything inside the terminal, the texts kept.
    for (const auto& row : l) EXPECT_EQ(row.size(), 120u);
    bool title = l[0].find(" Timer ") != std::string::npos;
    EXPECT_TRUE(title);
    bool status = false;
    for (const auto& row : l) status = status || row.find("Running: Space pauses") != std::string::npos;
    EXPECT_TRUE(status);
}

TEST(BigTimer, TheLargestScaleThatFitsAndNoneWhereItWouldNotGrow) {
    // A 21-column picture; the digits may take the terminal less a frame and
    // the text rows. Larger terminals, larger digits; never past the edges.
    int last = 0;
    for (int size : {100, 120, 160, 200, 300}) {
        int cols = size, rows = size / 3;
        std::vector<std::string> l = big_layout(ten(), cols, rows);
        int n = rows_with_blocks(l);
        EXPECT_GE(n, last) << cols;
        last = n;
        EXPECT_EQ(l.size(), static_cast<std::size_t>(rows));
    }
    EXPECT_EQ(big_scale(80, 25, 21) >= 2, big_scale(80, 25, 21) * 21 <= 76);
    EXPECT_EQ(big_scale(30, 10, 21), 0);
}

TEST(BigTimer, TheBytesDrawOnlyChangedRowsInTheDarkroomRedOnBlack) {
    std::vector<std::string> a = big_layout(ten(), 120, 40);
    std::string first = render_big({}, a, true);
    EXPECT_NE(first.find("\x1b[0;31;40m\x1b[2J"), std::string::npos) << "not cleared in black";
    // No colour but red and black.
    for (std::size_t p = first.find("\x1b["); p != std::string::npos; p = first.find("\x1b[", p + 1)) {
        std::size_t m = first.find_first_of("mHJl", p + 2);
        std::string seq = first.substr(p, m - p + 1);
        if (seq.back() == 'm') {
            EXPECT_TRUE(seq == "\x1b[0;31;40m" || seq == "\x1b[0;7;31;40m") << seq;
        }
    }
    BigTimer b = ten();
    (void)std::snprintf(b.lines[1], sizeof b.lines[1], " Paused: Space goes on");
    std::vector<std::string> changed = big_layout(b, 120, 40);
    std::string next = render_big(a, changed, true);
    EXPECT_EQ(next.find("\x1b[2J"), std::string::npos);
    int rows_sent = 0;
    for (std::size_t p = next.find(";1H"); p != std::string::npos; p = next.find(";1H", p + 1)) ++rows_sent;
    EXPECT_EQ(rows_sent, 1);
}

TEST(BigTimer, TheTimerGrowsOnlyOnALargerTerminal) {
    for (int large : {0, 1}) {
        SCOPED_TRACE(large);
        harness::TempDir dir;
        for (const char* name : {"grayexp.hlp", "bwerr.hlp", "tvl2.txt"}) dir.copy_data(name);
        form::Form f;
        f.time("01000").fstop(0, 4);
        f.key(F8).snap();
        script::Options opt;
        if (large) opt.cols = 120, opt.rows = 40;
        harness::Run r = harness::run(grayexp::main, f.s, dir.path, opt);
        if (!large) {
            EXPECT_EQ(r.r.big_frames, 0);
            continue;
        }
        EXPECT_GT(r.r.big_frames, 0);
        // The picture of 10.0 as the 5-row glyphs draw it.
        EXPECT_EQ(r.r.big_picture.substr(0, 22), std::string(ten().picture[0]) + "\n");
    }
}

}  // namespace
