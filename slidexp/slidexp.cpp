// SLIDEXP as the core sees it: its titles, files, form and filter pack.
#include "slidexp.h"

#include "filter.h"
#include "module/module.h"
#include "records.h"
#include "report.h"
#include "state.h"

namespace slidexp {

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

static const int fkey_cols[7] = {0, 11, 22, 33, 49, 60, 70};

// The filter pack as the record list and the CSV export show it.
static const RecordColumn columns[6] = {
    {"yellow", COLUMN_FILTER, 76, 4, 4, 'Y', 99},  {"cyan", COLUMN_FILTER, 80, 4, 4, 'C', 99},
    {"magenta", COLUMN_FILTER, 84, 4, 4, 'M', 99}, {"red", COLUMN_FILTER, 88, 4, 4, 'R', 99},
    {"green", COLUMN_FILTER, 92, 4, 4, 'G', 99},   {"blue", COLUMN_FILTER, 96, 4, 4, 'B', 99},
};

const ModuleDesc desc = {
    .title = " COLOR SLIDE PRINTING MODULE ",
    .report_title = "COLOR SLIDE PRINTING MODULE",
    .help_file = "slidexp.hlp",
    .ext = ".COS",
    .record_size = COS_RECORD,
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
    .main_key = nullptr,
    .columns = columns,
    .column_count = 6,
    .dry_down = nullptr,
    .paper_speed = nullptr,
    .paper_grades = nullptr,
};

int main() { return module_main(desc); }

}  // namespace slidexp
