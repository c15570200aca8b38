// Shared by the fuzz targets: a scratch working directory and whole programs
// run in-process on the headless back end.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "script.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace fuzz {

// Every target works in one scratch directory, made on first use.
inline void enter_scratch_dir() {
    static bool done = false;
    if (done) return;
    char tmpl[] = "/tmp/torvela-fuzz-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
    done = true;
}

inline void write_file(const char* name, const void* bytes, std::size_t n) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (n) std::fwrite(bytes, 1, n, f);
    std::fclose(f);
}

struct Keys {
    std::vector<script::Event> ev;
    Keys& key(int k, int times = 1) {
        for (int t = 0; t < times; ++t) ev.push_back({script::Event::Key, k});
        return *this;
    }
    Keys& text(const char* s) {
        while (*s) key(static_cast<unsigned char>(*s++));
        return *this;
    }
};

// Runs a program until it exits, starts another program or the keys run out;
// then takes down whatever windows it left.
inline void run(int (*program_main)(), const Keys& keys) {
    script::Options opt;
    opt.in_process = true;
    opt.mouse = false;
    script::setup(opt, keys.ev);
    try {
        program_main();
    } catch (const script::Stopped&) {}
    close_all();
    clear_message();
}

// The record file FUZZ<ext> holds the input: identifier A1 is read, shown
// and printed, the module's own keys run, and the record is saved back into
// the same file (either menu choice of a duplicate ends it).
inline void record_round_trip(int (*program_main)(), const char* ext, const void* bytes, std::size_t n,
                              const Keys& own = Keys()) {
    enter_scratch_dir();
    write_file((std::string("FUZZ") + ext).c_str(), bytes, n);
    Keys k;
    k.key(F5).key(ENTER).text("FUZZ").key(ENTER).text("A1").key(ENTER).key(ENTER);
    k.key(F3).key(ENTER);
    k.ev.insert(k.ev.end(), own.ev.begin(), own.ev.end());
    k.key(F6).key(ENTER).text("FUZZ").key(ENTER).key(ENTER).key(ENTER);
    run(program_main, k.key(F2));
}

}  // namespace fuzz
