// The print log: every print, exposure and colour correction of a negative,
// kept in an SQLite database beside the record files (which stay as they
// are). No screen code: the module core shows what goes wrong.
#pragma once
#include <string>
#include <vector>

struct sqlite3;

// The log's file name in the working directory.
constexpr const char* LOG_FILE = "torvela.db";
// The schema this build writes; each version up to it has one migration step.
constexpr int LOG_SCHEMA = 2;
// How long a writer waits for another instance's transaction.
constexpr int LOG_BUSY_MS = 5000;

enum LogKind { LOG_SAVE, LOG_EXPOSURE, LOG_STRIP, LOG_CAST };

// One row of the log. A negative is its data file and identifier once it has
// been read or saved, else its identifier within one run (session).
struct LogRow {
    long long id = 0;  // row number, in the order written (set when read back)
    std::string when;  // local time, ISO 8601 with its offset: 2026-12-25T21:04:05+01:00
    int kind = LOG_SAVE;
    std::string module;   // "grayexp"
    std::string file;     // host path of the data file, "" when none yet
    std::string session;  // the run that wrote it, while there is no file
    std::string ident;    // negative identifier
    long position = -1;   // record number in the file (from 0) of a save, else -1
    double time = 0;      // seconds at the lens opening
    std::string lens;     // "f 5.6", "" when none chosen
    double ns = 0, ps = 0, mag = 0;
    std::string paper, grade;  // black and white
    std::string pack;          // colour: "Y10 M20 C0"
    // A colour correction: the pack and time before, the cast and its amount.
    double before_time = 0;
    std::string before_pack;
    std::string cast;
    int amount = 0;
    int steps = 0;       // a test strip: its steps, time is their total
    std::string note;    // up to LOG_NOTE characters
    std::string record;  // a save: the record's bytes as written
};
constexpr int LOG_NOTE = 60;

// What a kind is called in the log views and the CSV.
const char* log_kind_name(int kind);

// An open log. why says what went wrong after a failure.
struct PrintLog {
    sqlite3* db = nullptr;
};

// Opens (creating when missing) and brings the schema up to LOG_SCHEMA, one
// step per version. False with a one-line reason when the file cannot be
// opened or written, is no database, or was made by a newer schema; the file
// is then left exactly as it was.
bool log_open(PrintLog& log, const char* path, std::string& why);
// Opens an existing log for reading only (no migration, nothing written):
// false when missing or unreadable.
bool log_open_read(PrintLog& log, const char* path, std::string& why);
void log_close(PrintLog& log);
// The schema version of an open log.
int log_version(PrintLog& log);
// Brings an open log from its version to `target` (<= LOG_SCHEMA) in one
// transaction; tests use it to write an older log.
bool log_migrate(PrintLog& log, int target, std::string& why);

// Appends a row, `when` filled in when empty. False with the reason.
bool log_add(PrintLog& log, LogRow& row, std::string& why);
// After a save: the run's rows of this identifier belong to the file's
// negative from now on.
bool log_adopt(PrintLog& log, const std::string& session, const std::string& file, const std::string& ident,
               std::string& why);

// The rows of one negative (file and identifier, or session and identifier),
// newest first.
std::vector<LogRow> log_negative(PrintLog& log, const std::string& file, const std::string& ident);
// Every row whose identifier starts with prefix (all for ""), oldest first.
std::vector<LogRow> log_rows(PrintLog& log, const std::string& prefix);

// The local time now as the log writes it.
std::string log_now();
