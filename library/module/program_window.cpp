// The print program window, in the look of the test-strip window.
#include "module/program_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "darkroom/print_program.h"
#include "darkroom/stops.h"
#include "module/module.h"
#include "module/popup.h"
#include "module/program_paper.h"
#include "module/program_sequence.h"
#include "module/services.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace {

// Edits mod.program directly in a window, so a change already made stays when Esc closes it.
// open_window draws the rows while the window is still hidden, then run_window loops: it brings
// the mark into range, highlights it, reads a key, lets move_mark or edit_key act and paints
// everything again. The mark is a number shared by drawing and editing, with the split exposures
// below zero and the steps from 0. Sizes are twelfths of a stop, and mod.increment sets how many
// one key press moves.
constexpr int PROG_X = 6, PROG_Y = 3, PROG_H = 18, PROG_W = 68;
constexpr int INSIDE_W = PROG_W - 2;
// Nine steps fill rows 5 to 13, just above NOTE_ROW, so another step would need the rows below
// moved.
constexpr int SOFT_ROW = 3, HARD_ROW = 4, FIRST_STEP_ROW = 5, NOTE_ROW = 14, KEYS_ROW = 15;
// 27 is the width of row_text's format before the name: 17 up to the end of the stops, 8 for the
// seconds, 2 blanks. It must follow any change of that format.
constexpr int NAME_COL = 27, DRIED_W = 8;       // the name column, moved on by the dried column
// The values run in screen order, which valid_mark's comparisons and the mark - 1 and mark + 1 of
// move_mark need.
constexpr int SOFT = -2, HARD = -1, NONE = -3;  // marks besides the steps 0..8

PrintProgram& prog() { return mod.program; }
double base_time() { return mod.desc->record->time; }

// Padded and cut to the inside width, so new text wipes out the old and cannot run past the frame.
void line(WINDOW* wnd, int row, const char* text) {
    wcursor(wnd, 0, row);
    wprintf(wnd, "%-*.*s", INSIDE_W, INSIDE_W, text);
}

// "  12.50" or blanks when there is nothing to give.
void seconds_text(char out[16], double t, bool known) {
    if (known)
        (void)std::snprintf(out, 16, "%8.2f", t);
    else
        (void)std::snprintf(out, 16, "%8s", "-");
}

void row_text(char* out, std::size_t size, const char* number, const char* kind, int signed_twelfths,
              double t, bool known, int dry, const char* name, const char* grade) {
    char label[16] = "", secs[16], dried[16] = "";
    if (signed_twelfths != 0 || std::strcmp(kind, "Base") != 0) twelfths_label(signed_twelfths, label);
    seconds_text(secs, t, known);
    // dried stays empty without a dry-down, so the name moves left by DRIED_W, as the heading and
    // enter_name expect.
    if (dry > 0) seconds_text(dried, dried_time(t, dry), known);
    (void)std::snprintf(out, size, " %-2s %-5s %-7s%s%s  %-8s %.15s", number, kind, label, secs, dried, name,
                        grade);
}

void paint(WINDOW* wnd) {
    const PrintProgram& p = prog();
    int dry = program_dry_down(), speed = program_speed();
    double t = base_time();
    char text[160];
    clear_window(wnd);
    if (dry > 0)
        (void)std::snprintf(text, sizeof text, " Base %.2f s, dried %.2f s (%d %%)", t, dried_time(t, dry),
                            dry);
    else
        (void)std::snprintf(text, sizeof text, " Base %.2f s", t);
    if (mod.fs_entered) {
        std::size_t n = std::strlen(text);
        (void)std::snprintf(text + n, sizeof text - n, " at %s", stop[mod.desc->record->fs & 7]);
    }
    line(wnd, 0, text);
    (void)std::snprintf(text, sizeof text, " Steps of %s stop", stop_increments[mod.increment].name);
    line(wnd, 1, text);
    line(wnd, 2, dry > 0 ? "  #  Step  Stops   Seconds   Dried  Name" : "  #  Step  Stops   Seconds  Name");
    if (p.split) {
        row_text(text, sizeof text, "", "Soft", p.soft_twelfths, split_seconds(t, p.soft_twelfths), true, dry,
                 "", p.soft.name);
        line(wnd, SOFT_ROW, text);
        row_text(text, sizeof text, "", "Hard", p.hard_twelfths, split_seconds(t, p.hard_twelfths), true, dry,
                 "", p.hard.name);
        line(wnd, HARD_ROW, text);
    } else {
        row_text(text, sizeof text, "", "Base", 0, t, true, dry, "", "");
        line(wnd, SOFT_ROW, text);
    }
    for (int k = 0; k < p.steps; ++k) {
        const ProgramStep& s = p.step[k];
        double secs = 0;
        bool known = step_seconds(s, t, speed, &secs);
        char number[12];
        (void)std::snprintf(number, sizeof number, "%d", k + 1);
        row_text(text, sizeof text, number, s.kind == BURN ? "Burn" : "Dodge",
                 s.kind == BURN ? s.twelfths : -s.twelfths, secs, known, dry, s.name, s.grade.name);
        line(wnd, FIRST_STEP_ROW + k, text);
    }
    if (p.split) line(wnd, NOTE_ROW, " T on Soft or Hard: its test strip; + and - take a step of it");
    line(wnd, KEYS_ROW, " Ins add  +/- stops  N name  G grade  Del remove  S split  F8 time");
}

// Mark 3 is row 8. NONE would give row 2, the heading, so callers rule it out first.
int row_of(int mark) { return mark == SOFT ? SOFT_ROW : mark == HARD ? HARD_ROW : FIRST_STEP_ROW + mark; }

void show_mark(WINDOW* wnd, int mark, int attr) {
    if (mark == NONE) return;
    wnd->_sp = row_of(mark) + 1;  // frame row
    acline(wnd, attr);
}

// The marks that can be chosen, in screen order.
int first_mark() { return prog().split ? SOFT : prog().steps > 0 ? 0 : NONE; }
int last_mark() { return prog().steps > 0 ? prog().steps - 1 : prog().split ? HARD : NONE; }
int valid_mark(int mark) {
    // After the last of three steps is removed, mark 2 is beyond last_mark and becomes 1. With no
    // steps left it goes to Soft in a split program, else to NONE.
    if (mark == NONE || mark < first_mark() || mark > last_mark())
        return prog().steps > 0 ? last_mark() : first_mark();
    return mark;
}

// A signed size moved by delta: a step that would reach or cross 0 turns
// into the other kind at one increment.
int moved(int v, int delta, int limit_low) {
    int w = v + delta;
    // With limit_low set, a burn of 4 moved by -6 would be -2 and becomes -6, a dodge of a full
    // increment; 4 moved by -4 becomes -4, not 0. The split sizes pass 0 here and may reach or
    // cross zero freely.
    if (limit_low > 0 && (w == 0 || (v > 0) != (w > 0))) w = delta > 0 ? std::abs(delta) : -std::abs(delta);
    if (w > MAX_STEP_TWELFTHS) w = MAX_STEP_TWELFTHS;
    if (w < -MAX_STEP_TWELFTHS) w = -MAX_STEP_TWELFTHS;
    return w;
}

void change(int mark, int direction) {
    PrintProgram& p = prog();
    int delta = direction * increment_twelfths(mod.increment);
    if (mark == SOFT) p.soft_twelfths = moved(p.soft_twelfths, delta, 0);
    if (mark == HARD) p.hard_twelfths = moved(p.hard_twelfths, delta, 0);
    // Soft, Hard and NONE end here, since below they would index p.step with a negative number.
    if (mark < 0) return;
    ProgramStep& s = p.step[mark];
    int v = moved(s.kind == BURN ? s.twelfths : -s.twelfths, delta, 1);
    s.kind = v > 0 ? BURN : DODGE;
    s.twelfths = std::abs(v);
}

// G: the marked row's grade, the next of the paper's grades after the one it
// has; after the last, none (the form's own).
void next_grade(int mark) {
    if (mark == NONE) return;
    ProgramGrade grades[16];
    int n = program_grades(grades, 16);
    if (n <= 0) {
        module_message("Choose a paper with its grades first");
        return;
    }
    PrintProgram& p = prog();
    ProgramGrade& g = mark == SOFT ? p.soft : mark == HARD ? p.hard : p.step[mark].grade;
    // -1 covers both no grade and one this paper does not list, and at + 1 then picks the first
    // grade. With three grades, index 2 leads to an empty ProgramGrade.
    int at = -1;
    for (int k = 0; k < n && at < 0; ++k)
        if (g.name[0] && std::strcmp(grades[k].name, g.name) == 0) at = k;
    g = at + 1 < n ? grades[at + 1] : ProgramGrade{};
}

// The step's name typed on its row: letters, digits and blanks, Backspace,
// Enter takes it, Esc keeps the old one.
void enter_name(WINDOW* wnd, int mark) {
    if (mark < 0) return;
    char* name = prog().step[mark].name;
    // Typing goes into a copy, so Esc or F2 leaves the stored name as it was.
    char typed[STEP_NAME];
    (void)std::snprintf(typed, sizeof typed, "%s", name);
    line(wnd, NOTE_ROW, " Name: type it, Enter takes it, Esc keeps the old one");
    for (;;) {
        wcursor(wnd, NAME_COL + (program_dry_down() > 0 ? DRIED_W : 0), row_of(mark));
        wprintf(wnd, "%-8s", typed);
        set_help("program ", 1, 1);
        int key = get_char();
        std::size_t n = std::strlen(typed);
        if (key == ESC || key == F2) break;
        if (key == ENTER) {
            (void)std::snprintf(name, STEP_NAME, "%s", typed);
            break;
        }
        if (key == BS && n > 0) typed[n - 1] = '\0';
        // Takes any printable ASCII character, and leaves the last byte of typed for the
        // terminator.
        if (key >= 0x20 && key < 0x7F && n + 1 < sizeof typed) {
            typed[n] = static_cast<char>(key);
            typed[n + 1] = '\0';
        }
    }
    line(wnd, NOTE_ROW, "");
}

// Up and Down through the marks in screen order, round at the ends.
int move_mark(int mark, int key) {
    if (mark == NONE) return mark;
    // In a split program with two steps, Down goes Soft, Hard, 0, 1 and back to Soft. Mark 0 leads
    // up to Hard only in a split program, as otherwise it is the first mark and wraps.
    if (key == UP) return mark == first_mark() ? last_mark() : mark == 0 ? HARD : mark - 1;
    return mark == last_mark() ? first_mark() : mark == HARD ? 0 : mark + 1;
}

// The keys that change the program; the mark afterwards.
int edit_key(WINDOW* wnd, int mark, int key, const Exposer& ex) {
    PrintProgram& p = prog();
    switch (key) {
    case INS:
        if (add_step(p, BURN, increment_twelfths(mod.increment), "")) return p.steps - 1;
        module_message("A program holds nine steps");
        break;
    case '+':
    case '-':
        if (mark != NONE) change(mark, key == '+' ? 1 : -1);
        break;
    case DEL:
        if (mark >= 0) remove_step(p, mark);
        break;
    case 'n':
    case 'N': enter_name(wnd, mark); break;
    case 'g':
    case 'G': next_grade(mark); break;
    case 't':
    case 'T':
        if (mark == SOFT || mark == HARD) run_split_strip(ex, mark == HARD);
        break;
    case 's':
    case 'S':
        // The soft and hard sizes stay when the split is switched off, so switching it on again
        // brings them back unless both are 0.
        p.split = !p.split;
        // Two halves of the base to begin with: the print's total stays.
        if (p.split && p.soft_twelfths == 0 && p.hard_twelfths == 0)
            p.soft_twelfths = p.hard_twelfths = -TWELFTHS;
        // Without a split the mark becomes NONE, which valid_mark turns into the last step if
        // there is one.
        return p.split ? SOFT : NONE;
    default: break;
    }
    return mark;
}

void run_window(WINDOW* wnd, int mark, const Exposer& ex) {
    for (;;) {
        mark = valid_mark(mark);
        show_mark(wnd, mark, wnd->wcolor[ACCENT]);
        set_help("program ", 1, 1);
        int key = get_char();
        show_mark(wnd, mark, wnd->wcolor[NORMAL]);
        if (key == ESC || key == F2) return;
        if (key == UP || key == DOWN) mark = move_mark(mark, key);
        if ((key == LEFT && mod.increment > 0) || (key == RIGHT && mod.increment < STOP_INCREMENTS - 1))
            mod.increment += key == LEFT ? -1 : 1;
        if (key == F8) (void)run_program_sequence(ex);
        mark = edit_key(wnd, mark, key, ex);
        paint(wnd);
    }
}

void open_window(int mark, const Exposer& ex) {
    if (base_time() == 0) {
        module_message("Enter the exposure time first");
        return;
    }
    WINDOW* wnd = make_dialog(PROG_X, PROG_Y, PROG_H, PROG_W, " Print Program ", module_mono());
    if (!wnd) return;
    WINDOW* outer = mod.wnd_entry;
    mod.wnd_entry = wnd;
    paint(wnd);
    int* sha = show_dialog(wnd);
    run_window(wnd, mark, ex);
    close_dialog(wnd, sha);
    mod.wnd_entry = outer;
}

}  // namespace

void program_window(const Exposer& ex) { open_window(NONE, ex); }

void program_from_strip(int signed_twelfths, const Exposer& ex) {
    if (signed_twelfths == 0) return;  // the centre is the base itself
    PrintProgram& p = prog();
    // +4 becomes a burn of 4 and -4 a dodge of 4. The step is in the program before the window
    // opens, so closing with Esc does not take it out.
    if (!add_step(p, signed_twelfths > 0 ? BURN : DODGE, std::abs(signed_twelfths), "")) {
        module_message("A program holds nine steps");
        return;
    }
    open_window(p.steps - 1, ex);
}
