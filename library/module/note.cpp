// The note of the working negative: one line typed on the main form, kept in
// the print log with the next row, printed under the report.
#include <cstdio>
#include <cstring>

#include "module/logbook.h"
#include "module/module.h"
#include "module/note.h"
#include "module/popup.h"
#include "module/report_rows.h"
#include "module/services.h"
#include "window/entry.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace {

// 60 placeholders: the longest note the log keeps.
constexpr char msk_note[LOG_NOTE + 1] = "____________________________________________________________";
static_assert(sizeof msk_note == LOG_NOTE + 1);

// The entry buffer of the dialog: written by note_dialog and its field.
char note_buf[LOG_NOTE + 1];

}  // namespace

void note_dialog() {
    dialog_keys(2, false);
    WINDOW* wnd = make_dialog(4, 10, 3, 72, " Note ", module_mono());
    mod.wnd_entry = wnd;
    if (!wnd) {
        dialog_keys(3, false);
        return;
    }
    int* sha = show_dialog(wnd);
    (void)std::snprintf(note_buf, sizeof note_buf, "%s", log_note);
    wprompt(wnd, 1, 0, " Note:");
    FIELD* fld = establish_field(wnd, 8, 0, msk_note, note_buf, 'a');
    if (fld) field_window(fld, "note    ", 1, 1);
    set_help("note    ", 1, 1);
    set_cursor_type(CURSOR_NORMAL);
    int key = data_entry(wnd, 1, 1);
    close_dialog(wnd, sha);
    mod.wnd_entry = nullptr;
    dialog_keys(3, false);
    if (key == ESC || key == F2) return;
    // Blanks behind the text are the field's, not the note's.
    std::size_t n = strnlen(note_buf, LOG_NOTE);
    while (n > 0 && note_buf[n - 1] == ' ') --n;
    std::memcpy(log_note, note_buf, n);
    log_note[n] = '\0';
    log_note_taken();
}

void report_note() {
    if (log_note[0]) report_printf("\r\n Note: %.60s", log_note);
}
