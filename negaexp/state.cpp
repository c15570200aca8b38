// NEGAEXP's own state, with its start values.
#include "state.h"

namespace negaexp {

cndata data = {};
FILTER old_filter = {}, new_filter = {};
char yel[4] = "", mag[4] = "", cya[4] = "";
const char msk_filter[4] = "___";
WINDOW* wnd_filter = nullptr;

void clear_state() {
    data = cndata{};
    new_filter = old_filter = FILTER{};
}

}  // namespace negaexp
