// Key scripts for the main forms of the printing modules: the builder keeps
// track of the selection marker, so a test says "enter the time 10.00"
// rather than counting arrow keys.
#pragma once
#include <string>

#include "support/harness.h"

namespace form {

// Marker positions of every printing module's main form.
enum { ID = 1, TIME = 2, FSTOP = 3, NEG = 4, PROJ = 5, MAG = 6, LAST = 7 };

struct Form {
    harness::Script s;
    int pos = 1;

    // Moves the marker the short way round.
    Form& go(int p) {
        int down = (p - pos + 7) % 7;
        if (down <= 3)
            s.key(DOWN, down);
        else
            s.key(UP, 7 - down);
        pos = p;
        return *this;
    }
    Form& open(int p) {
        go(p);
        s.key(ENTER);
        return *this;
    }
    // A numeric dialog: five digits typed over the field, then Enter.
    Form& number(int p, const std::string& digits) {
        open(p);
        s.keys(digits).key(ENTER);
        return *this;
    }
    Form& time(const std::string& d) { return number(TIME, d); }
    Form& neg(const std::string& d) { return number(NEG, d); }
    Form& proj(const std::string& d) { return number(PROJ, d); }
    Form& mag(const std::string& d) { return number(MAG, d); }
    // The lens opening menu from a new negative's f 1.4: line index 0..7.
    Form& fstop(int from, int to) {
        open(FSTOP);
        if (to >= from)
            s.key(DOWN, to - from);
        else
            s.key(UP, from - to);
        s.key(ENTER);
        return *this;
    }
    Form& key(int k, int times = 1) {
        s.key(k, times);
        return *this;
    }
    Form& keys(const std::string& t) {
        s.keys(t);
        return *this;
    }
    Form& snap() {
        s.snap();
        return *this;
    }
};

// A value of the main form: text row r starts at screen column 28, row r + 1.
inline std::string value(const harness::Screen& sc, int row, int n = 8) { return sc.text(28, row + 1, n); }

// The time shown for lens opening r in the exposure times window.
inline std::string opening(const harness::Screen& sc, int r) { return sc.text(70, 2 + r, 6); }

// The message line of the numbered error window, when it is shown.
inline bool error_shown(const harness::Screen& sc, const std::string& message) {
    return sc.text(1, 17, 78).find("ERROR CONDITION") != std::string::npos &&
           sc.row(18).find(message) != std::string::npos;
}

inline bool on_screen(const harness::Screen& sc, const std::string& text) {
    for (int y = 0; y < 25; ++y)
        if (sc.row(y).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace form
