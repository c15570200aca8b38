// The paper and contrast grade selection: both lists come from the paper
// section of the parameter file, read anew at every call; a change of paper
// speed moves the time along the speed scale.
#include "paper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "darkroom/exposure.h"
#include "files/dosfile.h"
#include "module/form.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/services.h"
#include "state.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace grayexp {

constexpr int MAX_PAPERS = 50, MAX_GRADES = 10, RECORD = 70;
constexpr int ROW_PAPER = ROW_LAST, ROW_GRADE = ROW_LAST + 2;

// The next 70-character record of the parameter file into buffer.
static bool next_record() { return dos_fgets(buffer, RECORD + 1, parfile) != nullptr; }

static long clip(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

void parse_grade(const char* rec, char name[40], int* speed) {
    const char* p = rec[0] ? rec + 1 : rec;
    const char* comma = std::strchr(p, ',');
    std::size_t len = comma ? static_cast<std::size_t>(comma - p) : std::strcspn(p, "\n");
    if (len > 39) len = 39;
    std::memcpy(name, p, len);
    name[len] = '\0';
    *speed = 0;
    if (!comma) return;
    // The character after the comma is a blank by the format, and is skipped
    // whatever it is.
    const char* q = comma + 1;
    if (*q) q++;
    *speed = static_cast<int>(clip(std::strtol(q, nullptr, 10), -32768, 32767));
}

void paper_shown(const char* rec, char out[71]) {
    int n = 0;
    while (n < RECORD && rec[n] && rec[n] != '\n' && !(n > 0 && rec[n] == '(')) {
        out[n] = rec[n];
        n++;
    }
    out[n] = '\0';
}

static void rewrite_paper(const char* rec) {
    char shown[71];
    paper_shown(rec, shown);
    rewrite_text(mod.wnd_main, ROW_PAPER, RECORD, shown);
}

// A record's text as one menu line: up to its line feed, if it has one.
static int line_length(const char* rec) { return static_cast<int>(std::strcspn(rec, "\n")); }

// Fills paper_name and num_of_papers from the paper section; 0, or the file
// error number when there is no file or no section.
static int read_papers() {
    parfile = dos_fopen_regular("TVL2.TXT");
    if (!parfile) return 1;
    bool found = false;
    while (!found && next_record()) found = std::strncmp(buffer, "<BW PAPER>", 10) == 0;
    if (!found) {
        (void)std::fclose(parfile);  // read only: nothing to lose
        parfile = nullptr;
        return 2;
    }
    // A count that is no number counts as 0; the list holds 50 papers.
    long count = 0;
    if (next_record()) count = clip(std::strtol(buffer, nullptr, 10), 0, MAX_PAPERS);
    num_of_papers = 0;
    while (num_of_papers < count && next_record()) {
        if (buffer[0] == '+' || buffer[0] == '*') continue;
        // A record is at most 70 characters: it fits a paper entry whole.
        std::size_t len = std::strlen(buffer);
        if (len > RECORD) len = RECORD;
        std::memcpy(paper_name[num_of_papers], buffer, len);
        paper_name[num_of_papers][len] = '\0';
        num_of_papers++;
    }
    (void)std::fclose(parfile);  // read only: nothing to lose
    parfile = nullptr;
    return 0;
}

// The grades of paper into contrast_name and paper_speed; their number, or
// -1 when the file cannot be opened.
static int read_grades(const char* paper) {
    parfile = dos_fopen_regular("TVL2.TXT");
    if (!parfile) return -1;
    std::size_t len = std::strlen(paper);
    bool found = false;
    while (!found && next_record()) found = std::strncmp(buffer, paper, len) == 0;
    set_help("contra  ", 1, 1);
    int n = 0;
    while (found && n < MAX_GRADES && next_record() && buffer[0] == '+') {
        parse_grade(buffer, contrast_name[n], &paper_speed[n]);
        n++;
    }
    (void)std::fclose(parfile);  // read only: nothing to lose
    parfile = nullptr;
    return n;
}

// Runs the paged paper menu; the chosen paper's index, or -1 for NO SELECTION.
static int choose_paper() {
    WINDOW* wnd = make_dialog(5, 4, 14, 70, " Paper Selection Menu ", module_mono());
    if (!wnd) return -1;
    int* sha = show_dialog(wnd);
    last_batch = num_of_papers / 10;
    if (batch > last_batch || batch < 0) batch = last_batch;  // the file may have shrunk
    set_help("paper   ", 1, 1);
    int chosen = -1;
    for (;;) {
        clear_window(wnd);
        wcursor(wnd, 0, 0);
        wprintf(wnd, batch == 0 ? " NO SELECTION\n" : " MORE SELECTIONS\n");
        int first = batch * 10;
        int end = first + 10 < num_of_papers ? first + 10 : num_of_papers;
        for (int k = first; k < end; k++) {
            wprintf(wnd, " %.*s", line_length(paper_name[k]), paper_name[k]);
            if (k != num_of_papers - 1) wprintf(wnd, "\n");
        }
        bool more = end < num_of_papers;
        if (more) wprintf(wnd, " MORE SELECTIONS");
        // Only lines that hold something can be chosen: an empty list leaves
        // an empty line after NO SELECTION.
        int line;
        for (;;) {
            line = get_selection(wnd, 1, nullptr);
            mod.c = line;
            if (line == 1 || (line == 12 && more)) break;
            if (line >= 2 && line <= 11 && first + line - 2 < end) break;
        }
        if (line == 1 && batch == 0) break;
        if (line == 1) {
            batch--;
        } else if (line == 12) {
            batch++;
        } else {
            chosen = first + line - 2;
            break;
        }
    }
    close_dialog(wnd, sha);
    return chosen;
}

// Runs the grade menu over n grades; the chosen grade's index.
static int choose_grade(int n) {
    WINDOW* wnd = make_dialog(20, 4, n + 2, 40, " Contrast Selection Menu ", module_mono());
    if (!wnd) return 0;
    for (int k = 0; k < n; k++) wprintf(wnd, k + 1 < n ? " %s\n" : " %s", contrast_name[k]);
    int* sha = show_dialog(wnd);
    int line;
    do line = get_selection(wnd, 1, nullptr);
    while (line < 1 || line > n);
    mod.c = line;
    close_dialog(wnd, sha);
    return line - 1;
}

static void show_grade(const char* name) {
    wcursor(mod.wnd_main, VALUE_COL, ROW_GRADE);
    wprintf(mod.wnd_main, "%s                                        ", name);
}

void bw_paper_speed() {
    if (move_time_by_speed(&data.time, data.speed, speed_new) != 0) {
        tvl_error(9);
        return;
    }
    rewrite_number(mod.wnd_main, ROW_TIME, data.time);
}

static bool speed_on_scale(int speed) {
    float pos;
    return locate_down(bwspeed, BWSPEED_N, speed, &pos);
}

// The menus of the paper selection: true and the chosen paper and grade, or
// false when nothing is to change (no file, no choice, a paper without grades).
static bool choose(int* paper, int* grade) {
    int err = read_papers();
    if (err) {
        con_puts(err == 1 ? "File Error 1" : "File Error 2");
        return false;
    }
    *paper = choose_paper();
    if (*paper < 0) return false;
    paper_number = *paper;
    rewrite_paper(paper_name[*paper]);
    int n = read_grades(paper_name[*paper]);
    if (n < 0) con_puts("File Error 1");
    // Without grades there is nothing to choose: the paper stays as it was.
    if (n == 0) rewrite_paper(data.paper_name);
    if (n <= 0) return false;
    *grade = choose_grade(n);
    return true;
}

// The chosen grade becomes the record's unless its speed is off the scale or
// the time cannot follow it (error 9): then the record keeps its paper, grade
// and speed, as its time belongs to them. An off-scale speed is refused even
// without a time, or no later choice could move a time away from it.
static void take_grade(int paper, int grade) {
    contrast_number = grade;
    speed_new = paper_speed[grade];
    show_grade(contrast_name[grade]);
    bool moves = data.speed != 0 && data.time != 0;
    double probe = data.time;
    bool refused =
        !speed_on_scale(speed_new) || (moves && move_time_by_speed(&probe, data.speed, speed_new) != 0);
    if (refused) {
        tvl_error(9);
        rewrite_paper(data.paper_name);
        show_grade(data.contrast_name);
        return;
    }
    if (moves) {
        bw_paper_speed();
        module_times();
    }
    data.speed = static_cast<short>(speed_new);
    (void)std::snprintf(data.paper_name, sizeof data.paper_name, "%s", paper_name[paper]);
    (void)std::snprintf(data.contrast_name, sizeof data.contrast_name, "%.*s",
                        static_cast<int>(sizeof data.contrast_name - 1), contrast_name[grade]);
}

void get_paper() {
    dialog_keys(2, true);
    int paper = 0, grade = 0;
    if (choose(&paper, &grade)) take_grade(paper, grade);
    dialog_keys(3, true);
}

}  // namespace grayexp
