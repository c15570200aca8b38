// GRAYEXP's copies of the module services: date, numbered error window and
// function-key boxes.
#include "grayexp.h"
#include "moderror.h"
#include "services.h"
#include "twindow.h"

namespace grayexp {

void date_time() { date_text(sys_date); }

void tvl_error(int error_number) { module_error(error_number, "grayexp.hlp", graphdriver == 7); }

// The boxes F1..F7; F5 and up stand four columns further right.
static WINDOW* fkey[7];

void function_key(int istate, int ikey, const char* cname) {
    if (ikey < 1 || ikey > 7) return;
    WINDOW*& box = fkey[ikey - 1];
    switch (istate) {
    case 0:
        if (box) delete_window(box);
        box = nullptr;
        break;
    case 1:
        if (box) delete_window(box);  // never two boxes for one key
        box = fkey_box((ikey - 1) * 11 + (ikey >= 5 ? 4 : 0), ikey, cname, graphdriver == 7);
        break;
    case 2:
        if (box) hide_window(box);
        break;
    case 3:
        if (box) display_window(box);
        break;
    default: break;
    }
}

}  // namespace grayexp
