// GRAYEXP's main program: the main form, the exposure times window and the
// command loop that dispatches to the entry dialogs, the report and the
// record files until F2 hands over to the launcher.
#include "grayexp.h"

#include <cstring>

#include "ibmpc.h"
#include "modform.h"
#include "services.h"
#include "thelp.h"
#include "twindow.h"

namespace grayexp {

static void clear_state() {
    data.speed = 0;
    data.fs = 0;
    data.time = data.mag = data.ps = data.ns = 0.0;
    data.neg_iden[0] = '\0';
    for (auto& name : paper_name) name[0] = '\0';
    for (auto& name : contrast_name) name[0] = '\0';
    path_name[0] = file_name[0] = '\0';
    exp_time[0] = neg_size[0] = proj_size[0] = mag_factor[0] = '\0';
    for (float& t : table_time) t = 0;
}

static void paint_form(WINDOW* wnd_main) {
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
    form_labels(wnd_main, labels, 9);
}

// Enter on the marked entry. The five field dialogs may leave F2 in c; the
// position number replaces it so that the loop goes on.
static void enter_entry(WINDOW* wnd_main) {
    switch (pointer) {
    case 1:
        entry_id(wnd_main);
        c = 1;
        break;
    case 2:
        entry_time(wnd_main);
        c = 2;
        break;
    case 3: get_fstop(wnd_main); break;
    case 4:
        entry_neg_size(wnd_main);
        c = 4;
        break;
    case 5:
        entry_proj_size(wnd_main);
        c = 5;
        break;
    case 6:
        entry_mag(wnd_main);
        c = 6;
        break;
    case 7: get_paper(wnd_main); break;
    default: break;
    }
}

static void close_files() {
    if (datafile) (void)std::fclose(datafile);
    if (parfile) (void)std::fclose(parfile);
    if (helpfp) (void)std::fclose(helpfp);
    datafile = parfile = helpfp = nullptr;
}

int main() {
    load_help("grayexp.hlp");
    detect_adapter(&graphdriver, &graphmode);
    date_time();
    set_cursor_type(CURSOR_HIDDEN);
    clear_state();
    (void)std::snprintf(data.date, sizeof data.date, "%s", sys_date);
    pointer = 1;
    clear_screen();

    bool mono = graphdriver == 7;
    WINDOW* wnd_main = form_window(" BLACK AND WHITE PRINTING MODULE ", mono);
    function_key(1, 1, "  HELP");
    function_key(1, 2, " RETURN");
    function_key(1, 5, "  READ");
    function_key(1, 6, "  SAVE");
    function_key(1, 3, " PRINT");
    function_key(1, 4, " BLANK");
    paint_form(wnd_main);
    int* et_shadow;
    wnd_ET = times_window(mono, &et_shadow);
    if (wnd_main) {
        wcursor(wnd_main, 27, 2);
        wprintf(wnd_main, "%s", data.date);
    }
    selection_box(wnd_main, pointer);

    do {
        set_help("bwval   ", 1, 1);
        c = get_char();
        switch (c) {
        case ENTER: enter_entry(wnd_main); break;
        case F3: print_values(); break;
        case F4: blank_screen(wnd_main); break;
        case F5: read_file(wnd_main); break;
        case F6: save_file(); break;
        case UP:
        case DOWN: move_marker(wnd_main, &pointer, c); break;
        default: break;
        }
    } while (c != F2);

    shadow_off(wnd_ET, et_shadow);
    close_all();
    close_files();
    clear_screen();
    set_cursor_type(CURSOR_NORMAL);
    exec_program("TVL2.EXE");
    return 1;
}

}  // namespace grayexp
