// The status line of a module's main screen.
#include "module/status.h"

#include "module/module.h"
#include "window/twindow.h"

constexpr int STATUS_ROW = 19, STATUS_WIDTH = 76;
static bool status_shown = false;  // written by module_status, cleared by module_status_clear

void module_status(const char* text) {
    if (!mod.wnd_main) return;
    module_status_clear();
    wcursor(mod.wnd_main, 1, STATUS_ROW);
    wprintf(mod.wnd_main, "%.*s", STATUS_WIDTH, text);
    status_shown = true;
}

void module_status_clear() {
    if (!status_shown || !mod.wnd_main) return;
    wcursor(mod.wnd_main, 1, STATUS_ROW);
    wprintf(mod.wnd_main, "%*s", STATUS_WIDTH, "");
    status_shown = false;
}
