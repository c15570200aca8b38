// The record file dialogs: the file name entry of F5 and F6 and the
// duplicate-record menu of a save.
#include "module/file_dialog.h"

#include <cstdio>
#include <cstring>

#include "records/recfile.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/services.h"
#include "window/twindow.h"

// Asks the user where a record lives and whether a duplicate may be replaced. file_dialog lets its
// fields fill the caller's buffers and repeats the entry until it is complete or given up;
// total_name then joins the parts into the name the record functions open. A save goes through
// save_record_file, which hands the duplicate menu down as a callback, so the question is put from
// within the save. Both windows take their colours here, and in mono they keep the defaults.
static void dialog_colors(WINDOW* wnd, bool mono) {
    if (mono) return;
    set_colors(wnd, ALL, WHITE, BLACK, DIM);
    set_colors(wnd, ACCENT, RED, WHITE, BRIGHT);
}

// Needs room for the backslash at n and the NUL at n + 1, so a path that fills the buffer stays as
// it is. An empty path stays empty too: "C:\DATA" becomes "C:\DATA\", but "" does not become the
// root directory.
static void close_path(char* path_name) {
    std::size_t n = std::strlen(path_name);
    if (n > 0 && path_name[n - 1] != '\\' && n + 1 < REC_PATH_SIZE) {
        path_name[n] = '\\';
        path_name[n + 1] = '\0';
    }
}

int file_dialog(bool reading, char* path_name, char* file_name, char* ret_neg_iden, const char* msk_path_name,
                const char* msk_file_name, const char* msk_id, bool mono, void (*show_error)(int),
                WINDOW** wnd_entry, int (*own_key)(int key, WINDOW* wnd, bool reading)) {
    std::memset(path_name, 0, REC_PATH_SIZE);
    std::memset(file_name, 0, REC_FILE_SIZE);
    // A save passes a null pointer for the identifier, so it may be touched only when reading.
    if (reading) std::memset(ret_neg_iden, 0, REC_ID_BYTES);

    WINDOW* wnd = establish_window(15, 10, reading ? 5 : 4, 50);
    if (!wnd) return F2;  // no memory: nothing can be entered, so nothing happens
    if (wnd_entry) *wnd_entry = wnd;
    dialog_colors(wnd, mono);
    set_title(wnd, " File Name Entry ");
    display_window(wnd);
    int* sha = shadow_on(wnd);

    wprompt(wnd, 1, 0, "      Path:");
    wprompt(wnd, 1, 1, " File Name:");
    if (reading) wprompt(wnd, 1, 2, " Negative I.D.:");
    FIELD* f = establish_field(wnd, 12, 0, msk_path_name, path_name, 'A');
    if (f) field_window(f, "path    ", 1, 1);
    f = establish_field(wnd, 12, 1, msk_file_name, file_name, 'L');
    if (f) field_window(f, reading ? "file    " : "negidrt ", 1, 1);
    if (reading) {
        f = establish_field(wnd, 16, 2, msk_id, ret_neg_iden, 'a');
        if (f) field_window(f, "negidrt ", 1, 1);
    }

    set_cursor_type(CURSOR_NORMAL);
    int key;
    for (;;) {
        key = data_entry(wnd, 1, reading ? 3 : 2);
        // Tested before own_key, so the caller's handler never sees F2 and giving up skips the
        // checks below.
        if (key == F2) break;
        int own = own_key ? own_key(key, wnd, reading) : DIALOG_KEY_NONE;
        if (own == DIALOG_KEY_DONE) break;
        if (own == DIALOG_KEY_AGAIN) continue;
        // The file name comes first: with both fields blank only error 6 shows. A blank path is
        // accepted.
        if (spaces(file_name)) {
            show_error(6);
        } else if (reading && spaces(ret_neg_iden)) {
            show_error(7);
        } else {
            break;
        }
    }
    // Reached from each way out of the loop, F2 and DIALOG_KEY_DONE included, so total_name can
    // join path and name without looking for a separator.
    close_path(path_name);
    set_cursor_type(CURSOR_HIDDEN);
    shadow_off(wnd, sha);
    delete_window(wnd);
    if (wnd_entry) *wnd_entry = nullptr;
    return key;
}

void total_name(char* out, const char* path_name, const char* file_name, const char* ext) {
    // The dialog's fields (50 + 8 characters) and a 4-character extension always fit.
    (void)std::snprintf(out, REC_TOTAL_SIZE, "%s%s%s", path_name, file_name, ext);
}

void show_text(WINDOW* wnd, const char* s, int n) {
    // The count is tested before the byte, so a field filled to its last byte needs no NUL. The
    // cast keeps codes above 127 from turning negative.
    for (int k = 0; k < n && s[k]; ++k) wputchar(wnd, s[k] == '\n' ? ' ' : static_cast<unsigned char>(s[k]));
}

int duplicate_menu(bool mono) {
    WINDOW* wnd = establish_window(15, 10, 4, 50);
    if (!wnd) return 0;
    dialog_colors(wnd, mono);
    set_title(wnd, " Record With Duplicate Negative I.D. Exists ");
    wprintf(wnd, "     Replace This Record With The New One.\n");
    wprintf(wnd, "     Do Not Replace This Duplicate Record.");
    display_window(wnd);
    int* sha = shadow_on(wnd);
    int s = 1;
    do {
        s = get_selection(wnd, wnd->_sp, nullptr);
    } while (s == F1);  // help comes and goes; the menu stays
    shadow_off(wnd, sha);
    delete_window(wnd);
    // Only the first line replaces; any other result keeps the old record, as does the 0 returned
    // when no window could be made.
    return s == 1;
}

static bool ask_menu(void* mono) { return duplicate_menu(*static_cast<bool*>(mono)) != 0; }

int save_record_file(const char* total_file_name, const char* id, const unsigned char* rec, int recsize,
                     bool mono) {
    // mono is this function's own parameter, so its address holds only until the call returns.
    return save_record_file_with(total_file_name, id, rec, recsize, ask_menu, &mono);
}
