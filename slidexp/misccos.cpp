// SLIDEXP's copies of the module services: date, numbered error window and
// function-key boxes.
#include "moderror.h"
#include "services.h"
#include "slidexp.h"
#include "twindow.h"

namespace slidexp {

void date_time() { date_text(sys_date); }

void tvl_error(int error_number) { module_error(error_number, "slidexp.hlp", graphdriver == 7); }

static WINDOW** fkey_handle(int key) {
    static WINDOW** const handles[6] = {&wnd_F1, &wnd_F2, &wnd_F3, &wnd_F4, &wnd_F5, &wnd_F6};
    return key >= 1 && key <= 6 ? handles[key - 1] : nullptr;
}

void function_key_on(int key, const char* name) {
    static const int columns[6] = {0, 11, 22, 33, 49, 60};
    WINDOW** box = fkey_handle(key);
    if (!box) return;
    if (*box) delete_window(*box);  // never two boxes for one key
    *box = fkey_box(columns[key - 1], key, name, graphdriver == 7);
}

void function_key_off(int key) {
    WINDOW** box = fkey_handle(key);
    if (!box) return;
    if (*box) delete_window(*box);
    *box = nullptr;
}

}  // namespace slidexp
