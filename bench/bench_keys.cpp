// Keystrokes per second through whole programs, headless: long scripted
// sessions of a darkroom worker entering, saving and reading negatives, and
// of the parameter-file editor typing, paging and replacing.
#include <chrono>
#include <cstdio>
#include <string>

#include "grayexp/grayexp.h"
#include "slidexp/slidexp.h"
#include "support/harness.h"
#include "tvl2.h"

using harness::Script;

namespace {

void prepare(const harness::TempDir& dir) {
    for (const char* f : {"tvl2.txt", "tvl2.hlp", "grayexp.hlp", "slidexp.hlp", "bwerr.hlp"})
        dir.copy_data(f);
}

// One negative: identifier, time, lens opening, both sizes, saved, read back;
// the marker ends where it started.
void negative(Script& s, int n) {
    char id[16];
    std::snprintf(id, sizeof id, "N%04d", n);
    s.key(ENTER).keys(id).key(ENTER);                                  // identifier
    s.key(DOWN).key(ENTER).keys("01250").key(ENTER);                   // 12.50 s
    s.key(DOWN).key(ENTER).key(DOWN, n % 7).key(ENTER);                // lens opening
    s.key(DOWN).key(ENTER).keys("00100").key(ENTER);                   // negative 1.00 in
    s.key(DOWN).key(ENTER).keys("00800").key(ENTER);                   // projection 8.00 in
    s.key(F6).key(ENTER).keys("NEGS").key(ENTER);                      // save
    s.key(F5).key(ENTER).keys("NEGS").key(ENTER).keys(id).key(ENTER);  // read back
    s.key(UP, 4);
}

void slide(Script& s, int n) {
    char id[16];
    std::snprintf(id, sizeof id, "S%04d", n);
    s.key(ENTER).keys(id).key(ENTER);
    s.key(DOWN).key(ENTER).keys("01000").key(ENTER);
    s.key(DOWN, 5).key(ENTER).keys("203000000000").key(ENTER, 6);  // filter pack, Enter to the last field
    s.key(F6).key(ENTER).keys("SLIDES").key(ENTER);
    s.key(F5).key(ENTER).keys("SLIDES").key(ENTER).keys(id).key(ENTER);
    s.key(UP, 6);
}

void editor(Script& s) {
    s.key(DOWN, 3).key(ENTER);  // edit parameter file
    for (int line = 0; line < 60; ++line) s.keys("PAPER LINE TEXT FOR THE BENCHMARK ").key(ENTER);
    s.key(CTRL_HOME);
    s.key(PGDN, 36).key(CTRL_HOME);
    s.key(F4).keys("LINE").key(ENTER).keys("ROW").key(ENTER).key(ENTER).key('x');
    s.key(F2);
}

void measure(const char* name, int (*program)(), const Script& s) {
    harness::TempDir dir;
    prepare(dir);
    auto t0 = std::chrono::steady_clock::now();
    auto run = harness::run(program, s, dir.path, script::Options{}, 600);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::string saved;
    for (const char* f : {"NEGS.BWN", "SLIDES.COS"})
        if (dir.exists(f))
            saved = std::string(", ") + f + " " + std::to_string(dir.read(f).size()) + " bytes";
    if (program == tvl2::main) {
        std::string text = dir.read("tvl2.txt");
        int replaced = 0;
        for (std::size_t at = text.find("PAPER ROW TEXT"); at != std::string::npos;
             at = text.find("PAPER ROW TEXT", at + 1))
            ++replaced;
        saved = ", " + std::to_string(replaced) + " lines replaced";
    }
    std::printf("| %s | %ld | %.3f | %.0f | %s%s |\n", name, run.r.keys_read, secs, run.r.keys_read / secs,
                saved.empty() ? "" : saved.c_str() + 2, run.r.ran_out ? "" : " (ended early)");
}

}  // namespace

int main() {
    std::printf("\n| headless script | keys | s | keys/s | result |\n|---|---|---|---|---|\n");
    Script bw;
    for (int n = 0; n < 200; ++n) negative(bw, n);
    measure("grayexp: 200 negatives entered, saved, read", grayexp::main, bw);
    Script cs;
    for (int n = 0; n < 250; ++n) slide(cs, n);
    measure("slidexp: 250 slides with filter packs", slidexp::main, cs);
    Script ed;
    for (int n = 0; n < 5; ++n) editor(ed);
    measure("tvl2: editor typing, paging, replacing", tvl2::main, ed);
}
