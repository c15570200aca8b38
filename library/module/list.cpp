// The pick list of a record file: F3 LIST in the read dialog of the printing
// modules.
#include <algorithm>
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

// Appends a text field of width bytes: up to its NUL or its end, a line feed or tab as a blank (either
// would move the window's cursor), cut to n characters and padded to them.
static void add_text(std::string& line, const unsigned char* p, int width, int n) {
    int k = 0;
    for (; k < width && k < n && p[k]; ++k)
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
            add_text(line, p, n, c.list_width);
        } else if (c.kind == COLUMN_FILTER) {
            float v = get_filter(p, c.max);
            (void)std::snprintf(num, sizeof num, "%c%*.0f", c.tag, c.list_width - 1, static_cast<double>(v));
            line += num;
        }
    }
    line.resize(LIST_LINE, ' ');
    std::memcpy(out, line.data(), LIST_LINE);
    out[LIST_LINE] = '\0';
}

// ---- the list -------------------------------------------------------------

// The list reads the file as it is shown: records are of one size, so record
// k lies at k * recsize and a page is one read. Nothing of the file is held
// but the records being looked at, so a file of any length can be listed and
// the list opens at once.
struct Listing {
    const ModuleDesc* desc;
    RecordReader file;
    long count = 0;                  // whole records when last looked
    std::vector<unsigned char> buf;  // the page shown, or a block of the type-ahead search
};

static bool starts_with(const unsigned char* id, const std::string& typed) {
    if (typed.size() > REC_ID_BYTES) return false;
    for (std::size_t k = 0; k < typed.size(); ++k) {
        if (!id[k]) return false;
        if (std::toupper(id[k]) != std::toupper(static_cast<unsigned char>(typed[k]))) return false;
    }
    return true;
}

// The first record from `from` on, wrapping round the whole file, whose
// identifier starts with typed; -1 when none does. Read in blocks, as the
// search by identifier reads.
static long find_typed(Listing& l, long from, const std::string& typed) {
    const long n = l.count;
    if (n <= 0) return -1;
    const int size = l.desc->record_size;
    const long block = search_block_records(size);
    l.buf.resize(static_cast<std::size_t>(block * size));
    for (long done = 0; done < n;) {
        long i = (from + done) % n;
        long got = reader_read(l.file, i, std::min(block, std::min(n - i, n - done)), l.buf.data());
        if (got <= 0) return -1;  // the file shrank, or a save holds it
        for (long k = 0; k < got; ++k)
            if (starts_with(l.buf.data() + k * size, typed)) return i + k;
        done += got;
    }
    return -1;
}

static void show_page(WINDOW* wnd, Listing& l, long top, long cur) {
    const long size = l.desc->record_size;
    l.buf.resize(static_cast<std::size_t>(LIST_ROWS * size));
    long got = reader_read(l.file, top, LIST_ROWS, l.buf.data());
    for (int r = 0; r < LIST_ROWS; ++r) {
        wcursor(wnd, 0, r);
        if (r < got) {
            char line[LIST_LINE + 1];
            list_line(*l.desc, l.buf.data() + r * size, line);
            show_text(wnd, line, LIST_LINE);
        } else {
            wprintf(wnd, "%*s", LIST_LINE, "");
        }
    }
    wnd->_sp = static_cast<int>(cur - top) + 1;
    acline(wnd, wnd->wcolor[ACCENT]);
}

// The identifier of record index, as the log keeps it; false when the file
// no longer holds it.
static bool marked_id(Listing& l, long index, char id[REC_ID_BYTES + 1]) {
    l.buf.resize(static_cast<std::size_t>(l.desc->record_size));
    if (reader_read(l.file, index, 1, l.buf.data()) != 1) return false;
    get_text(id, REC_ID_BYTES, l.buf.data());
    return true;
}

// Where a movement key takes the marker; -1 for any other key.
static long moved(int c, long cur, long last) {
    switch (c) {
    case UP: return cur > 0 ? cur - 1 : 0;
    case DOWN: return cur < last ? cur + 1 : last;
    case PGUP: return cur > LIST_ROWS ? cur - LIST_ROWS : 0;
    case PGDN: return cur + LIST_ROWS < last ? cur + LIST_ROWS : last;
    case HOME: return 0;
    case END: return last;
    default: return -1;
    }
}

int record_list(const ModuleDesc& desc, const char* total_file_name, long* index) {
    Listing l{&desc, {}, 0, {}};
    int err = open_record_reader(total_file_name, desc.record_size, &l.file);
    if (err) return err;
    l.count = reader_count(l.file);
    if (l.count == 0) {
        close_record_reader(&l.file);
        return 5;
    }
    WINDOW* wnd = make_dialog(LIST_X, LIST_Y, LIST_H, LIST_W, " Record List ", module_mono());
    if (!wnd) {
        close_record_reader(&l.file);
        return -1;  // no memory: back to the dialog as after Esc
    }
    int* sha = show_dialog(wnd);
    set_cursor_type(CURSOR_HIDDEN);
    long top = 0, cur = 0;
    std::string typed;  // the type-ahead text; any other key starts it anew
    int result = -1;
    for (bool done = false; !done;) {
        // Another instance may have saved into the file, or something cut it.
        l.count = reader_count(l.file);
        const long last = l.count > 0 ? l.count - 1 : 0;
        if (cur > last) cur = last;
        if (cur < top) top = cur;
        if (cur >= top + LIST_ROWS) top = cur - LIST_ROWS + 1;
        show_page(wnd, l, top, cur);
        set_help("reclist ", 1, 1);
        int c = get_char();
        bool typing = c >= ' ' && c < 127;
        if (!typing) typed.clear();
        if (long to = moved(c, cur, last); to >= 0) {
            cur = to;
            continue;
        }
        switch (c) {
        case ENTER:
            *index = cur;
            result = 0;
            done = true;
            break;
        case ESC:
        case F2: done = true; break;
        case F5:
            if (char id[REC_ID_BYTES + 1]; marked_id(l, cur, id)) log_view(total_file_name, id);
            set_cursor_type(CURSOR_HIDDEN);
            break;
        default:
            if (!typing) break;
            // A longer text may still fit the line it found; a first letter,
            // or a text that fits nothing any more, goes on to the next line.
            typed += static_cast<char>(c);
            long at = typed.size() > 1 ? find_typed(l, cur, typed) : -1;
            if (at < 0) {
                typed.assign(1, static_cast<char>(c));
                at = find_typed(l, cur + 1, typed);
            }
            if (at >= 0) cur = at;
            break;
        }
    }
    close_dialog(wnd, sha);
    close_record_reader(&l.file);
    return result;
}
