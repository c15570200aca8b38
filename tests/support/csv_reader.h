// A CSV reader for the tests (RFC 4180): fields in quotes may hold commas,
// doubled quotes and line ends; records end in CR LF. Written apart from the
// programs' writers, so that a fault in them shows.
#pragma once
#include <string>
#include <vector>

namespace csvr {

using Record = std::vector<std::string>;

// False (with at set to the offending byte) when text is not well-formed:
// a bare LF or CR, a quote inside an unquoted field, an unclosed quote, or a
// last record without its CR LF.
inline bool parse(const std::string& text, std::vector<Record>& out, std::size_t* at = nullptr) {
    out.clear();
    Record rec;
    std::string f;
    std::size_t k = 0;
    auto fail = [&](std::size_t p) {
        if (at) *at = p;
        return false;
    };
    while (k < text.size()) {
        if (text[k] == '"') {
            ++k;
            for (;;) {
                if (k >= text.size()) return fail(k);
                if (text[k] == '"') {
                    if (k + 1 < text.size() && text[k + 1] == '"') {
                        f += '"';
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                f += text[k++];
            }
        } else {
            while (k < text.size() && text[k] != ',' && text[k] != '\r' && text[k] != '\n') {
                if (text[k] == '"') return fail(k);
                f += text[k++];
            }
        }
        if (k >= text.size()) return fail(k);
        if (text[k] == ',') {
            rec.push_back(f);
            f.clear();
            ++k;
            continue;
        }
        if (text[k] != '\r' || k + 1 >= text.size() || text[k + 1] != '\n') return fail(k);
        rec.push_back(f);
        f.clear();
        out.push_back(rec);
        rec.clear();
        k += 2;
    }
    return true;
}

}  // namespace csvr
