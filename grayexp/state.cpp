// GRAYEXP's own state, with its start values.
#include "state.h"

namespace grayexp {

bwdata data = {};
int speed_new = 0;
int paper_number = 0, contrast_number = 0;
int batch = 0, last_batch = 0;
char paper_name[50][71] = {};
int num_of_papers = 0;
char contrast_name[10][40] = {};
int paper_speed[10] = {};
std::FILE* parfile = nullptr;
char buffer[80] = "";

void clear_state() {
    // The fresh record also sets speed to 0, meaning no paper chosen.
    data = bwdata{};
    // A NUL in the first byte empties a name; num_of_papers and paper_speed keep their values.
    for (auto& name : paper_name) name[0] = '\0';
    for (auto& name : contrast_name) name[0] = '\0';
}

}  // namespace grayexp
