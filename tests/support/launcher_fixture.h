// Shared by the launcher and editor tests: parameter files built from lines,
// and whole launcher runs that open the editor, type, leave and exit.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/harness.h"
#include "tvl2.h"

namespace launcher_test {

using harness::Run;
using harness::Screen;
using harness::Script;
using harness::TempDir;

constexpr int REC = 70;

// One 70-character record: text padded with blanks.
inline std::string rec(const std::string& text) {
    std::string r = text.substr(0, REC);
    r.resize(REC, ' ');
    return r;
}

inline std::string records(std::initializer_list<std::string> texts) {
    std::string out;
    for (const auto& t : texts) out += rec(t);
    return out;
}

// Record n (from 0) of a saved file; "" beyond its end.
inline std::string saved_line(const std::string& file, int n) {
    std::size_t at = static_cast<std::size_t>(n) * REC;
    return at < file.size() ? file.substr(at, REC) : std::string();
}

inline Script& append(Script& s, const Script& more) {
    s.events.insert(s.events.end(), more.events.begin(), more.events.end());
    return s;
}

// The editor window's inside: rows 3..19, columns 5..74 of the screen.
constexpr int EDIT_X = 5, EDIT_Y = 3;

inline std::string shown_line(const Screen& s, int row) { return s.text(EDIT_X, EDIT_Y + row, REC); }

struct Edit {
    Run run;
    std::string saved;
    // The editor as it stood after the keys (snapshot 0).
    Screen editor() const { return run.screen(0); }
};

// Opens the editor from the main menu (Up wraps to the fourth choice), sends
// keys, takes a snapshot, leaves the editor (which saves) and ends the launcher.
inline Edit edit(const std::string& file, const Script& keys, script::Options opt = {}) {
    TempDir dir;
    dir.write("tvl2.txt", file);
    Script s;
    s.key(UP).key(ENTER);
    append(s, keys);
    s.snap().key(ESC).key(F2);
    Edit e{harness::run(tvl2::main, s, dir.path, opt), ""};
    e.saved = dir.read("tvl2.txt");
    return e;
}

}  // namespace launcher_test
