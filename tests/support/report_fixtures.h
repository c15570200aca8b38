// The printed report of every printing module as the tests expect it: the
// head with the seven values, the file line and the exposure-times box.
// What a module prints besides stands in its own tests.
#pragma once
#include <string>

#include "support/harness.h"

namespace rep {

inline const char* const NAMES[8] = {"   1.4", "   2.8", "   4.0", "   5.6",
                                     "   8.0", "  11.0", "  16.0", "  22.0"};

// From the first byte to the blank line after the magnification.
inline std::string head(const std::string& title, const std::string& date, const std::string& id,
                        const std::string& time, const std::string& opening, const std::string& ns,
                        const std::string& ps, const std::string& mag) {
    return "\r\n\n" + std::string(31, ' ') + "TORVELA\r\n" + std::string(25, ' ') + title + "\r\n" +
           "\r\n\n\n" + " Date: ------------------ " + date + "\r\n\n" + " Negative I.D.: --------- " + id +
           "\r\n\n" + " Exposure Time: --------- " + time + "\r\n\n" + " Lens Opening:  --------- " +
           opening + "\r\n\n" + " Negative Size: --------- " + ns + "\r\n\n" + " Projection Size: ------- " +
           ps + "\r\n\n" + " Magnification Factor: -- " + mag + "\r\n\n";
}

// The data file's name as given in the file dialog, with its extension.
inline std::string file_line(const std::string& name) {
    return " File Name: ------------- " + name + "\r\n\n\n\n";
}

// The exposure-times box with the times the exposure-times window of sc
// shows (six blanks there: no usable time), or with none at all.
inline std::string times_box(const harness::Screen* sc) {
    std::string out = harness::cp437("    ┌ Exposure Times ┐\r\n");
    for (int r = 0; r < 8; ++r) {
        std::string shown = sc ? sc->text(70, 2 + r, 6) : "      ";
        if (shown == "      ")
            out += harness::cp437("    │") + NAMES[r] + harness::cp437(" -        │\r\n");
        else
            out += harness::cp437("    │") + NAMES[r] + " - " + shown + harness::cp437(" │\r\n");
    }
    return out + harness::cp437("    └────────────────┘");
}

inline const char* const END = "\x0C\n";  // the form feed that ends every report

}  // namespace rep
