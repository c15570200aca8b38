// Framed, overlapping text windows. Every cell of a window lives in exactly
// one place: its own save buffer while hidden, the save buffer of the first
// shown window above that covers it, or the screen. All reads and writes go
// through that rule, so a window can be written to at any time.
#include "window/twindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "window/field.h"
#include "window/ibmpc.h"

WINDOW* listhead = nullptr;
WINDOW* ewnd = nullptr;
WINDOW* listtail = nullptr;
int VSG = 0xB800;

// Frame characters per style: top-left, top-right, bottom-right,
// bottom-left, side, line (code page 437).
enum { TL, TR, BR, BL, SIDE, LINE };
static constexpr unsigned char wcs[5][6] = {
    {0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xC4}, {0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xCD},
    {0xD6, 0xB7, 0xBD, 0xD3, 0xBA, 0xC4}, {0xD5, 0xB8, 0xBE, 0xD4, 0xB3, 0xCD},
    {0xC2, 0xC2, 0xD9, 0xC0, 0xB3, 0xC4},
};

static int cell_of(int ch, int attr) { return ((attr & 0xFF) << 8) | (ch & 0xFF); }

// ---- the window list ----

static void add_list(WINDOW* wnd) {
    wnd->_nx = nullptr;
    wnd->_pv = listtail;
    if (listtail)
        listtail->_nx = wnd;
    else
        listhead = wnd;
    listtail = wnd;
}

static void beg_list(WINDOW* wnd) {
    wnd->_pv = nullptr;
    wnd->_nx = listhead;
    if (listhead)
        listhead->_pv = wnd;
    else
        listtail = wnd;
    listhead = wnd;
}

static void remove_list(WINDOW* wnd) {
    if (wnd->_pv)
        wnd->_pv->_nx = wnd->_nx;
    else
        listhead = wnd->_nx;
    if (wnd->_nx)
        wnd->_nx->_pv = wnd->_pv;
    else
        listtail = wnd->_pv;
    wnd->_nx = wnd->_pv = nullptr;
}

// Puts wnd into the list right after (above) after.
static void insert_list(WINDOW* wnd, WINDOW* after) {
    wnd->_pv = after;
    wnd->_nx = after->_nx;
    if (after->_nx)
        after->_nx->_pv = wnd;
    else
        listtail = wnd;
    after->_nx = wnd;
}

// Compares addresses only, so a stale pointer is never dereferenced.
WINDOW* verify_wnd(WINDOW* wnd) {
    if (!wnd) return listtail;
    for (WINDOW* w = listhead; w; w = w->_nx)
        if (w == wnd) return w;
    return nullptr;
}

// ---- where a cell lives ----

// Either a save-buffer cell or a screen offset at VSG.
struct CellAddr {
    unsigned short* buf;
    int offset;
};

// Frame coordinates outside the window have no address (false).
static bool waddr(const WINDOW* wnd, int x, int y, CellAddr& a) {
    if (x < 0 || y < 0 || x >= wnd->_ww || y >= wnd->_wh) return false;
    if (!wnd->_wv) {
        a = {&wnd->_ws[y * wnd->_ww + x], 0};
        return true;
    }
    int sx = wnd->_wx + x, sy = wnd->_wy + y;
    for (const WINDOW* up = wnd->_nx; up; up = up->_nx) {
        if (!up->_wv) continue;
        if (sx >= up->_wx && sx < up->_wx + up->_ww && sy >= up->_wy && sy < up->_wy + up->_wh) {
            a = {&up->_ws[(sy - up->_wy) * up->_ww + (sx - up->_wx)], 0};
            return true;
        }
    }
    a = {nullptr, sy * 160 + sx * 2};
    return true;
}

// Row y of the window as one array, when all of it lives in one place: its
// save buffer while hidden, else the screen when no shown window above
// covers any of it. Null otherwise: then each cell has its own place. The
// whole-window loops take this way; they would walk the list for every cell.
static unsigned short* row_cells(const WINDOW* wnd, int y) {
    if (y < 0 || y >= wnd->_wh) return nullptr;
    if (!wnd->_wv) return &wnd->_ws[static_cast<std::size_t>(y) * wnd->_ww];
    int sy = wnd->_wy + y;
    for (const WINDOW* up = wnd->_nx; up; up = up->_nx)
        if (up->_wv && sy >= up->_wy && sy < up->_wy + up->_wh && up->_wx < wnd->_wx + wnd->_ww &&
            wnd->_wx < up->_wx + up->_ww)
            return nullptr;
    return vptr(VSG, sy * 160 + wnd->_wx * 2, wnd->_ww);
}

static int cell_get(const WINDOW* wnd, int x, int y) {
    CellAddr a;
    if (!waddr(wnd, x, y, a)) return 0;
    return a.buf ? *a.buf : vpeek(VSG, a.offset);
}

static void cell_put(const WINDOW* wnd, int x, int y, int cell) {
    CellAddr a;
    if (!waddr(wnd, x, y, a)) return;
    if (a.buf)
        *a.buf = static_cast<unsigned short>(cell);
    else
        vpoke(VSG, a.offset, cell);
}

int dget(WINDOW* wnd, int x, int y) {
    WINDOW* w = verify_wnd(wnd);
    return w ? cell_get(w, x, y) : 0;
}

void displ(WINDOW* wnd, int x, int y, int ch, int attr) {
    WINDOW* w = verify_wnd(wnd);
    if (w) cell_put(w, x, y, cell_of(ch, attr));
}

// Exchanges every cell of the window with its save buffer.
static void vswap(WINDOW* wnd) {
    for (int y = 0; y < wnd->_wh; ++y) {
        unsigned short* saved = &wnd->_ws[static_cast<std::size_t>(y) * wnd->_ww];
        if (unsigned short* row = row_cells(wnd, y); row && row != saved) {
            for (int x = 0; x < wnd->_ww; ++x) std::swap(row[x], saved[x]);
            continue;
        }
        for (int x = 0; x < wnd->_ww; ++x) {
            int here = cell_get(wnd, x, y);
            cell_put(wnd, x, y, saved[x]);
            saved[x] = static_cast<unsigned short>(here);
        }
    }
}

// ---- frame and colours ----

static void dtitle(WINDOW* wnd) {
    const unsigned char* f = wcs[wnd->btype];
    int inner = wnd->_ww - 2;
    int n = wnd->_tl ? static_cast<int>(std::strlen(wnd->_tl)) : 0;
    int x = 1;
    if (n <= inner)
        for (int k = 0; k < (inner - n) / 2; ++k)
            cell_put(wnd, x++, 0, cell_of(f[LINE], wnd->wcolor[BORDER]));
    for (int k = 0; k < n && x < wnd->_ww - 1; ++k)
        cell_put(wnd, x++, 0, cell_of(static_cast<unsigned char>(wnd->_tl[k]), wnd->wcolor[TITLE]));
    while (x < wnd->_ww - 1) cell_put(wnd, x++, 0, cell_of(f[LINE], wnd->wcolor[BORDER]));
}

static void wframe(WINDOW* wnd) {
    const unsigned char* f = wcs[wnd->btype];
    int b = wnd->wcolor[BORDER];
    int right = wnd->_ww - 1, bottom = wnd->_wh - 1;
    cell_put(wnd, 0, 0, cell_of(f[TL], b));
    dtitle(wnd);
    cell_put(wnd, right, 0, cell_of(f[TR], b));
    for (int y = 1; y < bottom; ++y) {
        cell_put(wnd, 0, y, cell_of(f[SIDE], b));
        cell_put(wnd, right, y, cell_of(f[SIDE], b));
    }
    cell_put(wnd, 0, bottom, cell_of(f[BL], b));
    for (int x = 1; x < right; ++x) cell_put(wnd, x, bottom, cell_of(f[LINE], b));
    cell_put(wnd, right, bottom, cell_of(f[BR], b));
}

// Text in the old normal colour follows the new one; anything else inside
// takes the accent colour.
static void redraw(WINDOW* wnd) {
    auto repaint = [wnd](int cell) {
        int attr = (cell >> 8) == wnd->_pn ? wnd->wcolor[NORMAL] : wnd->wcolor[ACCENT];
        return cell_of(cell, attr);
    };
    for (int y = 1; y < wnd->_wh - 1; ++y) {
        if (unsigned short* row = row_cells(wnd, y)) {
            for (int x = 1; x < wnd->_ww - 1; ++x) row[x] = static_cast<unsigned short>(repaint(row[x]));
            continue;
        }
        for (int x = 1; x < wnd->_ww - 1; ++x) cell_put(wnd, x, y, repaint(cell_get(wnd, x, y)));
    }
    wframe(wnd);
    wnd->_pn = wnd->wcolor[NORMAL];
}

void set_border(WINDOW* wnd, int btype) {
    WINDOW* w = verify_wnd(wnd);
    if (!w || btype < 0 || btype > 4) return;  // the style indexes the frame table
    w->btype = btype;
    redraw(w);
}

// A monochrome adapter shows only black and white; other requests are ignored.
void set_colors(WINDOW* wnd, int area, int bg, int fg, int inten) {
    WINDOW* w = verify_wnd(wnd);
    if (!w || area < 0 || area > ALL) return;
    if (vmode() == 7 && !((bg == BLACK || bg == WHITE) && (fg == BLACK || fg == WHITE))) return;
    int attr = ((bg << 4) | fg | inten) & 0xFF;
    if (area == ALL)
        for (int& c : w->wcolor) c = attr;
    else
        w->wcolor[area] = attr;
    redraw(w);
}

void set_intensity(WINDOW* wnd, int inten) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    for (int& c : w->wcolor) c = ((c & ~BRIGHT) | inten) & 0xFF;
    redraw(w);
}

void set_title(WINDOW* wnd, const char* title) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    w->_tl = title ? title : "";
    redraw(w);
}

// ---- life of a window ----

WINDOW* establish_window(int x, int y, int h, int w) {
    VSG = vmode() == 7 ? 0xB000 : 0xB800;
    WINDOW* wnd = new (std::nothrow) WINDOW{};
    if (!wnd) return nullptr;
    // At least one cell, so that no size can make the save buffer negative.
    h = h < 1 ? 1 : h > SCREEN_ROWS ? SCREEN_ROWS : h;
    w = w < 1 ? 1 : w > SCREEN_COLS ? SCREEN_COLS : w;
    x = x < 0 ? 0 : x > SCREEN_COLS - w ? SCREEN_COLS - w : x;
    y = y < 0 ? 0 : y > SCREEN_ROWS - h ? SCREEN_ROWS - h : y;
    wnd->_tl = "";
    wnd->_wx = x;
    wnd->_wy = y;
    wnd->_ww = w;
    wnd->_wh = h;
    wnd->_sp = 1;
    wnd->wcolor[BORDER] = 15;
    wnd->wcolor[TITLE] = 15;
    wnd->wcolor[ACCENT] = 0x70;
    wnd->wcolor[NORMAL] = 15;
    wnd->_pn = 15;
    wnd->_ws = new (std::nothrow) unsigned short[static_cast<std::size_t>(w) * h]();
    if (!wnd->_ws) {
        delete wnd;
        return nullptr;
    }
    add_list(wnd);
    clear_window(wnd);
    wframe(wnd);
    return wnd;
}

void display_window(WINDOW* wnd) {
    WINDOW* w = verify_wnd(wnd);
    if (!w || w->_wv) return;
    w->_wv = 1;
    vswap(w);
}

void hide_window(WINDOW* wnd) {
    WINDOW* w = verify_wnd(wnd);
    if (!w || !w->_wv) return;
    vswap(w);
    w->_hd = 1;
    w->_wv = 0;
}

void delete_window(WINDOW* wnd) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    hide_window(w);
    // The message window's pointer must not outlive it (a later window could
    // get the same address and be taken for it).
    if (w == ewnd) ewnd = nullptr;
    // The template belongs to the window; without this every dialog leaks its fields.
    delete_fields(w);
    delete[] w->_ws;
    remove_list(w);
    delete w;
}

void delete_fields(WINDOW* wnd) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    for (FIELD* f = w->_fh; f;) {
        FIELD* next = f->fnxt;
        delete f;
        f = next;
    }
    w->_fh = w->_ft = nullptr;
}

void close_all() {
    while (listtail) delete_window(listtail);
}

// Moves by (x, y) through a new window, then copies the new record into the
// old one so the caller's pointer stays valid. z: 1 top, 0 in place, else bottom.
void repos_wnd(WINDOW* wnd, int x, int y, int z) {
    WINDOW* old = verify_wnd(wnd);
    if (!old) return;
    WINDOW* nw = establish_window(old->_wx + x, old->_wy + y, old->_wh, old->_ww);
    if (!nw) return;
    nw->_tl = old->_tl;
    nw->btype = old->btype;
    for (int k = 0; k < 4; ++k) nw->wcolor[k] = old->wcolor[k];
    nw->_wsp = old->_wsp;
    nw->_cr = old->_cr;
    // The template moves with the window; its positions are window-relative.
    nw->_fh = old->_fh;
    nw->_ft = old->_ft;
    if (z != 1) {
        remove_list(nw);
        if (z == 0)
            insert_list(nw, old);
        else
            beg_list(nw);
    }
    for (int yy = 0; yy < old->_wh; ++yy)
        for (int xx = 0; xx < old->_ww; ++xx) cell_put(nw, xx, yy, cell_get(old, xx, yy));
    display_window(nw);
    hide_window(old);
    delete[] old->_ws;
    remove_list(old);
    *old = *nw;
    old->_nx = old->_pv = nullptr;
    insert_list(old, nw);
    remove_list(nw);
    delete nw;
}

// ---- text ----

void clear_window(WINDOW* wnd) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    int blank = cell_of(' ', w->wcolor[NORMAL]);
    for (int y = 1; y < w->_wh - 1; ++y) {
        if (unsigned short* row = row_cells(w, y)) {
            std::fill(row + 1, row + w->_ww - 1, static_cast<unsigned short>(blank));
            continue;
        }
        for (int x = 1; x < w->_ww - 1; ++x) cell_put(w, x, y, blank);
    }
}

void wprintf(WINDOW* wnd, const char* fmt, ...) {
    char buf[100];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    for (const char* p = buf; *p; ++p) wputchar(wnd, static_cast<unsigned char>(*p));
}

void wputchar(WINDOW* wnd, int c) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    c &= 0xFF;
    if (c == '\n') {
        if (w->_wsp >= w->_wh - 3)
            scroll(w, UP);
        else
            ++w->_wsp;
        w->_cr = 0;
    } else if (c == '\t') {
        while (w->_cr + 1 < w->_ww - 1) {
            cell_put(w, w->_cr + 1, w->_wsp + 1, cell_of(' ', w->wcolor[NORMAL]));
            if (++w->_cr % 4 == 0) break;
        }
    } else if (w->_cr + 1 < w->_ww - 1) {
        cell_put(w, w->_cr + 1, w->_wsp + 1, cell_of(c, w->wcolor[NORMAL]));
        ++w->_cr;
    }
}

void wcursor(WINDOW* wnd, int x, int y) {
    WINDOW* w = verify_wnd(wnd);
    if (!w || x < 0 || y < 0 || x >= w->_ww - 1 || y >= w->_wh - 1) return;
    w->_cr = x;
    w->_wsp = y;
    cursor(w->_wx + x + 1, w->_wy + y + 1);
}

// One row up (dir == UP) or down; the freed row is blanked. Only the inside moves.
void scroll(WINDOW* wnd, int dir) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    int top = 1, bottom = w->_wh - 2, left = 1, right = w->_ww - 2;
    if (bottom < top || right < left) return;
    int blank = cell_of(' ', w->wcolor[NORMAL]);
    if (dir == UP) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x <= right; ++x) cell_put(w, x, y, cell_get(w, x, y + 1));
        for (int x = left; x <= right; ++x) cell_put(w, x, bottom, blank);
    } else {
        for (int y = bottom; y > top; --y)
            for (int x = left; x <= right; ++x) cell_put(w, x, y, cell_get(w, x, y - 1));
        for (int x = left; x <= right; ++x) cell_put(w, x, top, blank);
    }
}

// The menu bar: row _sp inside the frame in attr, characters kept.
void acline(WINDOW* wnd, int attr) {
    WINDOW* w = verify_wnd(wnd);
    if (!w) return;
    for (int x = 1; x < w->_ww - 1; ++x) cell_put(w, x, w->_sp, cell_of(cell_get(w, x, w->_sp), attr));
}

// ---- shadows ----

// The shadow's cells in their fixed order: the row below the window shifted one
// right (w cells), then the column right of it from the second row (h - 1 cells).
// Cells off the screen are reported as -1 so they are neither written nor restored.
static int shadow_cell(const WINDOW* wnd, int i) {
    int x, y;
    if (i < wnd->_ww) {
        x = wnd->_wx + 1 + i;
        y = wnd->_wy + wnd->_wh;
    } else {
        x = wnd->_wx + wnd->_ww;
        y = wnd->_wy + 1 + (i - wnd->_ww);
    }
    if (x < 0 || x >= SCREEN_COLS || y < 0 || y >= SCREEN_ROWS) return -1;
    return y * 160 + x * 2;
}

int* shadow_on(WINDOW* wnd) {
    wnd = verify_wnd(wnd);
    if (!wnd) return nullptr;
    int n = wnd->_ww + wnd->_wh;
    int* sha = new (std::nothrow) int[n];
    if (!sha) return nullptr;
    for (int i = 0; i < n; i++) sha[i] = 0;
    for (int i = 0; i < n - 1; i++) {
        int off = shadow_cell(wnd, i);
        if (off < 0) continue;
        int cell = vpeek(VSG, off);
        sha[i] = cell;
        vpoke(VSG, off, (cell & 0xFF) | 0x0700);
    }
    return sha;
}

void shadow_off(WINDOW* wnd, int* sha) {
    if (!sha) return;
    wnd = verify_wnd(wnd);
    if (wnd) {
        int n = wnd->_ww + wnd->_wh;
        for (int i = 0; i < n - 1; i++) {
            int off = shadow_cell(wnd, i);
            if (off >= 0) vpoke(VSG, off, sha[i]);
        }
    }
    delete[] sha;
}
