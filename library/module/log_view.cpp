// The print log of one negative, from the record list: what was printed,
// exposed and corrected, newest first.
#include <string>
#include <vector>

#include "module/file_dialog.h"
#include "module/log_view.h"
#include "module/logbook.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/services.h"
#include "records/recfile.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace {

// Over the record list, as large.
constexpr int VIEW_X = 0, VIEW_Y = 1, VIEW_H = 20, VIEW_W = 78;
// The frame takes two rows and two columns, which leaves 18 rows of 76 characters for text.
constexpr int VIEW_ROWS = VIEW_H - 2, VIEW_LINE = VIEW_W - 2;

// Cuts or pads to exactly n bytes, so the columns of a log line stay under each other.
std::string fit(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// "2026-12-25 21:04 exposure    10.00 f 8.0  ILFORD MULTIGRADE IV GRADE 2",
// and the note on a line of its own below.
void add_lines(const LogRow& r, std::vector<std::string>& out) {
    // A stamp of 16 or more characters is shown without its seconds: characters 0 to 9 are the
    // date, 11 to 15 the time. A shorter one is shown whole, as substr(11, 5) would throw on fewer
    // than 11 characters.
    std::string when = r.when.size() >= 16 ? r.when.substr(0, 10) + " " + r.when.substr(11, 5) : r.when;
    std::string what = log_kind_name(r.kind);
    if (r.kind == LOG_CAST) what = r.cast + " " + std::to_string(r.amount);
    if (r.kind == LOG_STRIP) what += " " + std::to_string(r.steps);
    char num[32];
    (void)std::snprintf(num, sizeof num, "%6.2f", r.time);
    // A filter pack takes the place of the paper; the grade brings its own blank, so a paper
    // without one has none trailing.
    std::string material = !r.pack.empty() ? r.pack : r.paper + (r.grade.empty() ? "" : " " + r.grade);
    std::string line =
        fit(when, 16) + " " + fit(what, 10) + " " + num + " " + fit(r.lens, 6) + " " + material;
    out.push_back(screen_text(line));
    if (!r.note.empty()) out.push_back(screen_text("      Note: " + r.note));
}

}  // namespace

void log_view(const char* total_file_name, const char* ident) {
    PrintLog* log = module_log();
    // No message here, as module_log has already told why there is no log.
    if (!log) return;
    std::vector<std::string> lines;
    for (const LogRow& r : log_negative(*log, log_host_path(total_file_name), log_text(ident, REC_ID_BYTES)))
        add_lines(r, lines);
    if (lines.empty()) {
        module_message("The print log holds nothing of this negative");
        return;
    }
    WINDOW* wnd = make_dialog(VIEW_X, VIEW_Y, VIEW_H, VIEW_W, " Print Log ", module_mono());
    if (!wnd) return;
    int* sha = show_dialog(wnd);
    set_cursor_type(CURSOR_HIDDEN);
    const long rows = static_cast<long>(lines.size());
    // The highest first line that still fills the window: 30 lines in 18 rows give 12. When all
    // the lines fit it is 0, and no key scrolls.
    const long last_top = rows > VIEW_ROWS ? rows - VIEW_ROWS : 0;
    long top = 0;
    for (;;) {
        for (int r = 0; r < VIEW_ROWS; ++r) {
            long i = top + r;
            wcursor(wnd, 0, r);
            std::string text = i < rows ? lines[static_cast<std::size_t>(i)] : "";
            // Blanks up to the full width overwrite what the row showed before scrolling, also
            // below the last line.
            text.resize(VIEW_LINE, ' ');
            show_text(wnd, text.c_str(), VIEW_LINE);
        }
        set_help("logview ", 1, 1);
        int c = get_char();
        if (c == ESC || c == F2) break;
        if (c == UP) top = top > 0 ? top - 1 : 0;
        if (c == DOWN) top = top < last_top ? top + 1 : last_top;
        if (c == PGUP) top = top > VIEW_ROWS ? top - VIEW_ROWS : 0;
        // Stops at last_top instead of paging past the end: with 30 lines, PGDN from 0 goes to 12,
        // not 18.
        if (c == PGDN) top = top + VIEW_ROWS < last_top ? top + VIEW_ROWS : last_top;
        if (c == HOME) top = 0;
        if (c == END) top = last_top;
    }
    close_dialog(wnd, sha);
}
