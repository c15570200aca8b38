// The printed report rows every printing module shares.
#include "module/report_rows.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port/keys.h"
#include "window/services.h"

// Every key but F2 leads to another test of the printer, so show_error must have taken its key
// before last_error_key is read.
bool wait_for_printer(void (*show_error)(int, const char*)) {
    while (!printer_status()) {
        PrintOutcome why = printer_done();
        // Without a failed outcome there is no reason to pass on, so show_error gets null instead
        // of the text.
        show_error(2, why.failed ? why.text : nullptr);
        if (last_error_key() == F2) return false;
    }
    return true;
}

void report_printf(const char* fmt, ...) {
    // Large enough for the longest row with the largest double "%6.2f" gives.
    char out[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(out, sizeof out, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length the whole row would need, not what it stored: a row of 600
    // characters returns 600, and 511 are sent, without the NUL.
    if (n >= static_cast<int>(sizeof out)) n = static_cast<int>(sizeof out) - 1;
    printer_write(out, n);
}

// Text fields are printed up to their NUL or their field's size, whichever
// comes first, so a record without its NUL cannot run past the field.
void report_head(const char* module_title, const char* date, const char* neg_iden, double time,
                 const char* opening, double ns, double ps, double mag, const char* size_unit) {
    report_printf("\r\n\n");
    report_printf("%31sTORVELA\r\n", "");
    report_printf("%25s%s\r\n", "", module_title);
    report_printf("\r\n\n\n");
    report_printf(" Date: ------------------ %.12s\r\n\n", date);
    report_printf(" Negative I.D.: --------- %.30s\r\n\n", neg_iden);
    report_printf(" Exposure Time: --------- %6.2f\r\n\n", time);
    report_printf(" Lens Opening:  --------- %s\r\n\n", opening);
    report_printf(" Negative Size: --------- %6.2f%s\r\n\n", ns, size_unit);
    report_printf(" Projection Size: ------- %6.2f%s\r\n\n", ps, size_unit);
    report_printf(" Magnification Factor: -- %6.2f\r\n\n", mag);
}

void report_file_line(const char* path_name, const char* file_name, const char* ext) {
    report_printf(" File Name: ------------- %.51s%.9s%s\r\n\n\n\n", path_name, file_name, ext);
}

void report_times(const char* const stop[8], const float table_time[8]) {
    report_printf("    \xDA Exposure Times \xBF\r\n");
    for (int i = 0; i < 8; ++i) {
        char name[8];
        (void)std::snprintf(name, sizeof name, "%s", stop[i]);  // the stop names fit in 7 characters
        // Blanks the leading "f" in the copy, leaving the caller's table as it was: "f 5.6" prints
        // as "5.6", right-aligned in six columns.
        name[0] = ' ';
        // A zero time leaves its column blank instead of printing 0.00.
        if (table_time[i] == 0)
            report_printf("    \xB3%6s -        \xB3\r\n", name);
        else
            report_printf("    \xB3%6s - %6.2f \xB3\r\n", name, static_cast<double>(table_time[i]));
    }
    report_printf("    \xC0");
    // Sixteen matches the rows' inside width: 6 for the name, 3 for " - ", 6 for the time and 1
    // blank.
    for (int k = 0; k < 16; ++k) report_printf("\xC4");
    report_printf("\xD9");
}

void report_end() { report_printf("%c\n", 12); }

bool long_paper(const char* paper_name) {
    // Stays 71 when no pair is found, so even a short or empty text without one counts as long.
    int p = 71;
    // The NUL test on k keeps the look at k + 1 within the text, at worst on its NUL.
    for (int k = 0; k + 1 < 71 && paper_name[k]; ++k) {
        if (paper_name[k] == ' ' && paper_name[k + 1] == ' ') {
            p = k;
            break;
        }
    }
    // A pair starting at index 50 gives false, at 51 true.
    return p > 50;
}
