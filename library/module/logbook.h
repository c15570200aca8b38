// The module's side of the print log: rows made from the working record, the
// log opened at the first row of a run, and a log that cannot be opened told
// once in a message window, after which the module goes on without one.
#pragma once
#include <string>

#include "log/printlog.h"
#include "module/csv.h"

// The CP437 to UTF-8 converter of the program (the log keeps UTF-8); without
// one, bytes above 127 are kept as "?".
void log_codec(Utf8Of utf8);
// A text of the records (CP437) as the log keeps it, and back for the screen.
std::string log_text(const char* cp437, std::size_t max);
std::string screen_text(const std::string& utf8);

// The log of the working directory, opened at the first call of the run;
// null when it cannot be (told once).
PrintLog* module_log();
// Exit: the log closed, so its WAL is folded back into the file.
void module_log_close();

// The host path of a data file named by its DOS name, as the log keeps it.
std::string log_host_path(const char* dos_name);

// After a successful read or save: the data file the working negative
// belongs to from now on. dos_name is the file's DOS name.
void log_file_used(const char* dos_name);
// F6: the record just saved under id in the current file.
void log_saved(const unsigned char* rec, int recsize);
// The end of an F8 exposure that ran to its end.
void log_exposure_ended();
// The end of a test strip timed to its last step.
void log_strip_ended(const double* increments, int steps);

// The pack and time before a colour correction, for log_cast.
struct LogBefore {
    double time;
    std::string pack;
};
LogBefore log_before();
// A colour correction: the cast and its amount, after the new pack and time
// were taken.
void log_cast(const LogBefore& before, const char* cast, int amount);

// The note of the working negative: kept with the next row written, printed
// on the report while it stands; emptied when another record is read.
extern char log_note[LOG_NOTE + 1];
// A note typed: kept with the next row written.
void log_note_taken();
// Another record read: its note is not the working one's.
void log_note_clear();
