// The command line: --help, --version, a program's own options, and what a
// bad command line gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "program/options.h"

namespace {

// A program with an option that takes a value, as the printing modules'
// --csv FILE: it records what it was given and answers with its own status.
std::string csv_value;
int csv_run(const char* value, FILE* out, FILE* err) {
    csv_value = value ? value : "(null)";
    (void)std::fputs("csv output\n", out);
    (void)std::fputs("csv note\n", err);
    return 7;
}
const Option demo_options[] = {{"--csv", "FILE", "write the records of FILE as CSV", csv_run}};
const ProgramInfo demo{"demo", "A program to test the options with.", demo_options};

struct Outcome {
    int status;
    std::string out, err;
};

Outcome run(std::vector<const char*> args, const ProgramInfo& info = demo) {
    args.insert(args.begin(), "demo");
    char* out_buf = nullptr;
    char* err_buf = nullptr;
    std::size_t out_len = 0, err_len = 0;
    FILE* out = open_memstream(&out_buf, &out_len);
    FILE* err = open_memstream(&err_buf, &err_len);
    Outcome o;
    o.status = handle_options(static_cast<int>(args.size()), args.data(), info, out, err);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(std::fclose(err), 0);
    o.out.assign(out_buf, out_len);
    o.err.assign(err_buf, err_len);
    std::free(out_buf);
    std::free(err_buf);
    return o;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

TEST(Options, NoArgumentsRunTheProgramAndWriteNothing) {
    Outcome o = run({});
    EXPECT_EQ(o.status, RUN_PROGRAM);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

TEST(Options, HelpListsEveryOptionOfTheTableOnStandardOutput) {
    Outcome o = run({"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(first_line(o.out), "Usage: demo [OPTION]");
    EXPECT_NE(o.out.find("A program to test the options with."), std::string::npos);
    // One aligned column: the longest spelling sets the width.
    EXPECT_NE(o.out.find("\n  --help      show this help and exit\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n  --version   show the version and exit\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n  --csv FILE  write the records of FILE as CSV\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("demo(1)"), std::string::npos);
    // Without a table of its own a program lists the two common options only.
    Outcome bare = run({"--help"}, ProgramInfo{"bare", "Bare.", {}});
    EXPECT_EQ(bare.out.find("--csv"), std::string::npos);
    EXPECT_NE(bare.out.find("\n  --version  show the version and exit\n"), std::string::npos) << bare.out;
}

TEST(Options, VersionNamesTheProgramAndTheSuiteVersion) {
    Outcome o = run({"--version"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(first_line(o.out), std::string("demo (TORVELA) ") + suite_version());
    EXPECT_NE(o.out.find("MIT"), std::string::npos);
    // The project version: three numbers.
    EXPECT_TRUE(std::regex_match(suite_version(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << suite_version();
}

TEST(Options, AnOptionWithAValueRunsWithItInEitherSpelling) {
    for (const auto& args :
         std::vector<std::vector<const char*>>{{"--csv", "ROLL 1.BWN"}, {"--csv=ROLL 1.BWN"}}) {
        csv_value.clear();
        Outcome o = run(args);
        EXPECT_EQ(o.status, 7) << args[0];
        EXPECT_EQ(csv_value, "ROLL 1.BWN") << args[0];
        EXPECT_EQ(o.out, "csv output\n");
        EXPECT_EQ(o.err, "csv note\n");
    }
}

TEST(Options, TheFirstOptionActsWhenAllAreGood) {
    Outcome o = run({"--version", "--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.find("Usage:"), std::string::npos);
    EXPECT_EQ(first_line(o.out).rfind("demo (TORVELA) ", 0), 0u) << o.out;
}

// Each bad command line: status 2, nothing on standard output, one line that
// says what is wrong and then the usage on standard error; nothing acts.
TEST(Options, BadCommandLinesAreToldWithTheUsage) {
    struct Case {
        std::vector<const char*> args;
        const char* complaint;
    };
    const Case cases[] = {
        {{"--bogus"}, "demo: unknown option '--bogus'"},
        {{"-h"}, "demo: unknown option '-h'"},
        {{"-"}, "demo: unknown option '-'"},
        {{"--"}, "demo: unknown option '--'"},
        {{"--hel"}, "demo: unknown option '--hel'"},
        {{"ROLL.BWN"}, "demo: unexpected argument 'ROLL.BWN'"},
        {{""}, "demo: unexpected argument ''"},
        {{"--help=yes"}, "demo: option '--help' takes no value"},
        {{"--csv"}, "demo: option '--csv' needs FILE"},
        {{"--help", "--bogus"}, "demo: unknown option '--bogus'"},
        {{"--csv", "A.BWN", "extra"}, "demo: unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        csv_value.clear();
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2) << c.complaint;
        EXPECT_EQ(o.out, "") << c.complaint;
        EXPECT_EQ(first_line(o.err), c.complaint);
        EXPECT_NE(o.err.find("\nUsage: demo [OPTION]\n"), std::string::npos) << c.complaint;
        EXPECT_EQ(csv_value, "") << c.complaint << ": the option ran";
    }
}

TEST(Options, AnOutputThatCannotBeWrittenIsAFailure) {
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    char* err_buf = nullptr;
    std::size_t err_len = 0;
    FILE* err = open_memstream(&err_buf, &err_len);
    const char* argv[] = {"demo", "--help"};
    int status = handle_options(2, argv, demo, full, err);
    (void)std::fclose(full);  // /dev/full refuses what is left in the buffer too
    EXPECT_EQ(std::fclose(err), 0);
    std::string said(err_buf, err_len);
    std::free(err_buf);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "demo: could not write the output\n");
}

}  // namespace

// An option whose value may be left out: --log, --log PREFIX, --log=PREFIX;
// a following option is not taken for its value.
TEST(Options, AnOptionalValueIsTakenWhenGivenAndLeftOutOtherwise) {
    static const Option log_options[] = {{"--log", "[PREFIX]", "write the log", csv_run}};
    const ProgramInfo info{"demo", "A program to test the options with.", log_options};
    struct Case {
        std::vector<const char*> args;
        int status;
        const char* value;  // what the option got, "" when it did not run (its status: 7)
    };
    const Case cases[] = {
        {{"--log"}, 7, "(null)"}, {{"--log", "ROLL"}, 7, "ROLL"}, {{"--log=ROLL 7"}, 7, "ROLL 7"},
        {{"--log="}, 7, ""},      {{"--log", "--bogus"}, 2, ""},  {{"--log", "A", "B"}, 2, ""},
    };
    for (const Case& c : cases) {
        csv_value.clear();
        Outcome o = run(c.args, info);
        EXPECT_EQ(o.status, c.status) << c.args.size() << " " << c.args[0];
        EXPECT_EQ(csv_value, c.value) << c.args[0];
    }
    Outcome help = run({"--help"}, info);
    EXPECT_NE(help.out.find("\n  --log [PREFIX]  write the log\n"), std::string::npos) << help.out;
}
