// The printed report of the printing modules: the rows every module sends, as
// untranslated bytes to the printer, every text bounded by its field's size.
#pragma once

// Tests the printer and shows error show_error(2, reason) until it is
// ready: true then. False when the user closed the error window with F2:
// the report is given up. The reason is the system's, when it gave one.
bool wait_for_printer(void (*show_error)(int, const char*));
// printf-style to the printer, formatted into a bounded buffer.
void report_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The title lines and the values every module's report shares, up to the
// magnification line; size_unit follows the sizes ("" for inches, as always).
void report_head(const char* module_title, const char* date, const char* neg_iden, double time,
                 const char* opening, double ns, double ps, double mag, const char* size_unit);
// " File Name: ------------- <path><file><ext>" and its blank lines.
void report_file_line(const char* path_name, const char* file_name, const char* ext);
// The exposure-times box, its bottom line without a line end.
void report_times(const char* const stop[8], const float table_time[8]);
// The form feed that ends the page.
void report_end();
// True when the paper text's first pair of blanks stands beyond position 50
// (or it has none): the text then starts on a line of its own.
bool long_paper(const char* paper_name);
