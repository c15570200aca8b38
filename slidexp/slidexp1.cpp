// Entry dialogs and filter pack entry (being written).
#include "slidexp.h"

namespace slidexp {
void entry_id() {}
void entry_time() {}
void get_fstop() {}
void entry_negsize() {}
void entry_projsize() {}
void entry_mag() {}
void entry_filter() {}
}  // namespace slidexp
