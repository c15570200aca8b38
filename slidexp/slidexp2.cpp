// Record files, printed report and blank screen (being written).
#include "slidexp.h"

namespace slidexp {
void print_values() {}
void blank_screen() {}
void retrieve_record() {}
void save_record() {}
}  // namespace slidexp
