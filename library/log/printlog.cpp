// The print log in SQLite: WAL so that a reader never blocks a writer and a
// killed program leaves every committed row, a busy timeout so that two
// instances writing at once both get their turn, and the schema's version in
// PRAGMA user_version with one migration step per version.
#include "log/printlog.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

// One step per schema version, from an empty file: step k makes version k+1
// out of version k. A step is never changed once released; a new version
// gets a new step.
const char* const migrations[LOG_SCHEMA] = {
    // 1: negatives and their events.
    "CREATE TABLE negative ("
    "  id INTEGER PRIMARY KEY,"
    "  file TEXT NOT NULL,"     // host path of the data file, '' while unsaved
    "  session TEXT NOT NULL,"  // the run, '' once in a file
    "  ident TEXT NOT NULL,"
    "  UNIQUE (file, session, ident));"
    "CREATE TABLE event ("
    "  id INTEGER PRIMARY KEY,"
    "  negative INTEGER NOT NULL REFERENCES negative (id),"
    "  at TEXT NOT NULL,"
    "  kind TEXT NOT NULL,"
    "  module TEXT NOT NULL,"
    "  position INTEGER,"
    "  time REAL, lens TEXT, ns REAL, ps REAL, mag REAL,"
    "  paper TEXT, grade TEXT, pack TEXT,"
    "  before_time REAL, before_pack TEXT, cast TEXT, amount INTEGER,"
    "  steps INTEGER,"
    "  record BLOB);",
    // 2: a note with each event, and the events of a negative found by index.
    "ALTER TABLE event ADD COLUMN note TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX event_negative ON event (negative, id);",
};

const char* const kind_names[] = {"save", "exposure", "strip", "cast"};

bool exec(sqlite3* db, const char* sql, std::string& why) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    why = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// -1 when the file is no database (or cannot be read).
int read_version(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

// The reason of a failure, short enough for one line of a window.
std::string reason(sqlite3* db, int rc) {
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) return "not a print log (damaged?)";
    if (rc == SQLITE_CANTOPEN) return "cannot be opened or made here";
    if (rc == SQLITE_READONLY) return "cannot be written here";
    if (rc == SQLITE_BUSY) return "kept busy by another program";
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool open_db(PrintLog& log, const char* path, int flags, std::string& why) {
    log_close(log);
    int rc = sqlite3_open_v2(path, &log.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        why = reason(nullptr, rc);
        log_close(log);
        return false;
    }
    sqlite3_extended_result_codes(log.db, 0);
    sqlite3_busy_timeout(log.db, LOG_BUSY_MS);
    return true;
}

struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* db, const char* sql) { (void)sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    void text(int k, const std::string& s) const {
        sqlite3_bind_text(st, k, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void real(int k, double v) const { sqlite3_bind_double(st, k, v); }
    void num(int k, long long v) const { sqlite3_bind_int64(st, k, v); }
    std::string col_text(int k) const {
        const unsigned char* p = sqlite3_column_text(st, k);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(st, k)))
                 : "";
    }
};

int kind_of(const std::string& name) {
    for (int k = 0; k < 4; ++k)
        if (name == kind_names[k]) return k;
    return LOG_SAVE;
}

const char* const select_rows =
    "SELECT e.id, e.at, e.kind, e.module, n.file, n.session, n.ident, e.position, e.time, e.lens,"
    " e.ns, e.ps, e.mag, e.paper, e.grade, e.pack, e.before_time, e.before_pack, e.cast, e.amount,"
    " e.steps, e.note FROM event e JOIN negative n ON n.id = e.negative ";

std::vector<LogRow> read_rows(Stmt& s) {
    std::vector<LogRow> rows;
    while (s.st && sqlite3_step(s.st) == SQLITE_ROW) {
        LogRow r;
        r.id = sqlite3_column_int64(s.st, 0);
        r.when = s.col_text(1);
        r.kind = kind_of(s.col_text(2));
        r.module = s.col_text(3);
        r.file = s.col_text(4);
        r.session = s.col_text(5);
        r.ident = s.col_text(6);
        r.position = sqlite3_column_type(s.st, 7) == SQLITE_NULL
                         ? -1
                         : static_cast<long>(sqlite3_column_int64(s.st, 7));
        r.time = sqlite3_column_double(s.st, 8);
        r.lens = s.col_text(9);
        r.ns = sqlite3_column_double(s.st, 10);
        r.ps = sqlite3_column_double(s.st, 11);
        r.mag = sqlite3_column_double(s.st, 12);
        r.paper = s.col_text(13);
        r.grade = s.col_text(14);
        r.pack = s.col_text(15);
        r.before_time = sqlite3_column_double(s.st, 16);
        r.before_pack = s.col_text(17);
        r.cast = s.col_text(18);
        r.amount = sqlite3_column_int(s.st, 19);
        r.steps = sqlite3_column_int(s.st, 20);
        r.note = s.col_text(21);
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

const char* log_kind_name(int kind) { return kind >= 0 && kind < 4 ? kind_names[kind] : "?"; }

void log_close(PrintLog& log) {
    if (log.db) (void)sqlite3_close_v2(log.db);
    log.db = nullptr;
}

int log_version(PrintLog& log) { return log.db ? read_version(log.db) : -1; }

bool log_migrate(PrintLog& log, int target, std::string& why) {
    if (!log.db || target > LOG_SCHEMA) return false;
    // IMMEDIATE: of two instances opening a new log at once, the second
    // waits and then finds the schema made.
    if (!exec(log.db, "BEGIN IMMEDIATE", why)) return false;
    int v = read_version(log.db);
    bool ok = v >= 0;
    if (!ok) why = reason(log.db, sqlite3_errcode(log.db));
    for (; ok && v < target; ++v) ok = exec(log.db, migrations[v], why);
    if (ok && v == target) {
        char sql[48];
        (void)std::snprintf(sql, sizeof sql, "PRAGMA user_version = %d", v);
        ok = exec(log.db, sql, why);
    }
    if (ok) ok = exec(log.db, "COMMIT", why);
    if (!ok) (void)sqlite3_exec(log.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

namespace {

// One try at opening; *busy when another instance held the file at a moment
// where SQLite does not wait (a log being made or turned to WAL).
bool open_once(PrintLog& log, const char* path, std::string& why, bool* busy) {
    *busy = false;
    if (!open_db(log, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why)) return false;
    // Read before anything is written: a damaged file or a newer schema is
    // left as it is.
    int v = read_version(log.db);
    bool ok = true;
    if (v < 0) {
        why = reason(log.db, sqlite3_errcode(log.db));
        ok = false;
    } else if (v > LOG_SCHEMA) {
        why = "made by a newer version of TORVELA";
        ok = false;
    }
    if (ok && !exec(log.db, "PRAGMA journal_mode = WAL", why)) ok = false;
    if (ok) {
        // journal_mode answers the mode it got: a file that cannot hold a
        // WAL beside it (a read-only directory) keeps its old one.
        Stmt s(log.db, "PRAGMA journal_mode");
        ok = s.st && sqlite3_step(s.st) == SQLITE_ROW && s.col_text(0) == "wal";
        if (!ok) why = "cannot be written here";
    }
    ok = ok && exec(log.db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL", why);
    ok = ok && log_migrate(log, LOG_SCHEMA, why);
    if (ok && log_version(log) != LOG_SCHEMA) {
        why = "made by a newer version of TORVELA";
        ok = false;
    }
    if (ok) {
        // A log that cannot be written is told now, not at the first print.
        ok = exec(log.db, "BEGIN IMMEDIATE; COMMIT", why);
        if (!ok) why = reason(log.db, sqlite3_errcode(log.db));
    }
    if (!ok) {
        int rc = log.db ? sqlite3_errcode(log.db) : SQLITE_OK;
        *busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED || why == "database is locked";
        log_close(log);
    }
    return ok;
}

}  // namespace

bool log_open(PrintLog& log, const char* path, std::string& why) {
    // Retried for as long as a writer would wait for the other's transaction.
    for (int waited = 0;; waited += 20) {
        bool busy = false;
        if (open_once(log, path, why, &busy)) return true;
        if (!busy || waited >= LOG_BUSY_MS) return false;
        sqlite3_sleep(20);
    }
}

bool log_open_read(PrintLog& log, const char* path, std::string& why) {
    if (!open_db(log, path, SQLITE_OPEN_READONLY, why)) return false;
    int v = read_version(log.db);
    if (v < 0 || v > LOG_SCHEMA) {
        why = v < 0 ? reason(log.db, sqlite3_errcode(log.db)) : "made by a newer version of TORVELA";
        log_close(log);
        return false;
    }
    if (v < LOG_SCHEMA) {
        why = "an older print log: open it in a printing module once to bring it up to date";
        log_close(log);
        return false;
    }
    return true;
}

std::string log_now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    (void)localtime_r(&t, &tm);
    char text[96];
    long off = tm.tm_gmtoff / 60 % (24L * 60);
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    (void)std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, off / 60,
                        off % 60);
    return text;
}

namespace {

// The negative a row belongs to, made when it is new.
bool add_negative(sqlite3* db, const std::string& file, const std::string& session,
                  const std::string& ident) {
    Stmt neg(db, "INSERT OR IGNORE INTO negative (file, session, ident) VALUES (?1, ?2, ?3)");
    neg.text(1, file);
    neg.text(2, session);
    neg.text(3, ident);
    return neg.st && sqlite3_step(neg.st) == SQLITE_DONE;
}

// The end of a write transaction: committed when every step went well,
// otherwise rolled back with the reason.
bool finish(sqlite3* db, bool ok, std::string& why) {
    if (ok)
        ok = exec(db, "COMMIT", why);
    else
        why = reason(db, sqlite3_errcode(db));
    if (!ok) (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

}  // namespace

bool log_add(PrintLog& log, LogRow& row, std::string& why) {
    if (!log.db) return false;
    if (row.when.empty()) row.when = log_now();
    if (row.note.size() > static_cast<std::size_t>(LOG_NOTE)) row.note.resize(LOG_NOTE);
    const std::string session = row.file.empty() ? row.session : "";
    if (!exec(log.db, "BEGIN IMMEDIATE", why)) return false;
    bool ok = add_negative(log.db, row.file, session, row.ident);
    if (ok) {
        Stmt ev(log.db,
                "INSERT INTO event (negative, at, kind, module, position, time, lens, ns, ps, mag, paper,"
                " grade, pack, before_time, before_pack, cast, amount, steps, record, note)"
                " SELECT id, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20,"
                " ?21, ?22 FROM negative WHERE file = ?1 AND session = ?2 AND ident = ?3");
        ev.text(1, row.file);
        ev.text(2, session);
        ev.text(3, row.ident);
        ev.text(4, row.when);
        ev.text(5, log_kind_name(row.kind));
        ev.text(6, row.module);
        if (row.position >= 0) ev.num(7, row.position);
        ev.real(8, row.time);
        ev.text(9, row.lens);
        ev.real(10, row.ns);
        ev.real(11, row.ps);
        ev.real(12, row.mag);
        ev.text(13, row.paper);
        ev.text(14, row.grade);
        ev.text(15, row.pack);
        ev.real(16, row.before_time);
        ev.text(17, row.before_pack);
        ev.text(18, row.cast);
        ev.num(19, row.amount);
        ev.num(20, row.steps);
        if (!row.record.empty())
            sqlite3_bind_blob(ev.st, 21, row.record.data(), static_cast<int>(row.record.size()),
                              SQLITE_TRANSIENT);
        ev.text(22, row.note);
        ok = ev.st && sqlite3_step(ev.st) == SQLITE_DONE && sqlite3_changes(log.db) == 1;
        if (ok) row.id = sqlite3_last_insert_rowid(log.db);
    }
    return finish(log.db, ok, why);
}

bool log_adopt(PrintLog& log, const std::string& session, const std::string& file, const std::string& ident,
               std::string& why) {
    if (!log.db || session.empty() || file.empty()) return false;
    if (!exec(log.db, "BEGIN IMMEDIATE", why)) return false;
    bool ok = add_negative(log.db, file, "", ident);
    if (ok) {
        Stmt mv(log.db,
                "UPDATE event SET negative = (SELECT id FROM negative WHERE file = ?1 AND session = '' AND"
                " ident = ?3) WHERE negative IN (SELECT id FROM negative WHERE file = '' AND session = ?2 AND"
                " ident = ?3)");
        mv.text(1, file);
        mv.text(2, session);
        mv.text(3, ident);
        ok = mv.st && sqlite3_step(mv.st) == SQLITE_DONE;
    }
    if (ok) {
        Stmt del(log.db, "DELETE FROM negative WHERE file = '' AND session = ?1 AND ident = ?2");
        del.text(1, session);
        del.text(2, ident);
        ok = del.st && sqlite3_step(del.st) == SQLITE_DONE;
    }
    return finish(log.db, ok, why);
}

std::vector<LogRow> log_negative(PrintLog& log, const std::string& file, const std::string& ident) {
    if (!log.db) return {};
    std::string sql = std::string(select_rows) + "WHERE n.file = ?1 AND n.ident = ?2 ORDER BY e.id DESC";
    Stmt s(log.db, sql.c_str());
    s.text(1, file);
    s.text(2, ident);
    return read_rows(s);
}

std::vector<LogRow> log_rows(PrintLog& log, const std::string& prefix) {
    if (!log.db) return {};
    // substr, not LIKE: an identifier may hold % or _, and case counts as
    // in the record files.
    std::string sql = std::string(select_rows) + "WHERE substr(n.ident, 1, length(?1)) = ?1 ORDER BY e.id";
    Stmt s(log.db, sql.c_str());
    s.text(1, prefix);
    return read_rows(s);
}
