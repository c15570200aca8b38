// Data-entry templates: a window's list of masked, typed fields, edited in one
// dialog. A field's value buffer holds one character per placeholder of its
// mask and the string end, so every position is checked against the mask.
#include "entry.h"

#include <cstring>
#include <new>

#include "ibmpc.h"
#include "thelp.h"
#include "twindow.h"

int insert_mode = 0;
int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

static int placeholders(const char* mask) {
    int n = 0;
    for (; *mask; mask++) n += *mask == '_';
    return n;
}

// Mask index of placeholder v, or of the mask's end when there is none.
static int mask_pos(const char* mask, int v) {
    int m = 0;
    for (; mask[m]; m++)
        if (mask[m] == '_' && v-- == 0) break;
    return m;
}

// The value's length, never looking beyond its last placeholder.
static int value_len(const FIELD* fld) { return static_cast<int>(strnlen(fld->fbuff, static_cast<size_t>(placeholders(fld->fmask)))); }

static bool is_digit(int c) { return c >= '0' && c <= '9'; }
static bool is_alnum(int c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

static void addfield(WINDOW* wnd, FIELD* fld) {
    if (wnd->_ft) wnd->_ft->fnxt = fld;
    fld->fprv = wnd->_ft;
    if (!wnd->_fh) wnd->_fh = fld;
    wnd->_ft = fld;
}

FIELD* establish_field(WINDOW* wnd, int col, int row, const char* mask, char* buffer, int type) {
    wnd = verify_wnd(wnd);
    if (!wnd || !mask || !buffer) return nullptr;
    FIELD* fld = new (std::nothrow) FIELD{};
    if (!fld) return nullptr;
    fld->fmask = mask;
    fld->fbuff = buffer;
    fld->ftype = type;
    fld->frow = row;
    fld->fcol = col;
    addfield(wnd, fld);
    return fld;
}

void field_window(FIELD* fld, const char* name, int x, int y) {
    if (!fld) return;
    fld->fhwin = name;
    fld->flx = x;
    fld->fly = y;
}

void wprompt(WINDOW* wnd, int x, int y, const char* text) {
    wcursor(wnd, x, y);
    for (; text && *text; text++) wputchar(wnd, static_cast<unsigned char>(*text));
}

// Writes the mask from index m on, placeholder v onward showing the value, in
// the window's normal colour. Cells go out as they are (a value's tab or line
// feed is a character here, not a cursor movement).
static void disp_field(WINDOW* wnd, FIELD* fld, int m, int v) {
    int n = placeholders(fld->fmask);
    for (; fld->fmask[m]; m++) {
        int c = static_cast<unsigned char>(fld->fmask[m]);
        if (c == '_') {
            c = v < n ? static_cast<unsigned char>(fld->fbuff[v]) : 0;
            v++;
        }
        int x = fld->fcol + m + 1, y = fld->frow + 1;
        if (x >= 1 && x < wnd->_ww - 1 && y >= 1 && y < wnd->_wh - 1)
            displ(wnd, x, y, c, wnd->wcolor[NORMAL]);
    }
}

static void data_value(WINDOW* wnd, FIELD* fld) { disp_field(wnd, fld, 0, 0); }

void field_tally(WINDOW* wnd) {
    wnd = verify_wnd(wnd);
    if (!wnd) return;
    for (FIELD* f = wnd->_fh; f; f = f->fnxt) data_value(wnd, f);
}

void clear_template(WINDOW* wnd) {
    wnd = verify_wnd(wnd);
    if (!wnd) return;
    for (FIELD* f = wnd->_fh; f; f = f->fnxt) {
        int n = placeholders(f->fmask);
        memset(f->fbuff, ' ', static_cast<size_t>(n));
        f->fbuff[n] = '\0';
    }
    field_tally(wnd);
}

void init_template(WINDOW* wnd) { delete_fields(wnd); }

int spaces(const char* text) {
    for (; text && *text; text++)
        if (*text != ' ') return 0;
    return 1;
}

int endstroke(int c) {
    switch (c) {
    case TAB:
    case LF:
    case ENTER:
    case ESC:
    case HOME:
    case UP:
    case PGUP:
    case END:
    case DOWN:
    case PGDN: return 1;
    default: return c >= F1 && c <= F10;
    }
}

void right_justify(char* s) {
    int n = static_cast<int>(strlen(s));
    int i = 0;
    for (; i < n && (s[i] == ' ' || s[i] == '0'); i++) s[i] = ' ';
    if (i == n) return;
    while (s[n - 1] == ' ') {
        memmove(s + 1, s, static_cast<size_t>(n - 1));
        s[0] = ' ';
    }
}

void right_justify_zero_fill(char* s) {
    int n = static_cast<int>(strlen(s));
    if (spaces(s)) return;
    while (s[n - 1] == ' ') {
        memmove(s + 1, s, static_cast<size_t>(n - 1));
        s[0] = '0';
    }
}

// Two characters from place i as a number the way atoi reads them: leading
// blanks skipped, digits up to the first other character. A short value
// counts as blank beyond its end.
static int date_part(const char* s, int len, int i) {
    int v = 0, k = i;
    while (k < i + 2 && k < len && s[k] == ' ') k++;
    while (k < i + 2 && k < len && is_digit(s[k])) v = v * 10 + (s[k++] - '0');
    return v;
}

int validate_date(char* s) {
    if (spaces(s)) return 0;
    int len = static_cast<int>(strlen(s));
    int day = date_part(s, len, 0), month = date_part(s, len, 2), year = date_part(s, len, 4);
    days[1] = year % 4 ? 28 : 29;
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1]) {
        error_message("Invalid date");
        return -1;
    }
    return 0;
}

static void insert_status() { set_cursor_type(insert_mode ? CURSOR_NEAR_BLOCK : CURSOR_THIN); }

// Places v and v + 1, while blank and inside the mask, become "0".
static void complete_decimals(FIELD* fld, int v, int n) {
    for (int k = 0; k < 2 && v + k < n && fld->fbuff[v + k] == ' '; k++) fld->fbuff[v + k] = '0';
}

int read_field(WINDOW* wnd, FIELD* fld, int del) {
    wnd = verify_wnd(wnd);
    if (!wnd || !fld) return ESC;
    const char* mask = fld->fmask;
    char* value = fld->fbuff;
    int type = fld->ftype;
    int n = placeholders(mask);
    int v = 0;
    int m = mask_pos(mask, v);
    int c = RIGHT;
    bool done = !mask[m];
    while (!done) {
        wcursor(wnd, fld->fcol + m, fld->frow);
        c = get_char();
        if (type == 'A' || type == 'L') c = upper(c);
        clear_message();
        if ((c == BS || c == LEFT) && v == 0) {
            if (c == LEFT) break;
            continue;
        }
        if (c == BS || c == LEFT) {
            m = mask_pos(mask, --v);
            if (c == LEFT) continue;
            c = DEL;  // Backspace goes on to delete what it moved onto
        }
        if (c == DEL) {
            int len = value_len(fld);
            if (del == 1 && v < len) {
                memmove(value + v, value + v + 1, static_cast<size_t>(len - v - 1));
                value[len - 1] = '\0';
                disp_field(wnd, fld, m, v);
            }
            continue;
        }
        if (c == RIGHT) {
            m = mask_pos(mask, ++v);
            done = !mask[m];
            continue;
        }
        if (c == INS) {
            insert_mode = !insert_mode;
            insert_status();
            continue;
        }
        if (c == '.' && type == 'C') {
            complete_decimals(fld, v, n);
            right_justify(value);
            disp_field(wnd, fld, 0, 0);
            v = n >= 2 ? n - 2 : 0;
            m = mask_pos(mask, v);
            continue;
        }
        if (endstroke(c)) break;
        bool free_text = type == 'A' || type == 'a' || type == 'L' || type == 'l';
        if (!free_text && !is_digit(c)) {
            error_message("Numbers only");
            continue;
        }
        if ((type == 'L' || type == 'l') && !is_alnum(c)) {
            error_message("Alphanumeric only");
            continue;
        }
        if (c < 1 || c > 255) continue;
        int len = value_len(fld);
        if (insert_mode && v < len) {
            // Only a full value loses its last character; a shorter one has room.
            if (len < n) {
                memmove(value + v + 1, value + v, static_cast<size_t>(len - v));
                value[len + 1] = '\0';
            } else {
                memmove(value + v + 1, value + v, static_cast<size_t>(len - v - 1));
            }
            disp_field(wnd, fld, m, v);
        }
        // A character typed past the string end (after deletions and Right)
        // joins the value across blanks, as the screen shows it, instead of
        // standing unseen behind the end.
        if (v > len) memset(value + len, ' ', static_cast<size_t>(v - len));
        value[v] = static_cast<char>(c);
        if (v >= len) value[v + 1] = '\0';  // the string end was overwritten; v + 1 <= n
        disp_field(wnd, fld, m, v);
        m = mask_pos(mask, ++v);
        if (!mask[m]) {
            c = RIGHT;
            done = true;
        }
    }
    if (type == 'D' && c != ESC && validate_date(value)) return -1;
    if (c == ESC || type == 'A' || type == 'a') return c;
    if (type == 'C') complete_decimals(fld, v, n);
    if (type == 'Z' || type == 'D')
        right_justify_zero_fill(value);
    else
        right_justify(value);
    data_value(wnd, fld);
    return c;
}

// True when some field can take the cursor; a template of protected fields
// only (or of masks without a placeholder, which are left at once) would keep
// the dialog going round forever without reading a key.
static bool has_open_field(WINDOW* wnd) {
    for (FIELD* f = wnd->_fh; f; f = f->fnxt)
        if (!f->fprot && placeholders(f->fmask) > 0) return true;
    return false;
}

int data_entry(WINDOW* wnd, int del, int enter) {
    wnd = verify_wnd(wnd);
    if (!wnd || !has_open_field(wnd)) return ESC;
    int savekey = helpkey;
    field_tally(wnd);
    FIELD* fld = wnd->_fh;
    int pos = 1;
    int exitkey = 0;
    bool done = false;
    while (fld && !done) {
        set_help(fld->fhwin, fld->flx, fld->fly);
        helpkey = fld->fhelp ? 0 : savekey;
        if (!fld->fprot) {
            wnd->wcolor[NORMAL] = wnd->wcolor[ACCENT];
            data_value(wnd, fld);
            exitkey = read_field(wnd, fld, del);
            if (exitkey != ESC && fld->fvalid && fld->fvalid(fld->fbuff)) continue;
        } else {
            exitkey = RIGHT;
        }
        wnd->wcolor[NORMAL] = wnd->_pn;
        data_value(wnd, fld);
        switch (exitkey) {
        case F1:
            if (fld->fhelp) {
                fld->fhelp(fld->fbuff);
                data_value(wnd, fld);
            }
            break;
        case ENTER:
            if (pos == enter) {
                done = true;
                break;
            }
            [[fallthrough]];
        case DOWN:
        case TAB:
        case RIGHT:
            fld = fld->fnxt;
            pos++;
            if (!fld) {
                fld = wnd->_fh;
                pos = 1;
            }
            break;
        case UP:
        case LEFT:
            fld = fld->fprv;
            pos--;
            if (!fld) {
                fld = wnd->_ft;
                pos = enter;
            }
            break;
        default: done = endstroke(exitkey); break;
        }
    }
    helpkey = savekey;
    return exitkey;
}
