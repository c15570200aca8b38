// Data-entry templates: a window's list of masked, typed fields, edited in one
// dialog. A field's value buffer holds one character per placeholder of its
// mask and the string end, so every position is checked against the mask.
#include "window/entry.h"

#include <cstring>
#include <new>
#include <string>

#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

int insert_mode = 0;
FIELD* entry_start = nullptr;
FIELD* entry_field = nullptr;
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
static int value_len(const FIELD* fld) {
    return static_cast<int>(strnlen(fld->fbuff, static_cast<size_t>(placeholders(fld->fmask))));
}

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

// One field being edited: its window, mask, value and where the cursor is
// (placeholder v, mask index m). The key classes below each act on it.
struct Edit {
    WINDOW* wnd;
    FIELD* fld;
    const char* mask;
    char* value;
    int type;
    int n;    // placeholders
    int v;    // placeholder under the cursor
    int m;    // its mask index; the mask's end when past the last
    int del;  // 1: Del and Backspace delete
    // A number field ("Z") is typed as a whole: its first digit or point,
    // with the cursor not moved, replaces the old value; a wrong key puts
    // the old value back and holds further characters off until a cursor
    // key, so that a mistyped identifier cannot leave its digits behind.
    bool number = false;
    bool fresh = true;      // cursor not moved and nothing typed since the field began
    bool replaced = false;  // the old value was replaced by typing
    bool pointed = false;   // the point was typed after the replacement
    bool refused = false;   // a wrong key was typed; characters are held off
    bool filled = false;    // the field was left because its last place was typed
    int keys = 0;           // keys read in this field
    std::string old{};      // the value when the field began
};

enum Step { GO_ON, LEAVE };

static void move_to(Edit& e, int v) {
    e.v = v;
    e.m = mask_pos(e.mask, v);
}
static bool past_end(const Edit& e) { return !e.mask[e.m]; }

static bool is_cursor_key(int c) { return c == BS || c == LEFT || c == DEL || c == RIGHT || c == INS; }

// Backspace, Left, Del, Right and Ins. Left on the first place leaves the
// field; Right past the last place does too.
static Step cursor_key(Edit& e, int* c) {
    if (e.refused) {
        e.refused = false;
        if (*c == BS) return GO_ON;  // lets typing on, as the field began
    }
    if (*c != INS) e.fresh = false;
    if ((*c == BS || *c == LEFT) && e.v == 0) return *c == LEFT ? LEAVE : GO_ON;
    if (*c == BS || *c == LEFT) {
        move_to(e, e.v - 1);
        if (*c == LEFT) return GO_ON;
        *c = DEL;  // Backspace goes on to delete what it moved onto
    }
    if (*c == DEL) {
        int len = value_len(e.fld);
        if (e.del == 1 && e.v < len) {
            memmove(e.value + e.v, e.value + e.v + 1, static_cast<size_t>(len - e.v - 1));
            e.value[len - 1] = '\0';
            disp_field(e.wnd, e.fld, e.m, e.v);
        }
        return GO_ON;
    }
    if (*c == RIGHT) {
        move_to(e, e.v + 1);
        return past_end(e) ? LEAVE : GO_ON;
    }
    insert_mode = !insert_mode;  // Ins
    insert_status();
    return GO_ON;
}

// The mask's decimal point, or -1: a number field "___.__" takes "." as its point.
static int point_place(const Edit& e) {
    if (e.type != 'Z') return -1;
    const char* dot = strchr(e.mask, '.');
    if (!dot) return -1;
    int whole = 0;
    for (const char* p = e.mask; p < dot; p++) whole += *p == '_';
    return whole;
}

// The first digit or point of a number field whose cursor has not moved:
// the old value goes, the typing starts on blank places.
static void start_over(Edit& e) {
    memset(e.value, ' ', static_cast<size_t>(e.n));
    e.value[e.n] = '\0';
    e.fresh = false;
    e.replaced = true;
    e.pointed = false;
    move_to(e, 0);
    disp_field(e.wnd, e.fld, 0, 0);
}

// A wrong key in a number field: the field shows its old value again, the
// cursor is back at its start, and characters wait for a cursor key.
static void refuse_number(Edit& e) {
    memcpy(e.value, e.old.data(), e.old.size());
    e.value[e.old.size()] = '\0';
    e.fresh = true;
    e.replaced = false;
    e.pointed = false;
    e.refused = true;
    move_to(e, 0);
    disp_field(e.wnd, e.fld, 0, 0);
}

// "." in a currency field completes the decimals; in a number field the
// digits before the cursor become the whole part, right-aligned and
// zero-filled before the point, the decimals 0, the cursor on the first
// decimal place ("12.5" gives 12.50). False when "." is no key of the field
// here: a number field past its whole places takes it as a wrong character.
static bool point_key(Edit& e) {
    if (e.type == 'C') {
        complete_decimals(e.fld, e.v, e.n);
        right_justify(e.value);
        disp_field(e.wnd, e.fld, 0, 0);
        move_to(e, e.n >= 2 ? e.n - 2 : 0);
        return true;
    }
    int whole = point_place(e);
    if (whole < 0 || e.v > whole || e.refused) return false;
    if (e.fresh) start_over(e);
    if (e.replaced) e.pointed = true;
    char digits[16] = "";
    int typed = e.v < value_len(e.fld) ? e.v : value_len(e.fld);
    memcpy(digits, e.value, static_cast<size_t>(typed));
    for (int k = 0; k < e.n; k++) e.value[k] = '0';
    e.value[e.n] = '\0';
    for (int k = 0; k < typed; k++) e.value[whole - typed + k] = digits[k] == ' ' ? '0' : digits[k];
    disp_field(e.wnd, e.fld, 0, 0);
    move_to(e, whole);
    return true;
}

// A character for the value: checked against the field's type, then written
// over (or inserted at) the cursor. Leaves the field after its last place.
static Step char_key(Edit& e, int* c) {
    bool free_text = e.type == 'A' || e.type == 'a' || e.type == 'L' || e.type == 'l';
    if (!free_text && (!is_digit(*c) || (e.number && e.refused))) {
        if (e.number) refuse_number(e);
        error_message("Numbers only");
        return GO_ON;
    }
    if ((e.type == 'L' || e.type == 'l') && !is_alnum(*c)) {
        error_message("Alphanumeric only");
        return GO_ON;
    }
    if (*c < 1 || *c > 255) return GO_ON;
    if (e.number && e.fresh) start_over(e);
    e.fresh = false;
    int len = value_len(e.fld);
    if (insert_mode && e.v < len) {
        // Only a full value loses its last character; a shorter one has room.
        if (len < e.n) {
            memmove(e.value + e.v + 1, e.value + e.v, static_cast<size_t>(len - e.v));
            e.value[len + 1] = '\0';
        } else {
            memmove(e.value + e.v + 1, e.value + e.v, static_cast<size_t>(len - e.v - 1));
        }
        disp_field(e.wnd, e.fld, e.m, e.v);
    }
    // A character typed past the string end (after deletions and Right)
    // joins the value across blanks, as the screen shows it, instead of
    // standing unseen behind the end.
    if (e.v > len) memset(e.value + len, ' ', static_cast<size_t>(e.v - len));
    e.value[e.v] = static_cast<char>(*c);
    if (e.v >= len) e.value[e.v + 1] = '\0';  // the string end was overwritten; v + 1 <= n
    disp_field(e.wnd, e.fld, e.m, e.v);
    move_to(e, e.v + 1);
    if (!past_end(e)) return GO_ON;
    *c = RIGHT;
    e.filled = true;
    return LEAVE;
}

// A replaced number field left with fewer digits than it holds and no
// point: the digits are the whole number ("12" is 12.00, "5" is 5). More
// digits than the whole places read as the screen shows them, blank places
// as 0. A value with blanks between its digits keeps the old alignment.
static void whole_number(Edit& e) {
    int k = 0;
    while (k < e.n && is_digit(e.value[k])) k++;
    if (k == 0 || k == e.n || k > 15) return;
    for (int i = k; i < e.n; i++)
        if (e.value[i] != ' ' && e.value[i] != '\0') return;
    int whole = point_place(e);
    if (whole < 0) return;  // no point: zero-filling from the left says it
    if (k > whole) {
        for (int i = k; i < e.n; i++) e.value[i] = '0';
    } else {
        char digits[16];
        memcpy(digits, e.value, static_cast<size_t>(k));
        for (int i = 0; i < e.n; i++) e.value[i] = '0';
        memcpy(e.value + whole - k, digits, static_cast<size_t>(k));
    }
    e.value[e.n] = '\0';
}

// The value as the field's type leaves it: a date checked (-1 when wrong),
// numbers justified, then shown.
static int finish(Edit& e, int c) {
    if (e.number && e.replaced && !e.pointed) {
        whole_number(e);
        if (c == ESC) data_value(e.wnd, e.fld);
    }
    if (e.type == 'D' && c != ESC && validate_date(e.value)) return -1;
    if (c == ESC || e.type == 'A' || e.type == 'a') return c;
    if (e.type == 'C') complete_decimals(e.fld, e.v, e.n);
    if (e.type == 'Z' || e.type == 'D')
        right_justify_zero_fill(e.value);
    else
        right_justify(e.value);
    data_value(e.wnd, e.fld);
    return c;
}

// How a field was left, for the dialog: by typing its last place, and how
// many keys were read in it.
struct FieldEnd {
    bool filled = false;
    int keys = 0;
};

static int edit_field(WINDOW* wnd, FIELD* fld, int del, FieldEnd* end) {
    Edit e{wnd, fld, fld->fmask, fld->fbuff,       fld->ftype, placeholders(fld->fmask),
           0,   0,   del,        fld->ftype == 'Z'};
    e.old.assign(fld->fbuff, static_cast<size_t>(value_len(fld)));
    move_to(e, 0);
    int c = RIGHT;
    if (past_end(e)) return finish(e, c);
    for (;;) {
        wcursor(wnd, fld->fcol + e.m, fld->frow);
        c = get_char();
        e.keys++;
        if (e.type == 'A' || e.type == 'L') c = upper(c);
        clear_message();
        Step step;
        if (is_cursor_key(c))
            step = cursor_key(e, &c);
        else if (c == '.' && point_key(e))
            step = GO_ON;
        else if (endstroke(c))
            step = LEAVE;
        else
            step = char_key(e, &c);
        if (step == LEAVE) break;
    }
    end->filled = e.filled;
    end->keys = e.keys;
    return finish(e, c);
}

int read_field(WINDOW* wnd, FIELD* fld, int del) {
    wnd = verify_wnd(wnd);
    if (!wnd || !fld) return ESC;
    FieldEnd end;
    return edit_field(wnd, fld, del, &end);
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
    FIELD* start = entry_start;
    entry_start = nullptr;
    if (!wnd || !has_open_field(wnd)) return ESC;
    int savekey = helpkey;
    field_tally(wnd);
    FIELD* fld = wnd->_fh;
    int pos = 1;
    for (FIELD* f = wnd->_fh; start && f; f = f->fnxt, ++pos) {
        if (f == start) {
            fld = f;
            break;
        }
    }
    if (fld != start) pos = 1;
    int exitkey = 0;
    bool done = false;
    // Set while the cursor is in a field it entered by itself, because the
    // field before (at position auto_from) was typed full.
    int auto_from = 0;
    while (fld && !done) {
        set_help(fld->fhwin, fld->flx, fld->fly);
        helpkey = fld->fhelp ? 0 : savekey;
        if (!fld->fprot) {
            wnd->wcolor[NORMAL] = wnd->wcolor[ACCENT];
            data_value(wnd, fld);
            FieldEnd end;
            exitkey = edit_field(wnd, fld, del, &end);
            // Enter or Tab as the first key here confirms the full field
            // before: it was meant for that one, not to pass this one over.
            if (auto_from && end.keys == 1 && (exitkey == ENTER || exitkey == TAB)) {
                int from = auto_from;
                auto_from = 0;
                if (exitkey == ENTER && from == enter) {
                    done = true;
                    wnd->wcolor[NORMAL] = wnd->_pn;
                    data_value(wnd, fld);
                    break;
                }
                continue;
            }
            auto_from = 0;
            if (exitkey != ESC && fld->fvalid && fld->fvalid(fld->fbuff)) continue;
            if (end.filled) auto_from = pos;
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
    entry_field = fld;
    return exitkey;
}
