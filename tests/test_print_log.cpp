// The print log on real SQLite files in temporary directories: rows written
// and read back, the schema brought up from its first version, two writers
// at once, a writer killed mid-way, and the files it must leave alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "log/log_csv.h"
#include "log/printlog.h"
#include "support/csv_reader.h"
#include "support/harness.h"

using harness::TempDir;

namespace {

// Sets the session and leaves the file unset, so a row built here belongs to a session's negative
// until log_adopt moves it. No time of day is set either, and the tests that care about it assign
// `when` themselves or check what comes back.
LogRow exposure(const std::string& ident, double time) {
    LogRow r;
    r.kind = LOG_EXPOSURE;
    r.module = "grayexp";
    r.session = "1@test";
    r.ident = ident;
    r.time = time;
    r.lens = "f 8.0";
    return r;
}

// Counts over a read-only connection of its own, apart from PrintLog, so the result is what the
// file holds. A failed open, prepare or step leaves -1, which cannot be mistaken for an empty
// table's 0.
long long count_rows(const std::string& path) {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM event", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // Reached after a failed prepare too: st is then null, which sqlite3_finalize ignores.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Returns the first row of the check, which is "ok" for a sound database and a description of the
// damage otherwise. "cannot open" also stands when the statement fails. The open is read-write
// because SQLite may have to recover the journal of a killed writer, and without
// SQLITE_OPEN_CREATE, so a missing file is an error and not a new empty database.
std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return answer;
}

}  // namespace

TEST(PrintLog, RowsComeBackAsWrittenWithLocalIsoTimes) {
    TempDir dir;
    PrintLog log;
    std::string why;
    ASSERT_TRUE(log_open(log, dir.file("torvela.db").c_str(), why)) << why;
    EXPECT_EQ(log_version(log), LOG_SCHEMA);
    LogRow a = exposure("ROLL 7/12", 12.6);
    a.note = "sky +1/3, too dark";
    // The second row names a file and no session, the opposite of what exposure() builds, so both
    // ways of holding a negative go through the same write and read.
    LogRow b;
    b.kind = LOG_CAST;
    b.module = "negaexp";
    b.file = "/darkroom/ROLLS.CNG";
    b.ident = "C41 3";
    b.time = 13;
    b.pack = "Y60 M60 C0";
    b.before_time = 10;
    b.before_pack = "Y60 M50 C0";
    b.cast = "Magenta";
    b.amount = 10;
    ASSERT_TRUE(log_add(log, a, why)) << why;
    ASSERT_TRUE(log_add(log, b, why)) << why;
    // An empty prefix selects every row. They come back in the order they were added, which the
    // indexes below rely on.
    std::vector<LogRow> rows = log_rows(log, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ident, "ROLL 7/12");
    EXPECT_EQ(rows[0].kind, LOG_EXPOSURE);
    EXPECT_DOUBLE_EQ(rows[0].time, 12.6);
    EXPECT_EQ(rows[0].lens, "f 8.0");
    EXPECT_EQ(rows[0].note, "sky +1/3, too dark");
    EXPECT_EQ(rows[0].session, "1@test");
    EXPECT_EQ(rows[1].cast, "Magenta");
    EXPECT_EQ(rows[1].before_pack, "Y60 M50 C0");
    EXPECT_EQ(rows[1].amount, 10);
    EXPECT_EQ(rows[1].file, "/darkroom/ROLLS.CNG");
    EXPECT_EQ(rows[1].session, "") << "a negative in a file is no session's";
    // The offset must be written as digits, such as +01:00, so a time ending in Z would not match.
    // The row was added without a time of its own.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(rows[0].when, iso)) << rows[0].when;
    // The prefix selects by the identifier's start, exactly: % and _ are no wildcards.
    EXPECT_EQ(log_rows(log, "ROLL").size(), 1u);
    // SQLite's LIKE ignores the case of ASCII letters by default, so this check fails if the
    // prefix is ever matched with a plain LIKE.
    EXPECT_EQ(log_rows(log, "roll").size(), 0u);
    EXPECT_EQ(log_rows(log, "R%").size(), 0u);
    log_close(log);
}

TEST(PrintLog, TheFilesRowsOfANegativeNewestFirstWithTheRunsAdopted) {
    TempDir dir;
    PrintLog log;
    std::string why;
    ASSERT_TRUE(log_open(log, dir.file("torvela.db").c_str(), why)) << why;
    LogRow before = exposure("A1", 10);  // exposed before the first save
    ASSERT_TRUE(log_add(log, before, why));
    LogRow other = exposure("B2", 20);
    ASSERT_TRUE(log_add(log, other, why));
    // Adoption goes by session and identifier together. Both rows so far share the session
    // "1@test", but only A1 moves to the file, which the last check on B2 confirms.
    ASSERT_TRUE(log_adopt(log, "1@test", "/d/NEGS.BWN", "A1", why)) << why;
    // The save still carries the session from exposure(), yet with a file set it has to land on
    // the file's negative, beside the adopted exposure.
    LogRow save = exposure("A1", 10);
    save.kind = LOG_SAVE;
    save.file = "/d/NEGS.BWN";
    save.position = 3;
    ASSERT_TRUE(log_add(log, save, why));
    std::vector<LogRow> rows = log_negative(log, "/d/NEGS.BWN", "A1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, LOG_SAVE);
    EXPECT_EQ(rows[0].position, 3);
    EXPECT_EQ(rows[1].kind, LOG_EXPOSURE);
    // Times are kept to the second, so rows added this quickly can carry equal ones. The ids
    // settle which is newer.
    EXPECT_GT(rows[0].id, rows[1].id);
    EXPECT_TRUE(log_negative(log, "/d/NEGS.BWN", "B2").empty()) << "B2 was never saved there";
    log_close(log);
}

TEST(PrintLog, ForeignKeysHoldEveryEventToItsNegative) {
    TempDir dir;
    PrintLog log;
    std::string why;
    ASSERT_TRUE(log_open(log, dir.file("torvela.db").c_str(), why)) << why;
    char* msg = nullptr;
    // The insert goes through log.db itself because SQLite enforces foreign keys per connection:
    // another connection to the same file would not show what log_open has switched on. The other
    // columns have to stay valid for the schema, since a breach of NOT NULL or CHECK returns the
    // same primary code.
    int rc = sqlite3_exec(
        log.db, "INSERT INTO event (negative, at, kind, module) VALUES (999, 'x', 'save', 'grayexp')",
        nullptr, nullptr, &msg);
    sqlite3_free(msg);
    EXPECT_EQ(rc, SQLITE_CONSTRAINT) << "an event of no negative was taken";
    log_close(log);
}

// The first schema, written by its own migration step, then rows in it as
// that version wrote them; the current version opens it and keeps them.
TEST(PrintLog, ALogOfTheFirstSchemaIsBroughtUpAndKeepsItsRows) {
    TempDir dir;
    std::string path = dir.file("torvela.db");
    {
        PrintLog old;
        // Opened with SQLite directly, because log_open would bring the file straight up to
        // LOG_SCHEMA. log_migrate is then asked to stop at version 1.
        ASSERT_EQ(sqlite3_open(path.c_str(), &old.db), SQLITE_OK);
        std::string why;
        ASSERT_TRUE(log_migrate(old, 1, why)) << why;
        ASSERT_EQ(log_version(old), 1);
        // The event refers to its negative as 1, the key SQLite gives the first row of an empty
        // table. Nothing may be inserted into negative before it.
        ASSERT_EQ(sqlite3_exec(old.db,
                               "INSERT INTO negative (file, session, ident) VALUES ('/d/N.BWN', '', 'OLD 1');"
                               "INSERT INTO event (negative, at, kind, module, time, lens) VALUES "
                               "(1, '2026-01-02T03:04:05+00:00', 'save', 'grayexp', 12.5, 'f 5.6');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The note column is the second version's.
        EXPECT_NE(sqlite3_exec(old.db, "SELECT note FROM event", nullptr, nullptr, nullptr), SQLITE_OK);
        log_close(old);
    }
    PrintLog log;
    std::string why;
    ASSERT_TRUE(log_open(log, path.c_str(), why)) << why;
    EXPECT_EQ(log_version(log), LOG_SCHEMA);
    LogRow r = exposure("NEW 1", 8);
    r.note = "after the migration";
    ASSERT_TRUE(log_add(log, r, why)) << why;
    std::vector<LogRow> rows = log_rows(log, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ident, "OLD 1");
    EXPECT_EQ(rows[0].when, "2026-01-02T03:04:05+00:00");
    EXPECT_DOUBLE_EQ(rows[0].time, 12.5);
    // The old row was written before the column existed and must read as an empty note. The new
    // row's note shows that the added column also takes text.
    EXPECT_EQ(rows[0].note, "");
    EXPECT_EQ(rows[1].note, "after the migration");
    log_close(log);
}

// A file the log must not open is left byte for byte as it was.
TEST(PrintLog, ADamagedFileOrANewerSchemaIsRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        const char* reason;
    };
    for (Case c : {Case{"garbage", "not a print log"}, Case{"newer", "newer version"}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.file("torvela.db");
        if (std::string(c.what) == "garbage") {
            std::string junk(8192, '\0');
            // A fixed pattern, 7, 138, 13 and so on, which cannot begin with SQLite's header text.
            // The file must not be empty, since SQLite accepts an empty file as a new database.
            for (std::size_t k = 0; k < junk.size(); ++k) junk[k] = static_cast<char>((k * 131 + 7) & 0xFF);
            dir.write("torvela.db", junk);
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            // user_version is the number SQLite keeps in the file header for the application's
            // use. 99 has to stay above LOG_SCHEMA for this case to mean a newer log.
            ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE future (x); PRAGMA user_version = 99", nullptr, nullptr,
                                   nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
        }
        std::string bytes = dir.read("torvela.db");
        PrintLog log;
        std::string why;
        EXPECT_FALSE(log_open(log, path.c_str(), why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // A refused open leaves no handle behind, so this path needs no log_close.
        EXPECT_EQ(log.db, nullptr);
        EXPECT_EQ(dir.read("torvela.db"), bytes);
        // SQLite keeps a -wal file beside a database used in write-ahead mode. Finding none shows
        // the refusal came before any such use.
        EXPECT_FALSE(dir.exists("torvela.db-wal"));
        // --log says so on standard error and fails.
        char* out = nullptr;
        std::size_t out_n = 0;
        FILE* o = open_memstream(&out, &out_n);
        FILE* e = std::tmpfile();
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof cwd));
        dir.write("tvl2.txt", "");
        // log_csv is given no path for the log, so the test moves into the directory that holds
        // it. The working directory belongs to the whole process and is put back straight after
        // the call, before the results are checked.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        int status = log_csv(nullptr, o, e);
        ASSERT_EQ(chdir(cwd), 0);
        // open_memstream settles the buffer's address and size at a flush or close, so the stream
        // is closed before the buffer is freed.
        EXPECT_EQ(std::fclose(o), 0);
        std::free(out);
        EXPECT_EQ(std::fclose(e), 0);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(dir.read("torvela.db"), bytes);
    }
}

// Root writes anywhere: the case runs as an ordinary user in a child.
TEST(PrintLog, AReadOnlyDirectoryIsTold) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once setuid has given up root, the process may no longer change
        // its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (access(dir.path.c_str(), W_OK) == 0) _exit(4);
        PrintLog log;
        std::string why;
        bool opened = log_open(log, (dir.path + "/torvela.db").c_str(), why);
        // The child reports through its exit status, since a failed expectation recorded in it
        // would not reach the parent. _exit also skips the destructors, so the parent's TempDir is
        // not torn down from here.
        _exit(opened ? 1 : why.empty() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Write permission comes back before the checks below can leave the test by failing or
    // skipping.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4)
        GTEST_SKIP() << "no user here for whom the directory is read-only";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: no reason given";
    EXPECT_FALSE(dir.exists("torvela.db"));
}

// Two programs writing at once, each a run of rows: every row of both lands.
TEST(PrintLog, TwoWritersAtOnceLoseNothing) {
    constexpr int ROWS = 150;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        std::string path = dir.file("torvela.db");
        pid_t kids[2];
        for (int w = 0; w < 2; ++w) {
            // The parent holds no SQLite connection while forking, because one must not be carried
            // into a child. Each child opens its own, and the parent opens the log after both have
            // ended.
            kids[w] = fork();
            ASSERT_GE(kids[w], 0);
            if (kids[w] == 0) {
                PrintLog log;
                std::string why;
                // Both open a log that does not exist yet: the schema is made once.
                if (!log_open(log, path.c_str(), why)) _exit(2);
                for (int k = 0; k < ROWS; ++k) {
                    LogRow r = exposure("W" + std::to_string(w), k + 2);
                    // A writer that finds the database locked by the other has to wait its turn
                    // within log_add: one refused row ends the child with 1 and fails the round.
                    if (!log_add(log, r, why)) _exit(1);
                }
                log_close(log);
                _exit(0);
            }
        }
        for (pid_t kid : kids) {
            int status = 0;
            ASSERT_EQ(waitpid(kid, &status, 0), kid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        PrintLog log;
        std::string why;
        ASSERT_TRUE(log_open(log, path.c_str(), why)) << why;
        for (int w = 0; w < 2; ++w) {
            std::vector<LogRow> rows = log_rows(log, "W" + std::to_string(w));
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(ROWS));
            // The two writers' rows may be interleaved in the file, but within one writer the
            // order must hold: row 0 has time 2, row 149 has time 151.
            for (int k = 0; k < ROWS; ++k) EXPECT_DOUBLE_EQ(rows[static_cast<std::size_t>(k)].time, k + 2);
        }
        log_close(log);
    }
}

// A writer killed at any moment: the log opens and holds every row it had
// reported committed.
TEST(PrintLog, AWriterKilledMidWayLeavesEveryCommittedRow) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        std::string path = dir.file("torvela.db");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            close(fds[0]);
            PrintLog log;
            std::string why;
            if (!log_open(log, path.c_str(), why)) _exit(2);
            // Far more rows than the parent waits for, at most 168, so the child should still be
            // writing when the signal arrives.
            for (int k = 1; k <= 100000; ++k) {
                LogRow r = exposure("K", k);
                r.note = std::string(40, 'n');
                if (!log_add(log, r, why)) _exit(1);
                // The number is sent only after log_add has returned, so whatever the parent reads
                // was already reported committed. A write this small to a pipe is atomic, so the
                // kill leaves no half number.
                if (write(fds[1], &k, sizeof k) != sizeof k) _exit(1);
            }
            _exit(0);
        }
        // Without this close the parent would itself hold a write end, and the draining loop after
        // the kill would never see the end of the pipe.
        close(fds[1]);
        int committed = 0, k = 0;
        // Killed after a number of rows that differs from round to round.
        const int stop_after = 20 + round * 37;
        while (committed < stop_after && read(fds[0], &k, sizeof k) == sizeof k) committed = k;
        kill(kid, SIGKILL);
        // Rows reported while the kill was on its way count as committed too.
        while (read(fds[0], &k, sizeof k) == sizeof k) committed = k;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        ASSERT_GE(committed, stop_after);
        EXPECT_EQ(integrity(path), "ok");
        PrintLog log;
        std::string why;
        ASSERT_TRUE(log_open(log, path.c_str(), why)) << why;
        std::vector<LogRow> rows = log_rows(log, "K");
        // There may be more rows than were reported: the child can be killed between committing a
        // row and sending its number.
        ASSERT_GE(rows.size(), static_cast<std::size_t>(committed));
        for (int n = 0; n < committed; ++n) EXPECT_DOUBLE_EQ(rows[static_cast<std::size_t>(n)].time, n + 1);
        log_close(log);
        EXPECT_GE(count_rows(path), committed);
    }
}

TEST(PrintLog, CsvIsReadBackByAReaderWithEveryAwkwardText) {
    LogRow a = exposure("A, \"quoted\"", 12.5);
    a.when = "2026-12-25T21:04:05+01:00";
    a.note = "line one\nline two, \"too dark\"";
    a.paper = "ILFORD MULTIGRADE IV";
    a.grade = "GRADE 2";
    LogRow b;
    b.when = "2026-12-25T21:05:00+01:00";
    b.kind = LOG_SAVE;
    b.module = "negaexp";
    b.file = "/home/me/torvela/ROLLS.CNG";
    b.position = 0;
    b.ident = "Ünïcode ½";
    b.pack = "Y60 M50 C0";
    std::string text = log_csv_text({a, b});
    std::vector<csvr::Record> recs;
    std::size_t at = 0;
    ASSERT_TRUE(csvr::parse(text, recs, &at)) << "at byte " << at << ":\n" << text;
    // The header and two rows. The line break inside the first note must stay within its quoted
    // field and not begin a fourth record.
    ASSERT_EQ(recs.size(), 3u);
    const csvr::Record& head = recs[0];
    ASSERT_EQ(head.size(), 20u);
    for (const csvr::Record& r : recs) EXPECT_EQ(r.size(), head.size());
    // Finds a column by its heading, so the checks below survive a change of column order. An
    // unknown heading is recorded as a failure and gives 0, which keeps the indexing in range.
    auto col = [&](const std::string& name) {
        for (std::size_t k = 0; k < head.size(); ++k)
            if (head[k] == name) return k;
        ADD_FAILURE() << "no column " << name;
        return std::size_t{0};
    };
    EXPECT_EQ(recs[1][col("when")], "2026-12-25T21:04:05+01:00");
    EXPECT_EQ(recs[1][col("what")], "exposure");
    EXPECT_EQ(recs[1][col("identifier")], "A, \"quoted\"");
    EXPECT_EQ(recs[1][col("time (s)")], "12.50");
    // The row holds "f 8.0". The heading already says f-number, so the cell carries the bare
    // number.
    EXPECT_EQ(recs[1][col("lens opening (f-number)")], "8.0");
    EXPECT_EQ(recs[1][col("note")], "line one\nline two, \"too dark\"");
    EXPECT_EQ(recs[1][col("record")], "") << "no record number without a save";
    EXPECT_EQ(recs[2][col("identifier")], "Ünïcode ½");
    EXPECT_EQ(recs[2][col("record")], "1") << "records counted from 1";
    EXPECT_EQ(recs[2][col("filter pack")], "Y60 M50 C0");
    EXPECT_EQ(recs[2][col("time (s)")], "") << "0 is not entered";
}
