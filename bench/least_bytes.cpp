// The fewest bytes for a screen change, found by search rather than by the
// renderer's own rules, so that the renderer can be held against it.
//
// The model: the cells that differ are written in reading order. Between
// them the cursor either moves or writes unchanged cells again, whichever is
// cheaper. What may be sent is what every terminal the suite supports
// understands:
// - a glyph: its UTF-8 bytes (a blank is one space), in the current pen;
//   blanks take any pen with their background (and reverse, underline);
// - SGR with the fewest parameters: only what changes (22, 24, 25, 27 turn
//   attributes off), or a reset written as an empty first parameter;
// - cursor moves: CUP with defaults left out, CUU/CUD/CUF/CUB, CNL/CPL, CHA,
//   VPA, CR, LF, BS, RI; after the last column or a glyph of uncertain width
//   the column is not known;
// - where the terminal erases with the background: ECH, and EL to the end of
//   a row;
// - one one-line scroll of a band of rows before everything else, through a
//   scrolling region or a delete-line and insert-line pair; the row it brings
//   in holds blanks of the background the pen had;
// - the cursor's place, visibility and shape at the end.
// Left out: REP and tabs. REP is unknown to the Linux console and to older
// terminals; tab stops are the user's to set. The search is exact within the
// model, for the plain diff and for each scroll worth trying.
#include "least_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "codec_cp437.h"
#include "port/screen.h"

namespace {

constexpr int COLS = SCREEN_COLS, ROWS = SCREEN_ROWS, N = COLS * ROWS;
constexpr long INF = 1L << 40;
constexpr std::size_t SCROLLS_TRIED = 12;

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// "ESC [ n F", the parameter left out when it is the default 1.
int csi_n(int n) { return 3 + (n > 1 ? digits(n) : 0); }

int cup(int x, int y) { return 3 + (y > 0 ? digits(y + 1) : 0) + (x > 0 ? 1 + digits(x + 1) : 0); }

// To another row in the same column.
int vertical(int dy, int y2) {
    if (dy == 0) return 0;
    int best = csi_n(std::abs(dy));        // CUD, CUU
    if (dy == 1) best = 1;                 // LF (raw output)
    if (dy == -1) best = 2;                // RI
    return std::min(best, csi_n(y2 + 1));  // VPA
}

int relative(int dx) {
    if (dx == 0) return 0;
    if (dx > 0) return csi_n(dx);      // CUF
    return std::min(-dx, csi_n(-dx));  // BS, CUB
}

int absolute_column(int x2) { return std::min(csi_n(x2 + 1), 1 + relative(x2)); }  // CHA, CR

// x1 < 0: only the row is known; y1 < 0: nothing is.
int move(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) return 0;
    int best = cup(x2, y2);
    if (y1 < 0) return best;
    int dy = y2 - y1;
    int horizontal = absolute_column(x2);
    if (x1 >= 0) horizontal = std::min(horizontal, relative(x2 - x1));
    best = std::min(best, vertical(dy, y2) + horizontal);
    if (dy != 0) best = std::min(best, csi_n(std::abs(dy)) + relative(x2));  // CNL, CPL
    return best;
}

// The cheapest SGR from one pen to another; from null: the pen is not known.
int sgr(const Pen* from, const Pen& to) {
    if (from && *from == to) return 0;
    int chars = 0, count = 0;
    auto add = [&](int len) {
        chars += len;
        ++count;
    };
    int best = 1 << 20;
    if (from) {
        if (to.bold != from->bold) add(to.bold ? 1 : 2);
        if (to.underline != from->underline) add(to.underline ? 1 : 2);
        if (to.blink != from->blink) add(to.blink ? 1 : 2);
        if (to.reverse != from->reverse) add(to.reverse ? 1 : 2);
        if (to.fg != from->fg) add(digits(to.fg));
        if (to.bg != from->bg) add(digits(to.bg));
        best = 3 + chars + count - 1;
    }
    chars = count = 0;
    for (bool on : {to.bold, to.underline, to.blink, to.reverse})
        if (on) add(1);
    if (to.fg != 39) add(digits(to.fg));
    if (to.bg != 49) add(digits(to.bg));
    return std::min(best, 3 + chars + count);  // "ESC [ m", or "ESC [ ; 1 ; 31 m"
}

struct Cell {
    int len;     // bytes of its glyph
    int pen;     // index into the pens
    bool blank;  // shows only its background
    bool sure;   // one cell wide on every terminal
};

struct Model {
    const Frame& now;
    const TermCaps& caps;
    const TermState& st;
    std::vector<Pen> pens;  // every pen of the frame, and the terminal's; one more index: not known
    std::vector<Cell> cells;
    std::vector<std::vector<int>> sgr_cost;  // [from][to], from == pens.size(): not known
    int unknown_pen;
    int start_pen;

    Model(const Frame& n, const TermCaps& c, const TermState& s) : now(n), caps(c), st(s) {
        auto index = [&](const Pen& p) {
            auto it = std::find(pens.begin(), pens.end(), p);
            if (it != pens.end()) return static_cast<int>(it - pens.begin());
            pens.push_back(p);
            return static_cast<int>(pens.size()) - 1;
        };
        if (st.pen_known) index(st.pen);
        for (int i = 0; i < N; ++i) {
            auto code = static_cast<unsigned char>(now.cells[i] & 0xFF);
            bool concealed = false;
            Pen p = pen_for(static_cast<unsigned char>(now.cells[i] >> 8), caps, &concealed);
            Cell cell{};
            cell.blank = code == 0 || code == ' ' || concealed;
            char bytes[4];
            cell.len = cell.blank ? 1 : cp437_utf8(code, bytes);
            cell.sure = code == 0 || (code >= 32 && code != 127);
            cell.pen = index(p);
            cells.push_back(cell);
        }
        unknown_pen = static_cast<int>(pens.size());
        start_pen = st.pen_known ? 0 : unknown_pen;
        sgr_cost.assign(pens.size() + 1, std::vector<int>(pens.size(), 0));
        for (std::size_t a = 0; a <= pens.size(); ++a)
            for (std::size_t b = 0; b < pens.size(); ++b)
                sgr_cost[a][b] = sgr(a < pens.size() ? &pens[a] : nullptr, pens[b]);
    }

    bool fits(int q, const Cell& c) const {
        if (q == unknown_pen) return false;
        if (!c.blank) return q == c.pen;
        const Pen &a = pens[static_cast<std::size_t>(q)], &b = pens[static_cast<std::size_t>(c.pen)];
        return a.bg == b.bg && a.reverse == b.reverse && a.underline == b.underline &&
               (!b.reverse || a.fg == b.fg);
    }

    // Erasing with pen q leaves exactly this cell.
    bool erases_to(int q, const Cell& c) const {
        if (!caps.erase || !c.blank || !fits(q, c)) return false;
        const Pen& a = pens[static_cast<std::size_t>(q)];
        return !a.reverse && !a.underline;
    }

    // Cursor place, visibility and shape at the end, from where the drawing left it.
    long finish(int x, int y) const {
        bool visible = now.cur_y >= 0 && now.cur_y < ROWS && now.cur_x >= 0 && now.cur_x < COLS &&
                       !((now.cur_shape >> 8) & 0x20);
        if (!visible) return st.cursor_visible != 0 ? 6 : 0;  // ESC [ ? 25 l
        long c = move(x, y, now.cur_x, now.cur_y);
        if (st.cursor_visible != 1) c += 6;
        int style = now.cur_shape == CURSOR_NEAR_BLOCK || now.cur_shape == CURSOR_TALL_BLOCK ? 2 : 4;
        if (caps.cursor_shape && st.cursor_style != style) c += 5;  // ESC [ n SP q
        return c;
    }

    // The least bytes that write every cell marked in need, with the cursor at
    // (x0, y0) and pen p0 to begin with.
    long draw(const std::vector<char>& need, int x0, int y0, int p0) const {
        const int P = static_cast<int>(pens.size()) + 1;
        std::vector<int> next(N + 1, N);
        for (int i = N - 1; i >= 0; --i) next[i] = need[i] ? i : next[i + 1];
        int first = next[0];
        if (first == N) return finish(x0, y0);
        // exact[i]: the cursor at cell i; row_only[i]: on the row of cell i - 1, column not known.
        // In both, every needed cell before i is written.
        std::vector<long> exact(static_cast<std::size_t>((N + 1) * P), INF), row_only(exact);
        auto at = [P](int i, int p) { return static_cast<std::size_t>(i * P + p); };
        auto relax = [](long& slot, long v) { slot = std::min(slot, v); };
        long best = INF;
        // Leaves cell i's place for the next needed cell, or finishes.
        auto go_on = [&](int from_x, int from_y, int i, int p, long cost) {
            int j = next[i];
            if (j == N)
                best = std::min(best, cost + finish(from_x, from_y));
            else
                relax(exact[at(j, p)], cost + move(from_x, from_y, j % COLS, j / COLS));
        };
        if (x0 >= 0 && y0 >= 0 && y0 * COLS + x0 <= first) relax(exact[at(y0 * COLS + x0, p0)], 0);
        relax(exact[at(first, p0)], move(x0, y0, first % COLS, first / COLS));
        for (int i = 0; i <= N; ++i) {
            for (int p = 0; p < P; ++p)
                if (row_only[at(i, p)] < INF) go_on(-1, (i - 1) / COLS, i, p, row_only[at(i, p)]);
            if (i == N) break;
            int x = i % COLS, y = i / COLS;
            const Cell& c = cells[static_cast<std::size_t>(i)];
            for (int p = 0; p < P; ++p) {
                long v = exact[at(i, p)];
                if (v >= INF) continue;
                for (int q = 0; q + 1 < P; ++q) {
                    if (!fits(q, c)) continue;
                    long w = v + sgr_cost[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)] + c.len;
                    relax(x == COLS - 1 || !c.sure ? row_only[at(i + 1, q)] : exact[at(i + 1, q)], w);
                }
                if (!need[i]) go_on(x, y, i, p, v);
                if (!need[i] || !c.blank) continue;
                for (int q = 0; q + 1 < P; ++q) {
                    if (!erases_to(q, c)) continue;
                    long base = v + sgr_cost[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)];
                    for (int n = 1; x + n <= COLS; ++n) {
                        int k = i + n - 1;
                        if (!erases_to(q, cells[static_cast<std::size_t>(k)])) break;
                        bool to_end = x + n == COLS;
                        if (!need[k] && !to_end) continue;  // ending on a cell already right gains nothing
                        go_on(x, y, i + n, q, base + (to_end ? 3 : csi_n(n)));  // EL, ECH
                    }
                }
            }
        }
        return best;
    }
};

int row_match(const Frame& now, int y, const Frame& old, int src) {
    int n = 0;
    for (int x = 0; x < COLS; ++x) n += now.cells[y * COLS + x] == old.cells[src * COLS + x];
    return n;
}

struct Scroll {
    int top, bottom, dir;  // dir +1: the band's content moves up a row
    int gain;
};

}  // namespace

long least_bytes(const Frame& old, const Frame& now, const TermCaps& caps, const TermState& st) {
    Model m(now, caps, st);
    std::vector<char> need(N);
    for (int i = 0; i < N; ++i) need[i] = old.cells[i] != now.cells[i];
    long best = m.draw(need, st.x, st.y, m.start_pen);

    // The scrolls worth trying: those whose moved rows match better than the rows left in place.
    int stay[ROWS], up[ROWS], down[ROWS];
    for (int y = 0; y < ROWS; ++y) {
        stay[y] = row_match(now, y, old, y);
        up[y] = y + 1 < ROWS ? row_match(now, y, old, y + 1) : 0;
        down[y] = y > 0 ? row_match(now, y, old, y - 1) : 0;
    }
    std::vector<Scroll> tries;
    for (int top = 0; top < ROWS; ++top)
        for (int bottom = top + 1; bottom < ROWS; ++bottom) {
            int gain_up = -stay[bottom], gain_down = -stay[top];
            for (int y = top; y < bottom; ++y) gain_up += up[y] - stay[y];
            for (int y = top + 1; y <= bottom; ++y) gain_down += down[y] - stay[y];
            if (gain_up > 0) tries.push_back({top, bottom, 1, gain_up});
            if (gain_down > 0) tries.push_back({top, bottom, -1, gain_down});
        }
    std::sort(tries.begin(), tries.end(), [](const Scroll& a, const Scroll& b) { return a.gain > b.gain; });
    if (tries.size() > SCROLLS_TRIED) tries.resize(SCROLLS_TRIED);

    for (const Scroll& s : tries) {
        int fresh = s.dir > 0 ? s.bottom : s.top;
        for (int y = 0; y < ROWS; ++y)
            for (int x = 0; x < COLS; ++x) {
                int i = y * COLS + x;
                if (y == fresh) {
                    const Cell& c = m.cells[static_cast<std::size_t>(i)];
                    need[i] = !(m.start_pen != m.unknown_pen && m.erases_to(m.start_pen, c));
                    continue;
                }
                int src = y >= s.top && y <= s.bottom ? y + s.dir : y;
                need[i] = old.cells[src * COLS + x] != now.cells[i];
            }
        // Through a region: set it (the cursor goes home), line feed at its
        // bottom or reverse index at its top, reset it (home again).
        int region =
            3 + (s.top > 0 ? digits(s.top + 1) : 0) + (s.bottom < ROWS - 1 ? 1 + digits(s.bottom + 1) : 0);
        int margin = s.dir > 0 ? s.bottom : s.top;
        long by_region = region + move(0, 0, 0, margin) + (s.dir > 0 ? 1 : 2) + 3;
        best = std::min(best, by_region + m.draw(need, 0, 0, m.start_pen));
        // Through lines deleted and inserted (ESC [ M, ESC [ L): up, delete at
        // the top and insert at the bottom; down, the other way round. A band
        // that reaches the last row needs one of them, at its top. The column
        // after them is not counted on.
        auto reach = [&](int row) { return st.y >= 0 ? vertical(row - st.y, row) : cup(0, row); };
        long by_lines;
        int end_row;
        if (s.bottom == ROWS - 1) {
            by_lines = reach(s.top) + 3;
            end_row = s.top;
        } else {
            int first = s.dir > 0 ? s.top : s.bottom, second = s.dir > 0 ? s.bottom : s.top;
            by_lines = reach(first) + 3 + vertical(second - first, second) + 3;
            end_row = second;
        }
        best = std::min(best, by_lines + m.draw(need, -1, end_row, m.start_pen));
    }
    return best;
}
