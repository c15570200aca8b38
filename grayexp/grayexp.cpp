// GRAYEXP as the core sees it: its titles, files, form and paper.
#include "grayexp.h"

#include "dry_down.h"
#include "module/module.h"
#include "paper.h"
#include "records.h"
#include "report.h"
#include "state.h"

namespace grayexp {

static const char* const labels[9] = {
    "     Date: ---------------",
    "     Negative ID: --------",
    "     Exposure Time: ------        seconds",
    "     Lens Opening: -------",
    "     Negative Size: ------        inches",
    "     Projection Size: ----        inches",
    "     Magnification: ------",
    "     Paper Type: ---------",
    "     Contrast Grade: -----",
};

// F5 and up stand four columns further right.
static const int fkey_cols[7] = {0, 11, 22, 33, 48, 59, 70};

// The paper fields as the record list and the CSV export show them.
static const RecordColumn columns[3] = {
    {"paper", COLUMN_TEXT, 76, 71, 16, 0, 0},
    {"grade", COLUMN_TEXT, 147, 40, 12, 0, 0},
    {"speed", COLUMN_INT16, 187, 2, 0, 0, 0},
};

static int form_speed() { return data.speed; }

const ModuleDesc desc = {
    .title = " BLACK AND WHITE PRINTING MODULE ",
    .report_title = "BLACK & WHITE PRINTING MODULE",
    .help_file = "grayexp.hlp",
    .ext = ".BWN",
    .record_size = BWN_RECORD,
    .record = &data,
    .labels = labels,
    .label_count = 9,
    .fkey_cols = fkey_cols,
    .restore_cursor = true,
    .last_sets_c = false,
    .clear = clear_state,
    .open_windows = nullptr,
    .close_windows = nullptr,
    .show_windows = nullptr,
    .last_entry = get_paper,
    .encode_rest = encode_paper,
    .decode_rest = decode_paper,
    .show_rest = show_paper,
    .report_values = report_paper,
    .report_tail = nullptr,
    .main_key = nullptr,
    .columns = columns,
    .column_count = 3,
    .dry_down = chosen_dry_down,
    .paper_speed = form_speed,
    .paper_grades = chosen_grades,
};

int main() { return module_main(desc); }

}  // namespace grayexp
