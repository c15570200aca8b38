// Entry dialogs and paper selection (being written).
#include "grayexp.h"

namespace grayexp {
void entry_id(WINDOW*) {}
void entry_time(WINDOW*) {}
void get_fstop(WINDOW*) {}
void entry_neg_size(WINDOW*) {}
void entry_proj_size(WINDOW*) {}
void entry_mag(WINDOW*) {}
void get_paper(WINDOW*) {}
}  // namespace grayexp
