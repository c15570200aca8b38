// The keys of the printing modules' file dialogs: F3 LIST opens the pick
// list of the file, F4 LAST recalls the last file read or saved.
#include "module/find.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "module/file_dialog.h"
#include "module/list.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/services.h"
#include "records/recfile.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/twindow.h"

long list_pick = -1;
char last_path[31];
char last_file[9];
char last_id[30];

static WINDOW* list_box;  // F3 LIST while a read dialog is open
static WINDOW* last_box;  // F4 LAST while a file dialog is open

void find_keys(bool show, bool reading) {
    if (show) {
        list_pick = -1;
        const int* cols = mod.desc ? mod.desc->fkey_cols : nullptr;
        if (reading && cols && cols[2] >= 0) list_box = fkey_box(cols[2], 3, " LIST", module_mono());
        if (cols && cols[3] >= 0) last_box = fkey_box(cols[3], 4, " LAST", module_mono());
        return;
    }
    if (last_box) delete_window(last_box);
    if (list_box) delete_window(list_box);
    last_box = list_box = nullptr;
}

static void show_find_keys(bool show) {
    for (WINDOW* box : {list_box, last_box}) {
        if (!box) continue;
        if (show)
            display_window(box);
        else
            hide_window(box);
    }
}

// The path as the path field holds it: a closing backslash that the dialog
// added behind a full field goes again (the dialog adds it once more).
void remember_file() {
    std::size_t n = std::strlen(mod.path_name);
    if (n >= sizeof last_path && mod.path_name[n - 1] == '\\') --n;
    if (n >= sizeof last_path) n = sizeof last_path - 1;
    std::memcpy(last_path, mod.path_name, n);
    last_path[n] = '\0';
    (void)std::snprintf(last_file, sizeof last_file, "%s", mod.file_name);
}

// Nothing recalled yet: the fields stay as they are.
static void recall(WINDOW* wnd, bool reading) {
    FIELD* path = wnd->_fh;
    FIELD* file = path ? path->fnxt : nullptr;
    entry_start = entry_field;
    if (!file || !last_file[0]) return;
    std::memset(path->fbuff, 0, sizeof last_path);
    std::memcpy(path->fbuff, last_path, std::strlen(last_path));
    std::memset(file->fbuff, 0, sizeof last_file);
    std::memcpy(file->fbuff, last_file, std::strlen(last_file));
    // The field after the two; saving has none, and Enter on the file name saves.
    entry_start = reading && file->fnxt ? file->fnxt : file;
}

static int open_list(WINDOW* wnd) {
    FIELD* path = wnd->_fh;
    FIELD* file = path ? path->fnxt : nullptr;
    entry_start = entry_field;
    if (!file || spaces(file->fbuff)) {
        tvl_error(6);
        return DIALOG_KEY_AGAIN;
    }
    std::string dir = path->fbuff;
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    char total[REC_TOTAL_SIZE];
    total_name(total, dir.c_str(), file->fbuff, mod.desc->ext);
    long index = -1;
    show_find_keys(false);
    int r = record_list(*mod.desc, total, &index);
    show_find_keys(true);
    if (r > 0) tvl_error(r);
    if (r != 0) return DIALOG_KEY_AGAIN;
    list_pick = index;
    return DIALOG_KEY_DONE;
}

int find_dialog_key(int key, WINDOW* wnd, bool reading) {
    if (key == F4) {
        recall(wnd, reading);
        return DIALOG_KEY_AGAIN;
    }
    if (key == F3 && reading) return open_list(wnd);
    return DIALOG_KEY_NONE;
}
