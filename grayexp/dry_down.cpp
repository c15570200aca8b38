// Dry-down records of the parameter file, found as the grade menu finds a
// paper's grades.
#include "dry_down.h"

#include <cstdio>
#include <cstring>

#include "darkroom/print_program.h"
#include "files/dosfile.h"
#include "state.h"

namespace grayexp {

constexpr int RECORD = 70;
constexpr char TAG[] = "*DRY-DOWN";

int dry_down_record(const char* rec) {
    std::size_t tag = sizeof TAG - 1;
    if (std::strncmp(rec, TAG, tag) != 0) return -1;
    // The record's blanks and a line end after the number are padding.
    char rest[RECORD + 1];
    (void)std::snprintf(rest, sizeof rest, "%s", rec + tag);
    std::size_t n = std::strlen(rest);
    while (n > 0 && (rest[n - 1] == ' ' || rest[n - 1] == '\n' || rest[n - 1] == '\r')) rest[--n] = '\0';
    if (rest[0] != ' ') return -1;
    return parse_dry_down(rest);
}

int paper_dry_down(const char* paper) {
    std::FILE* f = dos_fopen("TVL2.TXT", "r");
    if (!f) return -1;
    char rec[RECORD + 2];
    std::size_t len = std::strlen(paper);
    bool found = false;
    while (!found && dos_fgets(rec, RECORD + 1, f)) found = std::strncmp(rec, paper, len) == 0;
    int percent = -1;
    bool more = found && dos_fgets(rec, RECORD + 1, f);
    while (more && rec[0] == '+') more = dos_fgets(rec, RECORD + 1, f) != nullptr;
    while (more && rec[0] == '*' && percent < 0) {
        percent = dry_down_record(rec);
        more = dos_fgets(rec, RECORD + 1, f) != nullptr;
    }
    (void)std::fclose(f);  // read only: nothing to lose
    return percent;
}

int chosen_dry_down() { return data.speed != 0 && data.paper_name[0] ? paper_dry_down(data.paper_name) : -1; }

}  // namespace grayexp
