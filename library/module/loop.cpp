// The main program of every printing module: start-up, the main screen, the
// command loop with its selection marker, and the hand-over to the launcher.
#include <cstdio>
#include <cstring>

#include "module/dialogs.h"
#include "module/enlarger.h"
#include "module/files.h"
#include "module/form.h"
#include "module/last_file.h"
#include "module/logbook.h"
#include "module/module.h"
#include "module/note.h"
#include "module/report.h"
#include "module/services.h"
#include "module/status.h"
#include "module/strip.h"
#include "module/timer.h"
#include "module/units.h"
#include "window/ibmpc.h"
#include "window/program.h"
#include "window/services.h"
#include "window/thelp.h"
#include "window/twindow.h"

// The unit word of the size rows, "inches" in every module's labels, says
// "cm" when the sizes are shown in centimetres.
static void size_labels(WINDOW* wnd, const char* const* labels, int n) {
    for (int k = 0; k < n; ++k) {
        const char* at = std::strstr(labels[k], "inches");
        if (!at || !wnd) continue;
        wcursor(wnd, static_cast<int>(at - labels[k]), 2 + 2 * k);
        wprintf(wnd, "%-6s", size_unit());
    }
}

static void paint_main_screen(int** et_shadow) {
    const ModuleDesc& d = *mod.desc;
    bool mono = module_mono();
    mod.wnd_main = form_window(d.title, mono);
    function_key(1, 1, "  HELP");
    function_key(1, 2, " RETURN");
    function_key(1, 5, "  READ");
    function_key(1, 6, "  SAVE");
    function_key(1, 3, " PRINT");
    function_key(1, 4, " BLANK");
    function_key(1, 7, " STRIP");
    form_labels(mod.wnd_main, d.labels, d.label_count);
    if (sizes_in_cm()) size_labels(mod.wnd_main, d.labels, d.label_count);
    mod.wnd_ET = times_window(mono, et_shadow);
    if (d.open_windows) d.open_windows();
    if (mod.wnd_main) {
        wcursor(mod.wnd_main, VALUE_COL, ROW_DATE);
        wprintf(mod.wnd_main, "%s", d.record->date);
    }
    selection_box(mod.wnd_main, mod.pointer);
}

// Enter on the marked entry. The entry dialogs may leave F2 in c; the
// position number replaces it so that the loop goes on.
static void enter_entry() {
    switch (mod.pointer) {
    case 1:
        entry_id();
        mod.c = 1;
        break;
    case 2:
        entry_time();
        mod.c = 2;
        break;
    case 3: get_fstop(); break;
    case 4:
        entry_neg_size();
        mod.c = 4;
        break;
    case 5:
        entry_proj_size();
        mod.c = 5;
        break;
    case 6:
        entry_mag();
        mod.c = 6;
        break;
    case 7:
        mod.desc->last_entry();
        if (mod.desc->last_sets_c) mod.c = 7;
        break;
    default: break;
    }
}

static void dispatch(int key) {
    switch (key) {
    case ENTER: enter_entry(); break;
    case F3: print_values(); break;
    case F4: blank_screen(); break;
    case F5: read_file(); break;
    case F6: save_file(); break;
    case F7: strip_window(); break;
    case F8: timer_window(); break;
    case F10: focus_lamp(); break;
    case '+': stop_key(1); break;
    case '-': stop_key(-1); break;
    case 'N':
    case 'n': note_dialog(); break;
    case UP:
    case DOWN: move_marker(mod.wnd_main, &mod.pointer, key); break;
    default:
        if (mod.desc->main_key) mod.desc->main_key(key);
        break;
    }
}

int module_main(const ModuleDesc& desc) {
    module_setup(desc);
    enlarger_start(std::strcmp(desc.ext, ".BWN") != 0);
    load_last(desc.ext);
    load_help(desc.help_file);
    int mode = 0;  // the adapter's mode: no printing module uses it
    detect_adapter(&mod.graphdriver, &mode);
    date_text(mod.sys_date);
    set_cursor_type(CURSOR_HIDDEN);
    (void)std::snprintf(desc.record->date, sizeof desc.record->date, "%s", mod.sys_date);
    mod.pointer = 1;
    clear_screen();
    int* et_shadow = nullptr;
    paint_main_screen(&et_shadow);

    do {
        set_help("bwval   ", 1, 1);
        mod.c = get_char();
        module_status_clear();
        dispatch(mod.c);
    } while (mod.c != F2);

    shadow_off(mod.wnd_ET, et_shadow);
    if (desc.close_windows) desc.close_windows();
    close_all();
    if (helpfp) (void)std::fclose(helpfp);  // read only: nothing to lose
    helpfp = nullptr;
    helpname[0] = '\0';
    clear_screen();
    if (desc.restore_cursor) set_cursor_type(CURSOR_NORMAL);
    module_log_close();
    exec_program("TVL2.EXE");
    return 1;
}
