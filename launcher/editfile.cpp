// One editing run of the parameter file: load it into the 600 x 70 buffer,
// edit it in its window, and save it back in place of the old file.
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

void report_failed_save(const char* why) {
    error_message(why);
    get_char();
    clear_message();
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
    bool loaded = true;
    if (!edits_kept) loaded = load_file(para_file);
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
    SaveResult saved = loaded ? save_file(para_file) : SAVE_FAILED;
    edits_kept = loaded && saved != SAVED;
    switch (saved) {
    case SAVED: break;
    case SAVE_FAILED: report_failed_save("Parameter file not saved, the old file is kept"); break;
    case SAVE_PROTECTED: report_failed_save("Parameter file not saved, the file is write-protected"); break;
    case SAVE_DAMAGED: report_failed_save("Parameter file not saved completely, the edits are kept"); break;
    }
}

}  // namespace tvl2
