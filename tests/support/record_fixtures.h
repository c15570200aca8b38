// Fixture records for the record-file and report tests: .BWN and .COS
// records built and taken apart byte by byte here, independently of the
// modules' own codecs, and the key scripts of the file dialogs.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/harness.h"

namespace fix {

inline void le(std::string& s, std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
inline std::uint64_t get_le(const std::string& s, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k) v |= std::uint64_t(static_cast<unsigned char>(s.at(at + k))) << (8 * k);
    return v;
}
inline std::string f64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    std::string s;
    le(s, u, 8);
    return s;
}
inline std::string f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    std::string s;
    le(s, u, 4);
    return s;
}
inline std::string i16(int v) {
    std::string s;
    le(s, static_cast<std::uint16_t>(v), 2);
    return s;
}
inline double get_f64(const std::string& s, std::size_t at) {
    std::uint64_t u = get_le(s, at, 8);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}
inline float get_f32(const std::string& s, std::size_t at) {
    auto u = static_cast<std::uint32_t>(get_le(s, at, 4));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
inline int get_i16(const std::string& s, std::size_t at) {
    return static_cast<std::int16_t>(get_le(s, at, 2));
}
// A text field of width bytes: t (which may carry bytes behind its own NUL)
// padded with NULs, or cut to width when longer.
inline std::string text(const std::string& t, std::size_t width) {
    std::string s = t;
    s.resize(width, '\0');
    return s;
}
inline std::string cstr(const std::string& s, std::size_t at, std::size_t width) {
    std::string f = s.substr(at, width);
    return f.substr(0, f.find('\0'));
}

// The seven fields every module's record starts with: bytes 0..75.
struct Common {
    std::string id, date = "01 JAN 1990";
    double time = 0;
    int fs = 0;
    double ns = 0, ps = 0, mag = 0;
};

inline std::string common(const Common& r) {
    return text(r.id, 30) + text(r.date, 12) + f64(r.time) + i16(r.fs) + f64(r.ns) + f64(r.ps) + f64(r.mag);
}
constexpr std::size_t COMMON_BYTES = 76;

// .BWN: the paper as the parameter file lists it, its grade and speed.
struct Bw : Common {
    std::string paper, contrast;
    int speed = 0;
};

inline std::string bwn_paper(const std::string& paper, const std::string& contrast, int speed) {
    return text(paper, 71) + text(contrast, 40) + i16(speed);
}
inline std::string bwn(const Bw& r) { return common(r) + bwn_paper(r.paper, r.contrast, r.speed); }

// The usual test print under an identifier: 1.5 on 8 at f 8 (fs 3), 08 APR 1993.
inline void usual_print(Common& r, const std::string& id, double time, int fs = 3) {
    r.id = id;
    r.time = time;
    r.fs = fs;
    r.ns = 1.5;
    r.ps = 8;
    r.mag = 5.33;
    r.date = "08 APR 1993";
}

// The record the report tests print: ROLL 7, 125 s at f 8, 1.5 on 12, 08 APR 1993.
inline void roll7(Common& r) {
    r.id = "ROLL 7";
    r.date = "08 APR 1993";
    r.time = 125;
    r.fs = 3;
    r.ns = 1.5;
    r.ps = 12;
    r.mag = 8;
}

// The usual B&W test print: ILFORD grade 2.
inline Bw bw_print(const std::string& id, double time, int fs = 3) {
    Bw r;
    usual_print(r, id, time, fs);
    r.paper = "ILFORD MULTIGRADE IV (SPEED 200)";
    r.contrast = "GRADE 2";
    r.speed = 200;
    return r;
}

// .COS: the filter pack, in the record's member order.
struct Pack {
    float yel = 0, cya = 0, mag = 0, red = 0, gre = 0, blu = 0;
};

struct Cs : Common {
    Pack pack;
};

inline std::string cos_pack(const Pack& p) {
    return f32(p.yel) + f32(p.cya) + f32(p.mag) + f32(p.red) + f32(p.gre) + f32(p.blu);
}
inline std::string cos(const Cs& r) { return common(r) + cos_pack(r.pack); }

// A directory as the user types it in the path field: "C:" and the host path
// with backslashes, in capitals (the field upper-cases what is typed).
inline std::string dos_dir(const std::string& host) {
    std::string s = "C:";
    for (char ch : host)
        s += ch == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// F5 and the read dialog: path, file name and identifier, each ended by Enter.
inline harness::Script& read_keys(harness::Script& s, const std::string& path, const std::string& file,
                                  const std::string& id) {
    return s.key(F5).keys(path).key(ENTER).keys(file).key(ENTER).keys(id).key(ENTER);
}
// F6 and the save dialog: path and file name, each ended by Enter.
inline harness::Script& save_keys(harness::Script& s, const std::string& path, const std::string& file) {
    return s.key(F6).keys(path).key(ENTER).keys(file).key(ENTER);
}

// The interior line of the module error window (row 18, from column 6).
inline std::string error_line(const harness::Screen& sc) { return sc.text(6, 18, 68); }
inline bool shows(const harness::Screen& sc, const std::string& what) {
    for (int y = 0; y < 25; ++y)
        if (sc.row(y).find(what) != std::string::npos) return true;
    return false;
}

}  // namespace fix
