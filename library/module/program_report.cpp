// The print program on the report, in the report's own row style.
#include "module/program_report.h"

#include <cstdio>

#include "darkroom/print_program.h"
#include "module/module.h"
#include "module/program_paper.h"
#include "module/report_rows.h"

// Prints the session's program from the record's time, with the soft, hard and step seconds before
// dry-down and the base not reduced by the dodges, so these figures can differ from the ones the
// timer gives.
void report_program() {
    const PrintProgram& p = mod.program;
    if (p.steps <= 0 && !p.split) return;
    double t = mod.desc->record->time;
    int dry = program_dry_down(), speed = program_speed();
    report_printf("\r\n\n Print Program: --------- base %.2f s\r\n", t);
    if (dry > 0) report_printf(" Dry-Down: -------------- %d %%, dried %.2f s\r\n", dry, dried_time(t, dry));
    char label[16];
    if (p.split) {
        twelfths_label(p.soft_twelfths, label);
        report_printf("   Soft  %-7s %7.2f s  %.15s\r\n", label, split_seconds(t, p.soft_twelfths),
                      p.soft.name);
        twelfths_label(p.hard_twelfths, label);
        report_printf("   Hard  %-7s %7.2f s  %.15s\r\n", label, split_seconds(t, p.hard_twelfths),
                      p.hard.name);
    }
    for (int k = 0; k < p.steps && k < PROGRAM_STEPS; ++k) {
        const ProgramStep& s = p.step[k];
        double secs = 0;
        // The dash stands in the last of seven columns, as wide as %7.2f, for a step whose time
        // cannot be worked out.
        char shown[16] = "      -";
        if (step_seconds(s, t, speed, &secs)) (void)std::snprintf(shown, sizeof shown, "%7.2f", secs);
        // Sizes are stored without a sign, so a dodge of 4 twelfths is labelled from -4.
        twelfths_label(s.kind == BURN ? s.twelfths : -s.twelfths, label);
        report_printf(" %d %-5s %-7s %s s  %.8s%s%.15s\r\n", k + 1, s.kind == BURN ? "Burn" : "Dodge", label,
                      shown, s.name, s.grade.name[0] ? " " : "", s.grade.name);
    }
}
