// SLIDEXP's own state, with its start values.
#include "state.h"

namespace slidexp {

csdata data = {};
FILTER old_filter = {}, new_filter = {};
char yel[3] = "", cya[3] = "", mag[3] = "", red[3] = "", gre[3] = "", blu[3] = "";
const char msk_filter[3] = "__";
WINDOW* wnd_filter = nullptr;

void clear_state() {
    data = csdata{};
    new_filter = old_filter = FILTER{};
}

}  // namespace slidexp
