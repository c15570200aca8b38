// The pick list of a record file: F3 LIST in the read dialog of the printing
// modules.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "module/file_dialog.h"
#include "module/list.h"
#include "module/log_view.h"
#include "module/module.h"
#include "module/popup.h"
#include "records/paper_name.h"
#include "records/recfile.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/thelp.h"
#include "window/twindow.h"

// ---- the lines ----------------------------------------------------------

// Appends a text field: up to its NUL, a line feed or tab as a blank (either
// would move the window's cursor), cut to n characters and padded to them.
static void add_text(std::string& line, const unsigned char* p, int width, int n) {
    int k = 0;
    for (; k < width - 1 && k < n && p[k]; ++k)
        line += p[k] == '\n' || p[k] == '\t' ? ' ' : static_cast<char>(p[k]);
    line.append(static_cast<std::size_t>(n - k), ' ');
}

void list_line(const ModuleDesc& desc, const unsigned char* rec, char out[LIST_LINE + 1]) {
    testprint d{};
    decode_testprint(rec, d);
    std::string line;
    add_text(line, rec, REC_ID_BYTES, 20);
    line += ' ';
    add_text(line, rec + 30, 12, 11);
    char num[32];
    (void)std::snprintf(num, sizeof num, " %6.2f %-6s", d.time, stop[d.fs]);
    line += num;
    for (int k = 0; k < desc.column_count; ++k) {
        const RecordColumn& c = desc.columns[k];
        if (c.list_width <= 0) continue;
        line += ' ';
        const unsigned char* p = rec + c.offset;
        if (c.kind == COLUMN_TEXT) {
            int n = bracket_cut(p, c.width);
            add_text(line, p, n + 1, c.list_width);
        } else if (c.kind == COLUMN_FILTER) {
            float v = get_f32(p);
            if (!(v >= 0.0f && v <= c.max)) v = 0.0f;
            (void)std::snprintf(num, sizeof num, "%c%*.0f", c.tag, c.list_width - 1, static_cast<double>(v));
            line += num;
        }
    }
    line.resize(LIST_LINE, ' ');
    std::memcpy(out, line.data(), LIST_LINE);
    out[LIST_LINE] = '\0';
}

// ---- the list -------------------------------------------------------------

struct ListEntry {
    char id[REC_ID_BYTES];
    char line[LIST_LINE + 1];
};

struct Listing {
    const ModuleDesc* desc;
    std::vector<ListEntry> entries;
};

static bool add_entry(const unsigned char* rec, long index, void* ctx) {
    auto& l = *static_cast<Listing*>(ctx);
    if (index >= LIST_MAX) return false;
    ListEntry e;
    get_text(e.id, REC_ID_BYTES, rec);
    list_line(*l.desc, rec, e.line);
    l.entries.push_back(e);
    return true;
}

static bool starts_with(const char* id, const std::string& typed) {
    for (std::size_t k = 0; k < typed.size(); ++k) {
        if (!id[k]) return false;
        if (std::toupper(static_cast<unsigned char>(id[k])) !=
            std::toupper(static_cast<unsigned char>(typed[k])))
            return false;
    }
    return true;
}

// The first line from `from` on, wrapping round, whose identifier starts
// with typed; -1 when none does.
static long find_typed(const std::vector<ListEntry>& e, long from, const std::string& typed) {
    const long n = static_cast<long>(e.size());
    for (long k = 0; k < n; ++k) {
        long i = (from + k) % n;
        if (starts_with(e[static_cast<std::size_t>(i)].id, typed)) return i;
    }
    return -1;
}

static void show_page(WINDOW* wnd, const std::vector<ListEntry>& e, long top, long cur) {
    for (int r = 0; r < LIST_ROWS; ++r) {
        long i = top + r;
        wcursor(wnd, 0, r);
        if (i < static_cast<long>(e.size()))
            show_text(wnd, e[static_cast<std::size_t>(i)].line, LIST_LINE);
        else
            wprintf(wnd, "%*s", LIST_LINE, "");
    }
    wnd->_sp = static_cast<int>(cur - top) + 1;
    acline(wnd, wnd->wcolor[ACCENT]);
}

int record_list(const ModuleDesc& desc, const char* total_file_name, long* index) {
    Listing l{&desc, {}};
    int err = each_record(total_file_name, true, desc.record_size, add_entry, &l, nullptr);
    if (err) return err;
    if (l.entries.empty()) return 5;
    WINDOW* wnd = make_dialog(LIST_X, LIST_Y, LIST_H, LIST_W, " Record List ", module_mono());
    if (!wnd) return -1;  // no memory: back to the dialog as after Esc
    int* sha = show_dialog(wnd);
    set_cursor_type(CURSOR_HIDDEN);
    const long last = static_cast<long>(l.entries.size()) - 1;
    long top = 0, cur = 0;
    std::string typed;  // the type-ahead text; any other key starts it anew
    int result = -1;
    for (bool done = false; !done;) {
        if (cur < top) top = cur;
        if (cur >= top + LIST_ROWS) top = cur - LIST_ROWS + 1;
        show_page(wnd, l.entries, top, cur);
        set_help("reclist ", 1, 1);
        int c = get_char();
        bool typing = c >= ' ' && c < 127;
        if (!typing) typed.clear();
        switch (c) {
        case UP: cur = cur > 0 ? cur - 1 : 0; break;
        case DOWN: cur = cur < last ? cur + 1 : last; break;
        case PGUP: cur = cur > LIST_ROWS ? cur - LIST_ROWS : 0; break;
        case PGDN: cur = cur + LIST_ROWS < last ? cur + LIST_ROWS : last; break;
        case HOME: cur = 0; break;
        case END: cur = last; break;
        case ENTER:
            *index = cur;
            result = 0;
            done = true;
            break;
        case ESC:
        case F2: done = true; break;
        case F5:
            log_view(total_file_name, l.entries[static_cast<std::size_t>(cur)].id);
            set_cursor_type(CURSOR_HIDDEN);
            break;
        default:
            if (!typing) break;
            // A longer text may still fit the line it found; a first letter,
            // or a text that fits nothing any more, goes on to the next line.
            typed += static_cast<char>(c);
            long at = typed.size() > 1 ? find_typed(l.entries, cur, typed) : -1;
            if (at < 0) {
                typed.assign(1, static_cast<char>(c));
                at = find_typed(l.entries, cur + 1, typed);
            }
            if (at >= 0) cur = at;
            break;
        }
    }
    close_dialog(wnd, sha);
    return result;
}
