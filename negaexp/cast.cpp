// The colour correction of a test print: two menus in the style of the lens
// opening menu, the corrected pack for a negative, and the time moved to it.
#include "cast.h"

#include <algorithm>

#include "filter.h"
#include "module/logbook.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/services.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace negaexp {

const int cast_amounts[4] = {5, 10, 20, 30};

bool cast_pack(const FILTER& pack, int cast, int amount, FILTER* out) {
    // Printing a negative, a cast is taken out with more of its own colour.
    static const bool dyes[6][3] = {
        // yellow, magenta, cyan
        {true, false, false}, {false, true, false}, {false, false, true},
        {true, true, false},  {true, false, true},  {false, true, true},
    };
    if (cast < CAST_YELLOW || cast > CAST_BLUE) return false;
    const bool* d = dyes[cast - 1];
    FILTER p = pack;
    if (d[0]) p.yel += static_cast<float>(amount);
    if (d[1]) p.mag += static_cast<float>(amount);
    if (d[2]) p.cya += static_cast<float>(amount);
    float neutral = std::min({p.yel, p.mag, p.cya});
    p.yel -= neutral;
    p.mag -= neutral;
    p.cya -= neutral;
    if (p.yel > FILTER_MAX || p.mag > FILTER_MAX || p.cya > FILTER_MAX) return false;
    *out = p;
    return true;
}

// One menu of `n` lines; the chosen line 1..n, or 0 for Esc or F2.
static int menu(int x, int y, const char* title, const char* const* lines, int n, const char* help) {
    WINDOW* wnd = make_dialog(x, y, n + 2, 20, title, module_mono());
    if (!wnd) return 0;
    for (int r = 0; r < n; r++) wprintf(wnd, r + 1 < n ? "    %s\n" : "    %s", lines[r]);
    int* sha = show_dialog(wnd);
    set_help(help, 1, 1);
    int s;
    do s = get_selection(wnd, 1, nullptr);
    while (s != 0 && s != F2 && (s < 1 || s > n));
    close_dialog(wnd, sha);
    return s >= 1 && s <= n ? s : 0;
}

void correct_cast() {
    static const char* const casts[6] = {"Yellow", "Magenta", "Cyan", "Red", "Green", "Blue"};
    static const char* const amounts[4] = {"Slight 05", "Moderate 10", "Strong 20", "Very strong 30"};
    if (!any_filter(old_filter)) {
        module_message("Enter the filter pack of the test print first");
        return;
    }
    dialog_keys(2, true);
    int cast = menu(30, 5, " Print Is Too ", casts, 6, "cast    ");
    int amount = cast ? menu(40, 9, " Amount ", amounts, 4, "amount  ") : 0;
    dialog_keys(3, true);
    if (!amount) return;
    FILTER pack;
    if (!cast_pack(old_filter, cast, cast_amounts[amount - 1], &pack)) {
        module_message("Filter pack out of range");
        return;
    }
    new_filter = pack;
    LogBefore before = log_before();
    if (take_new_pack()) log_cast(before, casts[cast - 1], cast_amounts[amount - 1]);
}

}  // namespace negaexp
