// One editing run of the parameter file: load it into the 600 x 70 buffer,
// edit it in its window, and save it back in place of the old file when the
// text was changed.
#include <cstring>

#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace tvl2 {

char bf[BUFFER_SIZE];
std::string overflow;

namespace {

// Set when a save failed after a complete load: the next run edits the same
// text again instead of the file, so a second try loses nothing.
bool edits_kept = false;
// The buffer as it was loaded: a run that leaves it so writes nothing, so
// that another program's save made meanwhile stays. load_file's caller.
char loaded_bf[BUFFER_SIZE];

void report_failed_save(const char* why) {
    error_message(why);
    get_char();
    clear_message();
}

// Asked before a save over a file another program wrote or replaced since
// it was loaded: true to save over it.
bool save_over_changes() {
    WINDOW* w = establish_window(15, 10, 4, 50);
    if (!w) return false;
    if (graphdriver != 7) {
        set_colors(w, ALL, WHITE, BLACK, DIM);
        set_colors(w, ACCENT, RED, WHITE, BRIGHT);
    }
    set_title(w, " tvl2.txt was changed by another program ");
    wprintf(w, "     Save Over It.\n");
    wprintf(w, "     Leave Without Saving.");
    display_window(w);
    int* sha = shadow_on(w);
    int s = 1;
    do {
        s = get_selection(w, 1, nullptr);
    } while (s == F1);  // help comes and goes; the menu stays
    shadow_off(w, sha);
    delete_window(w);
    return s == 1;
}

SaveResult save_edits() {
    SaveResult saved = save_file(para_file);
    if (saved == SAVE_CHANGED) saved = save_over_changes() ? save_file(para_file, true) : SAVED;
    return saved;
}

}  // namespace

bool line_blank(const char* line) {
    for (int k = 0; k < RECORD_SIZE; ++k)
        if (line[k] != ' ') return false;
    return true;
}

void edit_file() {
    set_help("edit    ", 0, 0);
    // A file that is there but could not be read whole is not overwritten:
    // saving the partial buffer would destroy the rest of it.
    bool loaded_whole = true;
    if (!edits_kept) {
        loaded_whole = load_file(para_file);
        std::memcpy(loaded_bf, bf, sizeof bf);
    }
    edits_kept = false;
    WINDOW* w = establish_window(4, 2, 19, 72);
    if (!w) return;
    if (graphdriver != 7) set_colors(w, ALL, WHITE, BLACK, DIM);
    set_border(w, 3);
    set_title(w, " Parameter File Editor ");
    function_key(0, 2, nullptr);
    function_key(1, 2, " RETURN");
    display_window(w);
    set_cursor_type(CURSOR_NORMAL);
    text_editor(w, bf, sizeof bf);
    set_cursor_type(CURSOR_HIDDEN);
    delete_window(w);
    function_key(0, 2, nullptr);
    function_key(1, 2, "  EXIT");
    // The records beyond the buffer are never edited: the buffer tells all.
    if (std::memcmp(bf, loaded_bf, sizeof bf) == 0) return;
    SaveResult saved = loaded_whole ? save_edits() : SAVE_FAILED;
    edits_kept = loaded_whole && saved != SAVED;
    switch (saved) {
    case SAVED: break;
    case SAVE_CHANGED:  // answered in the menu
    case SAVE_FAILED: report_failed_save("Parameter file not saved, the old file is kept"); break;
    case SAVE_PROTECTED: report_failed_save("Parameter file not saved, the file is write-protected"); break;
    case SAVE_FOREIGN:
        report_failed_save("Parameter file not saved, the link belongs to another user");
        break;
    case SAVE_DAMAGED: report_failed_save("Parameter file not saved completely, the edits are kept"); break;
    }
}

void recover_parameter_file() {
    switch (recover_file(para_file)) {
    case NOTHING_TO_RECOVER: break;
    case RECOVERED: report_failed_save("Parameter file restored: a save had been cut off"); break;
    case RECOVERY_FAILED:
        report_failed_save("Parameter file not restored, the copy of the old text is kept");
        break;
    }
}

}  // namespace tvl2
