// The print log as the printing modules write it, end to end: saves, F8
// exposures, colour corrections and notes in order in --log, the record
// files the same as without a log, the note under the report, and a log that
// cannot be opened told once while the module goes on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "log/log_csv.h"
#include "negaexp/negaexp.h"
#include "support/csv_reader.h"
#include "support/form_script.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using form::Form;
using harness::TempDir;

namespace {

// --log run in dir, parsed.
std::vector<csvr::Record> log_of(const TempDir& dir, const char* prefix = nullptr) {
    char cwd[4096];
    EXPECT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(chdir(dir.path.c_str()), 0);
    char* out = nullptr;
    std::size_t n = 0;
    FILE* o = open_memstream(&out, &n);
    int status = log_csv(prefix, o, stderr);
    EXPECT_EQ(std::fclose(o), 0);
    std::string text(out, n);
    std::free(out);
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_EQ(status, 0);
    std::vector<csvr::Record> recs;
    std::size_t at = 0;
    EXPECT_TRUE(csvr::parse(text, recs, &at)) << "at " << at << "\n" << text;
    return recs;
}

std::size_t col(const std::vector<csvr::Record>& recs, const std::string& name) {
    for (std::size_t k = 0; k < recs.at(0).size(); ++k)
        if (recs[0][k] == name) return k;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

Form& ident(Form& f, const std::string& id) {
    f.open(form::ID).keys(id).key(ENTER);
    return f;
}

// Three frames of a roll saved into NEGS, the last exposed with F8 after a
// note; `after_first_save` are keys for a message window the first row opens.
Form three_frames(bool message) {
    Form f;
    f.time("01000").fstop(0, 4);
    const char* ids[] = {"FRAME 1", "FRAME 2", "FRAME 3"};
    for (const char* id : ids) {
        ident(f, id);
        fix::save_keys(f.s, "", "NEGS");
        if (message && id == ids[0]) f.snap().key(ENTER);
    }
    f.keys("n").keys("sky +1/3, too dark").key(ENTER);
    f.key(F8).key(' ');
    f.s.wait(10050);
    f.key(ESC).snap().key(F2);
    return f;
}

// A colour test print (10 s at f 8.0, 60Y 50M 0C) corrected twice.
Form two_casts() {
    Form f;
    ident(f, "C41 1");
    f.time("01000").fstop(0, 4);
    f.open(form::LAST).keys("060").key(ENTER).keys("050").key(ENTER).keys("000").key(ENTER);
    f.key(F9).key(DOWN, 1).key(ENTER).key(DOWN, 1).key(ENTER);  // too magenta, moderate
    f.key(F9).key(DOWN, 4).key(ENTER).key(DOWN, 1).key(ENTER);  // too green, moderate
    f.snap().key(F2);
    return f;
}

}  // namespace

TEST(ModuleLog, ASessionOfSavesAnExposureAndTwoCorrectionsIsLoggedInOrder) {
    TempDir dir;
    dir.copy_data("tvl2.txt");
    harness::Run gray = harness::run(grayexp::main, three_frames(false).s, dir.path);
    ASSERT_EQ(gray.signal, 0);
    EXPECT_FALSE(gray.r.ran_out) << gray.final_screen().dump();
    harness::Run nega = harness::run(negaexp::main, two_casts().s, dir.path);
    ASSERT_EQ(nega.signal, 0);
    EXPECT_FALSE(nega.r.ran_out) << nega.final_screen().dump();

    std::vector<csvr::Record> recs = log_of(dir);
    ASSERT_EQ(recs.size(), 7u);
    std::size_t what = col(recs, "what"), id = col(recs, "identifier"), when = col(recs, "when");
    const char* want[6][2] = {{"save", "FRAME 1"},     {"save", "FRAME 2"}, {"save", "FRAME 3"},
                              {"exposure", "FRAME 3"}, {"cast", "C41 1"},   {"cast", "C41 1"}};
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const csvr::Record& r = recs[k + 1];
        EXPECT_EQ(r[what], want[k][0]);
        EXPECT_EQ(r[id], want[k][1]);
        EXPECT_TRUE(std::regex_match(r[when], iso)) << r[when];
        if (k > 0) {
            EXPECT_LE(recs[k][when], r[when]) << "out of order";
        }
    }
    // The saves name the file and the record's place in it, counted from 1.
    char* real = realpath(dir.file("NEGS.BWN").c_str(), nullptr);
    ASSERT_TRUE(real);
    std::string negs = real;
    std::free(real);
    for (std::size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(recs[k][col(recs, "file")], negs);
        EXPECT_EQ(recs[k][col(recs, "record")], std::to_string(k));
        EXPECT_EQ(recs[k][col(recs, "time (s)")], "10.00");
        EXPECT_EQ(recs[k][col(recs, "lens opening (f-number)")], "8.0");
        EXPECT_EQ(recs[k][col(recs, "module")], "grayexp");
    }
    // The exposure belongs to FRAME 3 of that file, and carries the note.
    EXPECT_EQ(recs[4][col(recs, "file")], negs);
    EXPECT_EQ(recs[4][col(recs, "note")], "sky +1/3, too dark");
    EXPECT_EQ(recs[3][col(recs, "note")], "") << "the note goes with the next row only";
    // The corrections: before, the cast, after; the second starts where the
    // first ended. Too magenta 10 on 60Y 50M: 60Y 60M, 13.00 s (worked
    // example); too green 10 on that: 70Y 60M 10C less the neutral 10.
    std::size_t pack = col(recs, "filter pack"), before = col(recs, "pack before"), cast = col(recs, "cast"),
                amount = col(recs, "amount"), t = col(recs, "time (s)"), tb = col(recs, "time before (s)");
    EXPECT_EQ(recs[5][before], "Y60 M50 C0");
    EXPECT_EQ(recs[5][tb], "10.00");
    EXPECT_EQ(recs[5][cast], "Magenta");
    EXPECT_EQ(recs[5][amount], "10");
    EXPECT_EQ(recs[5][pack], "Y60 M60 C0");
    EXPECT_EQ(recs[5][t], "13.00");
    EXPECT_EQ(recs[6][before], "Y60 M60 C0");
    EXPECT_EQ(recs[6][tb], "13.00");
    EXPECT_EQ(recs[6][cast], "Green");
    EXPECT_EQ(recs[6][pack], "Y60 M50 C0");
    EXPECT_EQ(recs[6][col(recs, "module")], "negaexp");
    EXPECT_EQ(recs[6][col(recs, "file")], "") << "never saved";
    // A prefix selects the identifiers that start with it.
    EXPECT_EQ(log_of(dir, "FRAME").size(), 5u);
    EXPECT_EQ(log_of(dir, "C41").size(), 3u);

    // The record file is the same as one written where no log can be kept.
    TempDir bare;
    bare.copy_data("tvl2.txt");
    ASSERT_EQ(mkdir(bare.file("torvela.db").c_str(), 0755), 0);
    harness::Run without = harness::run(grayexp::main, three_frames(true).s, bare.path);
    ASSERT_EQ(without.signal, 0);
    EXPECT_FALSE(without.r.ran_out) << without.final_screen().dump();
    std::string written = dir.read("NEGS.BWN");
    ASSERT_EQ(written.size(), 3u * 189u);
    EXPECT_EQ(bare.read("NEGS.BWN"), written);
    // And its records hold what was typed, read byte by byte.
    for (int k = 0; k < 3; ++k) {
        std::size_t at = static_cast<std::size_t>(k) * 189;
        EXPECT_EQ(fix::cstr(written, at, 30), "FRAME " + std::to_string(k + 1));
        EXPECT_EQ(fix::get_f64(written, at + 42), 10.0);
        EXPECT_EQ(fix::get_i16(written, at + 50), 4);
    }
}

// A log that cannot be opened: one line in a message window, at the first
// row of the run only, and the module saves on.
TEST(ModuleLog, ALogThatCannotBeOpenedIsToldOnceAndTheModuleGoesOn) {
    struct Case {
        const char* what;
        const char* line;
    };
    for (Case c : {Case{"damaged", "not a print log"}, Case{"newer", "newer version"},
                   Case{"a directory", "torvela.db"}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.copy_data("tvl2.txt");
        std::string what = c.what;
        if (what == "damaged") {
            dir.write("torvela.db", std::string(4096, 'x'));
        } else if (what == "newer") {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(dir.file("torvela.db").c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            ASSERT_EQ(mkdir(dir.file("torvela.db").c_str(), 0755), 0);
        }
        std::string bytes = what == "a directory" ? "" : dir.read("torvela.db");
        harness::Run r = harness::run(grayexp::main, three_frames(true).s, dir.path);
        ASSERT_EQ(r.signal, 0);
        EXPECT_FALSE(r.r.ran_out) << r.final_screen().dump();
        const harness::Screen sc = r.screen(0);
        EXPECT_TRUE(fix::shows(sc, "Print log not kept: torvela.db")) << sc.dump();
        EXPECT_TRUE(fix::shows(sc, c.line)) << sc.dump();
        // All three frames saved, the module ended with F2 as usual.
        EXPECT_EQ(dir.read("NEGS.BWN").size(), 3u * 189u);
        if (what != "a directory") {
            EXPECT_EQ(dir.read("torvela.db"), bytes);
        }
    }
}

TEST(ModuleLog, TheNoteIsPrintedUnderTheReportOnlyWhenThereIsOne) {
    TempDir dir;
    Form plain;
    plain.time("01000").fstop(0, 4).key(F3).key(F2);
    Form noted;
    noted.time("01000").fstop(0, 4).keys("N").keys("dodge the left, 1/2").key(ENTER).key(F3).key(F2);
    harness::Run a = harness::run(grayexp::main, plain.s, dir.path);
    harness::Run b = harness::run(grayexp::main, noted.s, dir.path);
    const std::string& p = a.r.printer;
    ASSERT_FALSE(p.empty());
    ASSERT_EQ(p.substr(p.size() - 2), "\f\n");
    std::string want = p.substr(0, p.size() - 2) + "\r\n Note: dodge the left, 1/2\f\n";
    EXPECT_EQ(b.r.printer, want);
}

// F5 on a negative of the record list: its rows, newest first, with the note.
TEST(ModuleLog, TheRecordListShowsTheLogOfTheMarkedNegative) {
    TempDir dir;
    dir.copy_data("tvl2.txt");
    ASSERT_EQ(harness::run(grayexp::main, three_frames(false).s, dir.path).signal, 0);
    harness::Script s;
    s.key(F5).key(ENTER).keys("NEGS").key(F3).key(DOWN, 2).key(F5).snap().key(ESC).key(UP).key(F5).snap();
    s.key(ESC).key(ESC).key(ESC).key(F2);
    harness::Run r = harness::run(grayexp::main, s, dir.path);
    ASSERT_EQ(r.signal, 0);
    const harness::Screen third = r.screen(0);
    ASSERT_TRUE(fix::shows(third, " Print Log ")) << third.dump();
    // Newest first: the exposure with its note, then the save.
    int exposure = -1, note = -1, save = -1;
    for (int y = 0; y < 25; ++y) {
        std::string row = third.row(y);
        if (row.find(" exposure ") != std::string::npos) exposure = y;
        if (row.find("Note: sky +1/3, too dark") != std::string::npos) note = y;
        if (row.find(" save ") != std::string::npos) save = y;
    }
    EXPECT_GE(exposure, 0) << third.dump();
    EXPECT_EQ(note, exposure + 1) << third.dump();
    EXPECT_EQ(save, note + 1) << third.dump();
    EXPECT_NE(third.row(save).find(" 10.00 f 8.0 "), std::string::npos) << third.row(save);
    // The second frame was only saved.
    const harness::Screen second = r.screen(1);
    EXPECT_TRUE(fix::shows(second, " save ")) << second.dump();
    EXPECT_FALSE(fix::shows(second, " exposure ")) << second.dump();
}

// Only an exposure that ran to its end is logged; a strip timed to its last
// step is one row with its total and steps.
TEST(ModuleLog, ExposuresStoppedEarlyAreNotLoggedAndAStripIsOneRow) {
    TempDir dir;
    dir.copy_data("tvl2.txt");
    Form f;
    ident(f, "STRIP 1");
    f.time("01000").fstop(0, 4);
    f.key(F8).key(' ');
    f.s.wait(4000);
    f.key(ESC);  // stopped after 4 of 10 seconds
    f.key(F7).key(F8);
    for (int step = 0; step < 7; ++step) {
        f.key(' ');
        f.s.wait(20000);
    }
    f.key(ESC).key(ESC).key(F2);
    harness::Run r = harness::run(grayexp::main, f.s, dir.path);
    ASSERT_EQ(r.signal, 0);
    EXPECT_FALSE(r.r.ran_out) << r.final_screen().dump();
    std::vector<csvr::Record> recs = log_of(dir);
    ASSERT_EQ(recs.size(), 2u) << "the stopped exposure is not in the log";
    EXPECT_EQ(recs[1][col(recs, "what")], "strip");
    EXPECT_EQ(recs[1][col(recs, "steps")], "7");
    // Seven steps of 1/3 stop around 10 s: the longest strip gets the top
    // step's total, 10 x 2^(3/3) = 20 s.
    EXPECT_NEAR(std::stod(recs[1][col(recs, "time (s)")]), 20.0, 0.02);
}

// A working directory the user may not write: the log cannot be made, the
// module says so once and goes on. Root writes anywhere, so the run is an
// ordinary user's, in a child.
TEST(ModuleLog, AReadOnlyDirectoryIsToldAndTheModuleGoesOn) {
    TempDir dir;
    dir.copy_data("tvl2.txt");
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (access(dir.path.c_str(), W_OK) == 0) _exit(4);
        Form f;
        f.time("01000").fstop(0, 4).key(F8).key(' ');
        f.s.wait(10050);
        f.snap().key(ENTER).key(ESC).time("01200").snap().key(F2);
        harness::Run r = harness::run(grayexp::main, f.s, dir.path);
        bool told = fix::shows(r.screen(0), "Print log not kept: torvela.db");
        bool going_on = form::value(r.screen(1), 6, 5) == "12.00";
        _exit(r.signal != 0 || r.r.ran_out ? 5 : !told ? 6 : !going_on ? 7 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4)
        GTEST_SKIP() << "no user here for whom the directory is read-only";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "5: the run failed, 6: no message, 7: the module did not go on";
    EXPECT_FALSE(dir.exists("torvela.db"));
}
