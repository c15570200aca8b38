// Runs a whole program headless in a fresh process: a key script in, its
// screens, printer bytes, bells and next program out.
#pragma once
#include <string>
#include <vector>

#include "script.h"
#include "window/ibmpc.h"

namespace harness {

// A key script, built fluently: Script().keys("12").key(ENTER).snap()
struct Script {
    std::vector<script::Event> events;
    Script& key(int k, int times = 1);
    Script& keys(const std::string& text);  // each byte as its key code
    Script& snap();
    Script& mouse(int x, int y, int buttons = 0);  // absolute cell position
    Script& click(int buttons);                    // press at the pointer, then release
    Script& printer(int status);
    Script& wait(int ms);  // time that passes while the program waits
    int last_x = 0, last_y = 0;
};

struct Screen {
    script::Snapshot s;
    int ch(int x, int y) const { return s.cells[y * 80 + x] & 0xFF; }
    int attr(int x, int y) const { return s.cells[y * 80 + x] >> 8; }
    std::string row(int y) const;                 // 80 CP437 bytes
    std::string text(int x, int y, int n) const;  // n bytes from (x, y)
    std::string dump() const;                     // all rows, for failure messages
};

struct Run {
    script::Results r;
    int signal = 0;  // nonzero when the process was killed
    const Screen screen(std::size_t i) const { return Screen{r.snaps.at(i)}; }
    const Screen final_screen() const { return Screen{r.snaps.back()}; }
    std::size_t snaps() const { return r.snaps.size(); }
};

// Runs program_main in a child process inside workdir. A program that neither
// waits nor ends within timeout_s is killed (reported in signal).
Run run(int (*program_main)(), const Script& s, const std::string& workdir, script::Options opt = {},
        int timeout_s = 60);

// A fresh directory that is removed with everything in it when it goes.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    void program(const std::string& name) const;      // an empty file that may be executed
    std::string read(const std::string& name) const;  // "" when missing
    bool exists(const std::string& name) const;
    void copy_data(const std::string& name) const;  // a shipped file from data/
};

// The shipped data directory of the source tree.
std::string data_dir();

// CP437 box-drawing helpers for expected strings.
std::string cp437(const std::string& utf8);

}  // namespace harness
