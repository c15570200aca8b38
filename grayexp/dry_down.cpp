// Dry-down records of the parameter file, found as the grade menu finds a
// paper's grades.
#include "dry_down.h"

#include <cstdio>
#include <cstring>

#include "darkroom/print_program.h"
#include "files/dosfile.h"
#include "paper.h"
#include "state.h"

namespace grayexp {

constexpr int RECORD = 70, MAX_GRADES = 10;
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

int chosen_grades(ProgramGrade* out, int max) {
    if (data.speed == 0 || !data.paper_name[0]) return 0;
    std::FILE* f = dos_fopen("TVL2.TXT", "r");
    if (!f) return 0;
    char rec[RECORD + 2];
    std::size_t len = std::strlen(data.paper_name);
    bool found = false;
    while (!found && dos_fgets(rec, RECORD + 1, f)) found = std::strncmp(rec, data.paper_name, len) == 0;
    int n = 0;
    while (found && n < max && n < MAX_GRADES && dos_fgets(rec, RECORD + 1, f) && rec[0] == '+') {
        char name[40];
        int speed = 0;
        parse_grade(rec, name, &speed);
        ProgramGrade& g = out[n++];
        (void)std::snprintf(g.name, sizeof g.name, "%.*s", static_cast<int>(sizeof g.name - 1), name);
        g.speed = static_cast<short>(speed);
    }
    (void)std::fclose(f);  // read only: nothing to lose
    return n;
}

int chosen_dry_down() { return data.speed != 0 && data.paper_name[0] ? paper_dry_down(data.paper_name) : -1; }

}  // namespace grayexp
