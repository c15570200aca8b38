// Terminal renderer. Cells are visited in reading order; for each changed
// cell the cheapest way there is chosen (continue, write through a few
// unchanged cells, relative or absolute moves) and SGR goes out only when the
// rendition must change. All of it lands in one string: one write per frame.
#include "codec_render.h"

#include <initializer_list>

#include "codec_cp437.h"
#include "port/screen.h"

// Terminals known to erase with the current background. GNU screen does
// only when told to, so "screen" counts only inside tmux, which always does.
bool erases_with_background(const std::string& t, bool in_tmux) {
    static constexpr const char* families[] = {"xterm",   "tmux",      "rxvt",  "linux", "putty",
                                               "vte",     "alacritty", "kitty", "foot",  "st-",
                                               "wezterm", "konsole",   "gnome"};
    if (t.starts_with("screen")) return in_tmux;
    for (const char* f : families)
        if (t.starts_with(f)) return true;
    return t == "st";
}

TermCaps term_caps(const char* term, const char* no_color, const char* tmux) {
    TermCaps caps;
    std::string t = term ? term : "";
    caps.erase = erases_with_background(t, tmux && *tmux);
    // DEC terminals (vt52, vt100, vt220 ...; not vte) and the "-mono" entries have no colour.
    bool dec = t.size() > 2 && t.starts_with("vt") && t[2] >= '0' && t[2] <= '9';
    bool mono_name = dec || t.ends_with("-mono") || t.ends_with("-m") || t == "dumb" || t.empty();
    // The Linux console under any of its terminfo names (linux-16color,
    // linux3.0 ...): it does not take DECSCUSR.
    if (t.starts_with("linux")) {
        caps.colors = t.ends_with("-16color") ? 16 : 8;
        caps.cursor_shape = false;
        caps.mouse = false;  // the console reports no mouse to programs
    } else if (t.ends_with("-8color") || t == "ansi") {
        caps.colors = 8;
    }
    if (mono_name) {
        caps.colors = 0;
        caps.cursor_shape = false;
        caps.erase = false;
    }
    if (no_color && *no_color) caps.colors = 0;
    caps.line_drawing = term_has_line_drawing(term);
    return caps;
}

Pen pen_for(unsigned char attr, const TermCaps& caps, bool* concealed) {
    // PC colour numbers have blue in bit 0 and red in bit 2; ANSI the other way.
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = attr & 7, bg = (attr >> 4) & 7;
    bool bright = attr & 8;
    Pen p;
    p.blink = attr & 0x80;
    if (concealed) *concealed = false;
    if (caps.colors == 0) {
        // As the monochrome adapter: reverse, invisible, underline, else normal.
        p.bold = bright;
        if ((attr & 0x77) == 0x70)
            p.reverse = true;
        else if ((attr & 0x77) == 0 && concealed)
            *concealed = true;
        else if (fg == 1)
            p.underline = true;
        return p;
    }
    p.fg = (bright && caps.colors >= 16 ? 90 : 30) + ansi[fg];
    p.bold = bright && caps.colors < 16;
    p.bg = 40 + ansi[bg];
    return p;
}

namespace {

constexpr int COLS = SCREEN_COLS, ROWS = SCREEN_ROWS;

// By hand, digit by digit: a frame holds hundreds of numbers, and a
// formatting call for each would cost more than the rest of the frame.
void add_num(std::string& out, int v) {
    char buf[12];
    char* end = buf + sizeof buf;
    char* p = end;
    unsigned u = v < 0 ? 0U - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) *--p = '-';
    while (p < end) out += *p++;  // a few characters: no call to copy them
}

// Glyphs from the control range may be drawn two cells wide by terminals
// that treat them as emoji; after one the column is not trusted. Code 0 goes
// out as a space.
bool sure_width(unsigned char code) { return code == 0 || (code >= 32 && code != 127); }

bool is_blank(unsigned char code) { return code == 0 || code == ' '; }

// A blank shows only its background (and reverse/underline), so any pen that
// agrees on those will do and saves an SGR.
bool pen_fits(const Pen& cur, const Pen& want, bool blank) {
    if (!blank) return cur == want;
    if (cur.bg != want.bg || cur.reverse != want.reverse || cur.underline != want.underline) return false;
    return !want.reverse || cur.fg == want.fg;
}

void add_sgr(std::string& out, const Pen& from, const Pen& to, bool known) {
    bool reset = !known || (from.bold && !to.bold) || (from.underline && !to.underline) ||
                 (from.blink && !to.blink) || (from.reverse && !to.reverse);
    Pen base = reset ? Pen{} : from;
    std::string params = reset ? "0" : "";
    auto add = [&](int v) {
        if (!params.empty()) params += ';';
        add_num(params, v);
    };
    if (to.bold && !base.bold) add(1);
    if (to.underline && !base.underline) add(4);
    if (to.blink && !base.blink) add(5);
    if (to.reverse && !base.reverse) add(7);
    if (to.fg != base.fg) add(to.fg);
    if (to.bg != base.bg) add(to.bg);
    if (params.empty()) return;
    out += "\x1b[";
    out += params;
    out += 'm';
}

std::string cup(int x, int y) {
    std::string s = "\x1b[";
    if (x == 0 && y == 0) return s + "H";
    add_num(s, y + 1);
    if (x > 0) {
        s += ';';
        add_num(s, x + 1);
    }
    return s + "H";
}

std::string vertical(int dy) {
    if (dy == 0) return "";
    if (dy == 1) return "\n";      // raw output: line feed moves straight down
    if (dy == -1) return "\x1bM";  // reverse index: the row above is never past the top margin here
    std::string s = "\x1b[";
    if (dy > 1 || dy < -1) add_num(s, dy > 0 ? dy : -dy);
    return s + (dy > 0 ? "B" : "A");
}

std::string horizontal(int dx) {
    if (dx == 0) return "";
    if (dx < 0 && dx >= -3) return std::string(static_cast<std::size_t>(-dx), '\b');
    std::string s = "\x1b[";
    if (dx > 1 || dx < -1) add_num(s, dx > 0 ? dx : -dx);
    return s + (dx > 0 ? "C" : "D");
}

std::string column(int x) {
    if (x == 0) return "\r";
    std::string s = "\x1b[";
    add_num(s, x + 1);
    return s + "G";
}

// The cheapest sequence that puts the cursor at (x, y) from where st says it is.
std::string move(const TermState& st, int x, int y) {
    std::string best = cup(x, y);
    if (st.y < 0) return best;
    std::string v = vertical(y - st.y);
    auto consider = [&](std::string s) {
        if (s.size() < best.size()) best = std::move(s);
    };
    consider(v + column(x));
    consider(v + "\r" + horizontal(x));
    if (st.x >= 0) consider(v + horizontal(x - st.x));
    return best;
}

struct Glyph {
    char bytes[4];
    int len;
    Pen pen;
    bool blank;
    bool sure = true;  // known to take one cell
    int shift = -1;    // the set it needs shifted in (TermState::shift); -1: any
};

// Outside UTF-8 every glyph is one byte of the locale's set or of the line
// drawing set; the full block is a reversed blank.
void encode_8bit(Glyph& g, unsigned char code, const TermCaps& caps) {
    g.len = 1;
    if (g.blank) {
        g.bytes[0] = ' ';
        return;
    }
    Glyph8 e = cp437_glyph8(code, caps.charset, caps.line_drawing);
    g.bytes[0] = e.byte;
    if (e.reverse) {
        g.pen.reverse = !g.pen.reverse;
        g.blank = true;
    } else if (caps.line_drawing) {  // without the set nothing is ever shifted
        g.shift = e.line_drawing ? 1 : 0;
    }
}

// Shifts in the set the glyph needs: SO for the line drawing set (designated
// as G1 on first use), SI for the locale's own.
void select_set(std::string& out, TermState& st, int shift) {
    if (shift < 0 || st.shift == shift) return;
    if (shift == 1 && !st.g1_drawing) {
        out += "\x1b)0";
        st.g1_drawing = true;
    }
    out += shift == 1 ? '\x0e' : '\x0f';
    st.shift = shift;
}

// The pen of the attribute asked for last: every cell asks for one, and so
// does every look ahead for an erasable run, while along a row the attribute
// seldom changes.
struct Pens {
    const TermCaps& caps;
    int attr = -1;
    Pen pen{};
    bool concealed = false;

    explicit Pens(const TermCaps& c) : caps(c) {}
    const Pen& of(unsigned char a, bool* hidden) {
        if (a != attr) {
            pen = pen_for(a, caps, &concealed);
            attr = a;
        }
        *hidden = concealed;
        return pen;
    }
};

Glyph glyph_of(unsigned short cell, Pens& pens) {
    const TermCaps& caps = pens.caps;
    Glyph g{};
    auto code = static_cast<unsigned char>(cell & 0xFF);
    bool concealed = false;
    g.pen = pens.of(static_cast<unsigned char>(cell >> 8), &concealed);
    g.blank = is_blank(code) || concealed;
    if (caps.charset != Charset::Utf8) {
        encode_8bit(g, code, caps);
    } else if (g.blank) {
        g.bytes[0] = ' ';
        g.len = 1;
    } else {
        g.len = cp437_utf8(code, g.bytes);
        g.sure = sure_width(code);
    }
    return g;
}

void put_glyph(std::string& out, TermState& st, const Glyph& g, int x) {
    if (!st.pen_known || !pen_fits(st.pen, g.pen, g.blank)) {
        add_sgr(out, st.pen, g.pen, st.pen_known);
        st.pen = g.pen;
        st.pen_known = true;
    }
    select_set(out, st, g.shift);
    // Byte by byte: one to four bytes, cheaper than a call to copy them.
    for (int k = 0; k < g.len; ++k) out += g.bytes[k];
    // At the last column the cursor stays put on an 80-column terminal and
    // moves on in a wider one: only the row is certain.
    st.x = (x + 1 >= COLS || !g.sure) ? -1 : x + 1;
}

// Unchanged cells between the cursor and x on its row, written again, when
// that is cheaper than a jump and needs no SGR.
bool write_through(std::string& out, TermState& st, int x, int y, const Frame& now, Pens& pens,
                   std::size_t jump_cost) {
    if (st.y != y || st.x < 0 || st.x >= x || !st.pen_known) return false;
    std::string bytes;
    for (int cx = st.x; cx < x; ++cx) {
        Glyph g = glyph_of(now.cells[y * COLS + cx], pens);
        bool same_set = g.shift < 0 || g.shift == st.shift;
        if (!g.sure || !same_set || !pen_fits(st.pen, g.pen, g.blank)) return false;
        for (int k = 0; k < g.len; ++k) bytes += g.bytes[k];
        if (bytes.size() >= jump_cost) return false;
    }
    out += bytes;
    st.x = x;
    return true;
}

void go_to(std::string& out, TermState& st, int x, int y, const Frame& now, Pens& pens) {
    if (st.x == x && st.y == y) return;
    std::string m = move(st, x, y);
    if (write_through(out, st, x, y, now, pens, m.size())) return;
    out += m;
    st.x = x;
    st.y = y;
}

int cursor_style(int shape) { return shape == CURSOR_NEAR_BLOCK || shape == CURSOR_TALL_BLOCK ? 2 : 4; }

void place_cursor(std::string& out, TermState& st, const Frame& now, Pens& pens) {
    const TermCaps& caps = pens.caps;
    bool visible = now.cur_y >= 0 && now.cur_y < ROWS && now.cur_x >= 0 && now.cur_x < COLS &&
                   !((now.cur_shape >> 8) & 0x20);
    if (!visible) {
        if (st.cursor_visible != 0) out += "\x1b[?25l";
        st.cursor_visible = 0;
        return;
    }
    if (caps.cursor_shape) {
        int style = cursor_style(now.cur_shape);
        if (st.cursor_style != style) {
            out += "\x1b[";
            add_num(out, style);
            out += " q";
            st.cursor_style = style;
        }
    }
    go_to(out, st, now.cur_x, now.cur_y, now, pens);
    if (st.cursor_visible != 1) out += "\x1b[?25h";
    st.cursor_visible = 1;
}

// A band of rows that moved up or down by one line (the editor scrolling, a
// list moving) costs a whole rewrite cell by cell; the terminal can move it
// itself with a scrolling region. Only a saving of this many cells is worth
// the sequence.
constexpr int MIN_SCROLL_GAIN = 24;

struct Scroll {
    int top = 0, bottom = -1;  // the scrolling region, rows inclusive
    int dir = 0;               // +1: the content moves up, -1: down; 0: none
};

int row_match(const unsigned short* now, int y, const unsigned short* old, int src) {
    int n = 0;
    for (int x = 0; x < COLS; ++x) n += now[y * COLS + x] == old[src * COLS + x];
    return n;
}

// The one-line scroll that saves the most cells over a plain diff, if any
// saves enough: for each direction the best run of rows that match their
// neighbour better than themselves, less what the row scrolled in loses.
Scroll find_scroll(const unsigned short* old, const unsigned short* now) {
    int stay[ROWS];
    for (int y = 0; y < ROWS; ++y) stay[y] = row_match(now, y, old, y);
    Scroll best;
    int best_gain = MIN_SCROLL_GAIN;
    for (int dir : {1, -1}) {
        int run = 0, start = 0;
        for (int y = 0; y < ROWS; ++y) {
            int src = y + dir;
            if (src < 0 || src >= ROWS) {
                run = 0;
                start = y + 1;
                continue;
            }
            if (run <= 0) {
                run = 0;
                start = y;
            }
            run += row_match(now, y, old, src) - stay[y];
            int fresh = dir > 0 ? y + 1 : start - 1;  // the row the scroll leaves blank
            if (fresh < 0 || fresh >= ROWS) continue;
            int gain = run - stay[fresh];
            if (gain > best_gain) {
                best_gain = gain;
                best = dir > 0 ? Scroll{start, y + 1, 1} : Scroll{start - 1, y, -1};
            }
        }
    }
    return best;
}

// Moves the band on the terminal and in the model of what it shows; the
// blank row comes in with whatever background the terminal chooses, so it
// counts as unknown. Setting the region puts the cursor home.
void apply_scroll(std::string& out, TermState& st, const Scroll& sc, int* shown) {
    out += "\x1b[";
    add_num(out, sc.top + 1);
    out += ';';
    add_num(out, sc.bottom + 1);
    out += 'r';
    out += cup(0, sc.dir > 0 ? sc.bottom : sc.top);
    out += sc.dir > 0 ? "\n" : "\x1bM";  // line feed at the bottom margin, reverse index at the top
    out += "\x1b[r";
    st.x = 0;
    st.y = 0;
    int fresh = sc.dir > 0 ? sc.bottom : sc.top;
    // Row by row from the end the band moves towards, so nothing is overwritten before it is moved.
    for (int k = 0; k < sc.bottom - sc.top; ++k) {
        int to = (sc.dir > 0 ? sc.top + k : sc.bottom - k) * COLS;
        int from = to + sc.dir * COLS;
        for (int x = 0; x < COLS; ++x) shown[to + x] = shown[from + x];
    }
    for (int x = 0; x < COLS; ++x) shown[fresh * COLS + x] = -1;
}

// A run of blanks from x on its row that ECH can erase in one go: cells still
// to be written, or blanks already there, all with the same background and
// neither reversed nor underlined (erasing shows the background only).
// Returns the run's length when erasing it is cheaper than writing it, else 0.
int erasable_run(const int* shown, const Frame& now, int x, int y, Pens& pens, Pen first) {
    if (!pens.caps.erase || first.reverse || first.underline) return 0;
    int n = 0;
    for (int cx = x; cx < COLS; ++cx, ++n) {
        unsigned short cell = now.cells[y * COLS + cx];
        bool concealed = false;
        const Pen& pen = pens.of(static_cast<unsigned char>(cell >> 8), &concealed);
        bool blank = is_blank(static_cast<unsigned char>(cell & 0xFF)) || concealed;
        if (!blank || pen.bg != first.bg || pen.reverse || pen.underline) break;
    }
    // Trailing blanks already shown need no erasing.
    while (n > 0 && shown[y * COLS + x + n - 1] == now.cells[y * COLS + x + n - 1]) --n;
    // "ESC [ n X", and as ECH leaves the cursor where it was, a move on past the run.
    int cost = 4 + (n >= 10) + (n >= 100) + 4;
    return n > cost ? n : 0;
}

void erase_run(std::string& out, TermState& st, int n, const Pen& pen, int* shown, const Frame& now, int i) {
    if (!st.pen_known || !pen_fits(st.pen, pen, true)) {
        add_sgr(out, st.pen, pen, st.pen_known);
        st.pen = pen;
        st.pen_known = true;
    }
    out += "\x1b[";
    add_num(out, n);
    out += 'X';
    for (int k = 0; k < n; ++k) shown[i + k] = now.cells[i + k];
}

// render_frame, onto the end of out.
void render_onto(std::string& out, const Frame* old, const Frame& now, const TermCaps& caps, TermState& st) {
    out.reserve(out.size() + (old ? 256 : 8192));
    // What the terminal shows, cell by cell; -1: not known, to be written.
    int shown[ROWS * COLS];
    for (int i = 0; i < ROWS * COLS; ++i) shown[i] = old ? old->cells[i] : -1;
    if (old) {
        Scroll sc = find_scroll(old->cells, now.cells);
        if (sc.dir != 0) apply_scroll(out, st, sc, shown);
    }
    Pens pens(caps);
    for (int y = 0; y < ROWS; ++y) {
        for (int x = 0; x < COLS; ++x) {
            int i = y * COLS + x;
            if (shown[i] == now.cells[i]) continue;
            go_to(out, st, x, y, now, pens);
            Glyph g = glyph_of(now.cells[i], pens);
            if (g.blank) {
                if (int n = erasable_run(shown, now, x, y, pens, g.pen)) {
                    erase_run(out, st, n, g.pen, shown, now, i);
                    continue;
                }
            }
            put_glyph(out, st, g, x);
        }
    }
    place_cursor(out, st, now, pens);
}

}  // namespace

std::string render_frame(const Frame* old, const Frame& now, const TermCaps& caps, TermState& st) {
    std::string out;
    render_onto(out, old, now, caps, st);
    return out;
}

std::string render_full(const Frame& now, const TermCaps& caps, TermState& st) {
    // Cleared with the default colours: a larger terminal shows the screen at
    // the top left and its own background around it; in the darkroom palette
    // with black, so that no light theme shows around the screen.
    std::string out = now.darkroom ? "\x1b[0;40m\x1b[2J" : "\x1b[0m\x1b[2J";
    st.pen = Pen{};
    if (now.darkroom) st.pen.bg = 40;
    st.pen_known = true;
    render_onto(out, nullptr, now, caps, st);
    return out;
}
