// SLIDEXP's main program: the main form, the exposure times and filter pack
// windows, and the command loop that dispatches to the entry dialogs, the
// report and the record files until F2 hands over to the launcher.
#include "slidexp.h"

#include <cstdio>

#include "ibmpc.h"
#include "modform.h"
#include "services.h"
#include "thelp.h"
#include "twindow.h"

namespace slidexp {

static void clear_state() {
    data.fs = 0;
    data.time = data.mag = data.ps = data.ns = 0.0;
    pointer = 1;
    path_name[0] = file_name[0] = data.neg_iden[0] = '\0';
    exp_time[0] = neg_size[0] = proj_size[0] = mag_factor[0] = '\0';
    for (float& t : table_time) t = 0;
    new_filter = old_filter = FILTER{};
}

static void paint_form() {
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
    form_labels(wnd_MAIN, labels, 8);
}

// The filter pack window; the values go at columns 12 and 32 of its rows.
static WINDOW* filter_window(bool mono, int** shadow) {
    static const char* const labels[3] = {
        " Magenta --            Red ----",
        " Cyan -----            Green --",
        " Yellow ---            Blue ---",
    };
    *shadow = nullptr;
    WINDOW* wnd = establish_window(37, 14, 5, 40);
    if (!wnd) return nullptr;
    if (!mono) set_colors(wnd, ALL, CYAN, WHITE, BRIGHT);
    set_title(wnd, " Filter Pack Values ");
    for (int r = 0; r < 3; ++r) {
        wcursor(wnd, 0, r);
        wprintf(wnd, "%s", labels[r]);
    }
    display_window(wnd);
    *shadow = shadow_on(wnd);
    return wnd;
}

// Enter on the marked entry. The field dialogs may leave F2 in c; the
// position number replaces it so that the loop goes on.
static void enter_entry() {
    switch (pointer) {
    case 1:
        entry_id();
        c = 1;
        break;
    case 2:
        entry_time();
        c = 2;
        break;
    case 3: get_fstop(); break;
    case 4:
        entry_negsize();
        c = 4;
        break;
    case 5:
        entry_projsize();
        c = 5;
        break;
    case 6:
        entry_mag();
        c = 6;
        break;
    case 7:
        entry_filter();
        c = 7;
        break;
    default: break;
    }
}

static void close_files() {
    if (datafile) (void)std::fclose(datafile);
    if (helpfp) (void)std::fclose(helpfp);
    datafile = helpfp = nullptr;
}

int main() {
    set_cursor_type(CURSOR_HIDDEN);
    detect_adapter(&graphdriver, &graphmode);
    load_help("slidexp.hlp");
    date_time();
    clear_state();
    (void)std::snprintf(data.date, sizeof data.date, "%s", sys_date);
    clear_screen();

    bool mono = graphdriver == 7;
    wnd_MAIN = form_window(" COLOR SLIDE PRINTING MODULE ", mono);
    function_key_on(1, "  HELP");
    function_key_on(2, " RETURN");
    function_key_on(5, "  READ");
    function_key_on(6, "  SAVE");
    function_key_on(3, " PRINT");
    function_key_on(4, " BLANK");
    paint_form();
    int *et_shadow, *filter_shadow;
    wnd_ET = times_window(mono, &et_shadow);
    wnd_filter = filter_window(mono, &filter_shadow);
    if (wnd_MAIN) {
        wcursor(wnd_MAIN, 27, 2);
        wprintf(wnd_MAIN, "%s", data.date);
    }
    selection_box(wnd_MAIN, pointer);

    do {
        set_help("bwval   ", 1, 1);
        c = get_char();
        switch (c) {
        case ENTER: enter_entry(); break;
        case F3: print_values(); break;
        case F4: blank_screen(); break;
        case F5: retrieve_record(); break;
        case F6: save_record(); break;
        case UP:
        case DOWN: move_marker(wnd_MAIN, &pointer, c); break;
        default: break;
        }
    } while (c != F2);

    shadow_off(wnd_ET, et_shadow);
    shadow_off(wnd_filter, filter_shadow);
    close_all();
    close_files();
    clear_screen();
    exec_program("TVL2.EXE");
    return 1;
}

}  // namespace slidexp
