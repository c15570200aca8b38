// The print program timed in turn. A dodge holds its area back for part of
// the base exposure: the base is given less every dodge's seconds, then each
// dodge alone with its area covered, so the area gets the base less its
// dodge and the rest the whole base. Burns follow, each on its own.
#include "module/program_sequence.h"

#include <cstdio>

#include "darkroom/stops.h"
#include "module/module.h"
#include "module/program_paper.h"
#include "module/services.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace {

// Turns a program into a list of named exposures and has them given one by one through the
// Exposer's functions. program_exposures only calculates; run_program_sequence and run_split_strip
// open a window, then for each exposure call ready and, after Space, expose. Cancelling either
// ends the run but still reaches the closing steps. While the window is open mod.wnd_entry points
// to it, and the previous value is put back afterwards.
constexpr int SPACE = ' ';

void name_exposure(Exposure& e, const char* what, const char* grade) {
    if (grade && grade[0])
        (void)std::snprintf(e.name, sizeof e.name, "%s %s", what, grade);
    else
        (void)std::snprintf(e.name, sizeof e.name, "%s", what);
}

}  // namespace

int program_exposures(const PrintProgram& p, double form_time, int form_speed, int dry_down,
                      Exposure out[MAX_EXPOSURES]) {
    int n = 0;
    if (p.split) {
        name_exposure(out[n], "Soft", p.soft.name);
        out[n++].seconds = split_seconds(form_time, p.soft_twelfths);
        name_exposure(out[n], "Hard", p.hard.name);
        out[n++].seconds = split_seconds(form_time, p.hard_twelfths);
    } else {
        name_exposure(out[n], "Base", nullptr);
        out[n++].seconds = shown_time(form_time);
    }
    // At most two opening exposures and PROGRAM_STEPS steps are written, which is the size of out;
    // this clamp keeps it so.
    int steps = p.steps < 0 ? 0 : p.steps > PROGRAM_STEPS ? PROGRAM_STEPS : p.steps;
    // Dodges first, burns after: the dodges' seconds belong to the base.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < steps; ++k) {
            const ProgramStep& s = p.step[k];
            // Pass 0 keeps the dodges and pass 1 the rest, each in program order: burn, dodge,
            // burn gives the second step first, then the first and third.
            if ((pass == 0) != (s.kind == DODGE)) continue;
            double t = 0;
            if (!step_seconds(s, form_time, form_speed, &t)) return -1;
            char label[16], what[40];
            twelfths_label(s.kind == BURN ? s.twelfths : -s.twelfths, label);
            (void)std::snprintf(what, sizeof what, "%s%s%s %s", s.kind == BURN ? "Burn" : "Dodge",
                                s.name[0] ? " " : "", s.name, label);
            name_exposure(out[n], what, s.grade.name);
            out[n++].seconds = t;
            // With a 10 s base, a 2 s dodge leaves 8 s in out[0] and is listed as 2 s of its own.
            // In a split program out[0] is the soft exposure, so the dodges come off that one and
            // the hard one stays whole.
            if (s.kind == DODGE) out[0].seconds = shown_time(out[0].seconds - t);
        }
    // On -1 out may already be partly filled and must not be used.
    if (out[0].seconds < 0.01) return -1;
    // Dry-down comes last, so the dodges are subtracted from judged times and each exposure is
    // shortened once.
    for (int k = 0; k < n; ++k) out[k].seconds = dried_time(out[k].seconds, dry_down);
    return n;
}

namespace {

// Shows the exposure and waits for Space (true) or Esc or F2 (false).
bool ready(const Exposer& ex, WINDOW* wnd, const char* title, const char* status, double seconds) {
    ex.text(wnd, false, title);
    ex.show(wnd, seconds);
    ex.text(wnd, true, status);
    int key;
    do {
        set_help("timer   ", 1, 1);
        key = get_char();
    } while (key != SPACE && key != ESC && key != F2);
    return key == SPACE;
}

void wait_to_close(const Exposer& ex, WINDOW* wnd, const char* status) {
    ex.text(wnd, true, status);
    int key;
    do key = get_char();
    while (key != ESC && key != F2 && key != ENTER && key != SPACE);
}

}  // namespace

void run_split_strip(const Exposer& ex, bool hard) {
    const PrintProgram& p = mod.program;
    double t = mod.desc->record->time;
    // The strip and the soft time before it come from the record's time without dry-down.
    double centre = split_seconds(t, hard ? p.hard_twelfths : p.soft_twelfths);
    double totals[STRIP_STEPS], increments[STRIP_STEPS];
    strip_steps(centre, mod.increment, totals, increments);
    int* sha = nullptr;
    WINDOW* wnd = ex.open(hard ? " Hard Strip " : " Soft Strip ", &sha);
    if (!wnd) return;
    WINDOW* outer = mod.wnd_entry;
    mod.wnd_entry = wnd;
    char title[96], status[96];
    bool going = true;
    if (hard) {
        double soft = split_seconds(t, p.soft_twelfths);
        (void)std::snprintf(title, sizeof title, " Soft%s%s over the whole sheet", p.soft.name[0] ? " " : "",
                            p.soft.name);
        (void)std::snprintf(status, sizeof status, " Soft: %.2f s \xC4 Space when ready", soft);
        // If the soft exposure is cancelled or broken off, going is false and no strip step is
        // given.
        going = ready(ex, wnd, title, status, soft) && ex.expose(wnd, soft);
    }
    for (int n = 1; n <= STRIP_STEPS && going; ++n) {
        // The increments are taken from the last to the first, so the part uncovered first gets
        // them all and the part uncovered last only increments[0].
        double s = increments[STRIP_STEPS - n];
        (void)std::snprintf(title, sizeof title, " %s step %d of %d: %.2f seconds", hard ? "Hard" : "Soft", n,
                            STRIP_STEPS, s);
        (void)std::snprintf(status, sizeof status, " Step %d of %d: uncover, then Space", n, STRIP_STEPS);
        going = ready(ex, wnd, title, status, s) && ex.expose(wnd, s);
    }
    if (going) wait_to_close(ex, wnd, " The strip is exposed. Esc or F2 closes");
    ex.close(wnd, sha);
    mod.wnd_entry = outer;
}

bool run_program_sequence(const Exposer& ex) {
    const testprint& d = *mod.desc->record;
    Exposure e[MAX_EXPOSURES];
    // Read once, so the times and the percentage in the title agree.
    int dry = program_dry_down();
    int n = program_exposures(mod.program, d.time, program_speed(), dry, e);
    if (n < 0) {
        module_message("The program cannot be timed: the dodges take the whole base exposure");
        return false;
    }
    int* sha = nullptr;
    WINDOW* wnd = ex.open(" Program Timer ", &sha);
    if (!wnd) return false;
    WINDOW* outer = mod.wnd_entry;
    mod.wnd_entry = wnd;
    bool going = true;
    for (int k = 0; k < n && going; ++k) {
        char title[96], status[96];
        if (dry > 0)
            (void)std::snprintf(title, sizeof title, " Exposure %d of %d, dried %d %%", k + 1, n, dry);
        else
            (void)std::snprintf(title, sizeof title, " Exposure %d of %d", k + 1, n);
        (void)std::snprintf(status, sizeof status, " %s: %.2f s \xC4 Space when ready", e[k].name,
                            e[k].seconds);
        going = ready(ex, wnd, title, status, e[k].seconds) && ex.expose(wnd, e[k].seconds);
    }
    if (going) wait_to_close(ex, wnd, " The program is given. Esc or F2 closes");
    ex.close(wnd, sha);
    mod.wnd_entry = outer;
    // True also after Esc or a broken-off exposure; false is kept for a program that cannot be
    // timed or a window that does not open.
    return true;
}
