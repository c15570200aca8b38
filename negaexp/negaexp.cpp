// NEGAEXP as the core sees it: its titles, files, form, filter pack and F9.
#include "negaexp.h"

#include "cast.h"
#include "filter.h"
#include "module/module.h"
#include "records.h"
#include "report.h"
#include "state.h"
#include "window/ibmpc.h"

namespace negaexp {

// desc repeats the row count in label_count, so adding or removing a row means changing both.
static const char* const labels[8] = {
    "     Date: ---------------",
    "     Negative ID: --------",
    "     Exposure Time: ------        seconds",
    "     Lens Opening: -------",
    "     Negative Size: ------        inches",
    "     Projection Size: ----        inches",
    "     Magnification: ------",
    "     Filter Pack: ------------------",
};

// Start columns in rising order, unevenly spaced: 33 to 49 leaves 16, the others 10 or 11. desc
// passes no length with them.
static const int fkey_cols[7] = {0, 11, 22, 33, 49, 60, 70};

// True means the key was consumed, not that the pack changed: correct_cast may return early on Esc
// or an empty pack.
static bool main_key(int key) {
    if (key != F9) return false;
    correct_cast();
    return true;
}

// The filter pack as the record list and the CSV export show it.
static const RecordColumn columns[3] = {
    {"yellow", COLUMN_FILTER, 76, 4, 5, 'Y', FILTER_MAX},
    {"magenta", COLUMN_FILTER, 80, 4, 5, 'M', FILTER_MAX},
    {"cyan", COLUMN_FILTER, 84, 4, 5, 'C', FILTER_MAX},
};

// Designated initializers must keep ModuleDesc's declaration order. The record is 88 bytes:
// encode_pack and decode_pack handle the last 12, and the offsets 76, 80 and 84 in columns must
// match theirs.
const ModuleDesc desc = {
    .title = " COLOR NEGATIVE PRINTING MODULE ",
    .report_title = "COLOR NEGATIVE PRINTING MODULE",
    .help_file = "negaexp.hlp",
    .ext = ".CNG",
    .record_size = CNG_RECORD,
    .record = &data,
    .labels = labels,
    .label_count = 8,
    .fkey_cols = fkey_cols,
    .restore_cursor = false,
    .last_sets_c = true,
    .clear = clear_state,
    .open_windows = open_filter_window,
    .close_windows = close_filter_window,
    .show_windows = show_filter_window,
    .last_entry = entry_filter,
    .encode_rest = encode_pack,
    .decode_rest = decode_pack,
    .show_rest = show_pack,
    .report_values = nullptr,
    .report_tail = report_pack,
    .main_key = main_key,
    .columns = columns,
    .column_count = 3,
    .dry_down = nullptr,
    .paper_speed = nullptr,
    .paper_grades = nullptr,
};

// The namespace keeps this apart from the global main, which passes it to run_program.
int main() { return module_main(desc); }

}  // namespace negaexp
