// Record files, printed report and blank screen (being written).
#include "grayexp.h"

namespace grayexp {
void print_values() {}
void blank_screen(WINDOW*) {}
void read_file(WINDOW*) {}
void save_file() {}
}  // namespace grayexp
