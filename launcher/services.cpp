// The launcher's copies of the module services: its numbered error window,
// which waits for F2 and keeps the launcher's own help file, and its row of
// function-key boxes.
#include "window/services.h"

#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace tvl2 {

void error(int ierror_num) {
    static const char* const message[4] = {
        "No Black and White Printing Module. [F2] to return to DOS",
        "No Color Negative Printing Module. [F2] to return to DOS.",
        "No Color Slide Printing Module. [F2] to return to DOS.",
        "Can not open Paramreter File. [F2] to return to DOS.",
    };
    static const char* const topic[4] = {"err1    ", "err2    ", "err3    ", "err4    "};
    if (ierror_num < 1 || ierror_num > 4) return;
    // "tvl2.hlp" holds the error topics: select one, switch no files.
    set_help(topic[ierror_num - 1], 1, 1);
    error_window(message[ierror_num - 1], topic[ierror_num - 1], 18, false, F2, nullptr, nullptr,
                 graphdriver == 7);
}

// Boxes for F1..F7 at columns (k - 1) * 11; only create (1) and delete (0).
void function_key(int istate, int ikey, const char* cname) {
    static WINDOW* box[7];
    if (ikey < 1 || ikey > 7) return;
    WINDOW*& w = box[ikey - 1];
    if (istate == 0) {
        if (w) delete_window(w);
        w = nullptr;
    } else if (istate == 1) {
        // Creating a box that exists replaces it rather than losing the old window.
        if (w) delete_window(w);
        w = fkey_box((ikey - 1) * 11, ikey, cname ? cname : "", graphdriver == 7);
    }
}

}  // namespace tvl2
