// Command-line options: --help and --version for every program, and a small
// table of each program's own.
#include "program/options.h"

#include <errno.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/workdir.h"
#include "window/ibmpc.h"

#ifndef TORVELA_VERSION
#error "TORVELA_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace {

const Option builtin[] = {
    {"--help", nullptr, "show this help and exit", nullptr},
    {"--version", nullptr, "show the version and exit", nullptr},
};

std::string spelled(const Option& o) { return o.arg ? std::string(o.name) + " " + o.arg : o.name; }

void print_usage(const ProgramInfo& info, FILE* to) {
    std::size_t width = 0;
    for (const Option& o : builtin) width = std::max(width, spelled(o).size());
    for (const Option& o : info.options) width = std::max(width, spelled(o).size());
    (void)std::fprintf(to, "Usage: %s [OPTION]\n%s\n\n", info.name, info.summary);
    (void)std::fprintf(to,
                       "Without options it runs full screen in the terminal, in the working directory:\n"
                       "the current one when it holds tvl2.txt, else $TORVELA_HOME or ~/torvela.\n\n");
    auto line = [&](const Option& o) {
        (void)std::fprintf(to, "  %-*s  %s\n", static_cast<int>(width), spelled(o).c_str(), o.help);
    };
    for (const Option& o : builtin) line(o);
    for (const Option& o : info.options) line(o);
    (void)std::fprintf(
        to,
        "\nThe enlarger lamp: TORVELA_ENLARGER=serial:DEVICE[:CHANNEL], dtr:DEVICE, rts:DEVICE,\n"
        "gpio:CHIP:LINE[:low] or |COMMAND; also TORVELA_SAFELIGHT, TORVELA_LAMP_LAG (ms),\n"
        "TORVELA_COUNT_IN (s), TORVELA_PEDAL (a key) and TORVELA_SOUND (alsa, bell, off).\n");
    (void)std::fprintf(to, "\nSee the manual page %s(1).\n", info.name);
}

const Option* find(const ProgramInfo& info, std::string_view name) {
    for (const Option& o : builtin)
        if (name == o.name) return &o;
    for (const Option& o : info.options)
        if (name == o.name) return &o;
    return nullptr;
}

}  // namespace

const char* suite_version() { return TORVELA_VERSION; }

int handle_options(int argc, const char* const* argv, const ProgramInfo& info, FILE* out, FILE* err) {
    if (argc <= 1) return RUN_PROGRAM;
    // Every argument is checked before the first one acts, so a typing error
    // anywhere is told instead of half-obeyed.
    const Option* action = nullptr;
    const char* action_value = nullptr;
    std::string complaint;
    for (int k = 1; k < argc && complaint.empty(); ++k) {
        std::string_view arg = argv[k];
        std::size_t eq = arg.find('=');
        bool long_form = arg.size() > 2 && arg.substr(0, 2) == "--";
        const Option* o = long_form ? find(info, arg.substr(0, eq)) : nullptr;
        const char* value = nullptr;
        if (!o) {
            complaint = (arg.empty() || arg[0] != '-' ? "unexpected argument '" : "unknown option '") +
                        std::string(arg) + "'";
        } else if (!o->arg && eq != std::string_view::npos) {
            complaint = "option '" + std::string(o->name) + "' takes no value";
        } else if (o->arg && eq != std::string_view::npos) {
            value = argv[k] + eq + 1;
        } else if (o->arg && o->arg[0] == '[') {
            // An optional value: the next argument unless it is an option.
            if (k + 1 < argc && std::string_view(argv[k + 1]).substr(0, 2) != "--") value = argv[++k];
        } else if (o->arg && k + 1 < argc) {
            value = argv[++k];
        } else if (o->arg) {
            complaint = "option '" + std::string(o->name) + "' needs " + o->arg;
        }
        if (complaint.empty() && !action) {
            action = o;
            action_value = value;
        }
    }
    if (!complaint.empty()) {
        (void)std::fprintf(err, "%s: %s\n", info.name, complaint.c_str());
        print_usage(info, err);
        return 2;
    }
    int status = 0;
    if (action == &builtin[0]) {
        print_usage(info, out);
    } else if (action == &builtin[1]) {
        (void)std::fprintf(out, "%s (TORVELA) %s\nCopyright (c) The TORVELA developers\nLicense: MIT\n",
                           info.name, suite_version());
    } else {
        status = action->run(action_value, out, err);
    }
    // A full disk or a closed pipe must not pass for success.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        (void)std::fprintf(err, "%s: could not write the output\n", info.name);
        if (status == 0) status = 1;
    }
    return status;
}

void run_program(int argc, char** argv, const ProgramInfo& info, int (*program_main)()) {
    // A write past the file-size limit fails with EFBIG and is reported as
    // any failed write is, instead of ending the program.
    (void)std::signal(SIGXFSZ, SIG_IGN);
    int status = handle_options(argc, argv, info, stdout, stderr);
    if (status != RUN_PROGRAM) std::exit(status);
    // A user's start: the suite's files are where tvl2.txt is, else in the
    // suite directory. Tests that run a program headless leave their own
    // directories be: they start it below this.
    if (!enter_work_dir(program_invocation_short_name, stderr)) std::exit(1);
    run_program(program_main);
}
