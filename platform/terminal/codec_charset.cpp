// Code page 437 on terminals whose set is not UTF-8. Frames go out in the
// DEC line-drawing set, which has single lines only, or as + - | where the
// terminal lacks it; other glyphs in the locale's own set where it has them,
// else "?". Every glyph stays one byte, so one cell.
#include "codec_charset.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <string_view>

#include "codec_cp437.h"

namespace {

// Upper case, letters and digits only: "ISO-8859-1", "iso88591" and
// "ISO_8859-1" all read "ISO88591".
std::string normalised(std::string_view s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool one_of(const std::string& s, std::initializer_list<const char*> names) {
    return std::ranges::any_of(names, [&](const char* n) { return s == n; });
}

// ISO-8859-15 differs from ISO-8859-1 in eight places.
struct Swap {
    unsigned char byte;
    char32_t u;
};
constexpr Swap latin9_swaps[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                 {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

// Bytes 128-255 of the locale's own set, as the C library reads them.
char32_t other_set[128] = {};

// Which ends of the cell a box-drawing glyph (0xB3..0xDA) joins; the DEC set
// and ASCII have single lines only, so single and double are one.
enum : unsigned char { U = 1, D = 2, L = 4, R = 8 };
constexpr unsigned char box_ends[0xDA - 0xB3 + 1] = {
    U | D,         U | D | L,     U | D | L,     U | D | L,
    D | L,         D | L,         U | D | L,     U | D,  // B3-BA
    D | L,         U | L,         U | L,         U | L,
    D | L,         U | R,         U | L | R,     D | L | R,  // BB-C2
    U | D | R,     L | R,         U | D | L | R, U | D | R,
    U | D | R,     U | R,         D | R,         U | L | R,  // C3-CA
    D | L | R,     U | D | R,     L | R,         U | D | L | R,
    U | L | R,     U | L | R,     D | L | R,     D | L | R,  // CB-D2
    U | R,         U | R,         D | R,         D | R,
    U | D | L | R, U | D | L | R, U | L,         D | R,  // D3-DA
};

// The DEC special graphics letter for a set of ends.
char dec_line(unsigned char ends) {
    switch (ends) {
    case U | D: return 'x';
    case L | R: return 'q';
    case D | R: return 'l';
    case D | L: return 'k';
    case U | R: return 'm';
    case U | L: return 'j';
    case U | D | R: return 't';
    case U | D | L: return 'u';
    case U | L | R: return 'v';
    case D | L | R: return 'w';
    default: return 'n';
    }
}

char ascii_line(unsigned char ends) {
    if (ends == (U | D)) return '|';
    if (ends == (L | R)) return '-';
    return '+';
}

// Glyphs the DEC set has beside its lines, for sets that lack them.
struct DecExtra {
    unsigned char code;
    char letter;
};
constexpr DecExtra dec_extras[] = {
    {0x04, '`'},                            // diamond
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},  // shades: the checkerboard
    {0xF8, 'f'},                            // degree
    {0xF1, 'g'},                            // plus-minus
    {0xF3, 'y'},                            // less or equal
    {0xF2, 'z'},                            // greater or equal
    {0xE3, '{'},                            // pi
    {0x9C, '}'},                            // pound
    {0xF9, '~'}, {0xFA, '~'},               // centred dots
};

Glyph8 glyph_for(unsigned char code, Charset cs, bool line_drawing) {
    if (code >= 0x20 && code < 0x7F) return {static_cast<char>(code), false, false};
    if (code == 0) return {' ', false, false};
    if (code == 0xDB) return {' ', false, true};
    if (code >= 0xB3 && code <= 0xDA) {
        unsigned char ends = box_ends[code - 0xB3];
        return line_drawing ? Glyph8{dec_line(ends), true, false} : Glyph8{ascii_line(ends), false, false};
    }
    char32_t u = cp437_unicode[code];
    // Never a byte 128-159 out, whatever the set: a terminal may take it for a C1 control.
    for (int b = 0xA0; b <= 0xFF; ++b)
        if (charset_unicode(cs, static_cast<unsigned char>(b)) == u)
            return {static_cast<char>(b), false, false};
    if (line_drawing)
        for (const auto& e : dec_extras)
            if (e.code == code) return {e.letter, true, false};
    return {'?', false, false};
}

struct GlyphTable {
    Glyph8 g[256];
};

void make_table(GlyphTable& t, Charset cs, bool line_drawing) {
    for (int code = 0; code < 256; ++code)
        t.g[code] = glyph_for(static_cast<unsigned char>(code), cs, line_drawing);
}

constexpr std::size_t SETS = 5;
// One table per set and line-drawing choice, built on first use; the
// locale's own set's again when it is learnt.
GlyphTable tables[SETS][2];
bool tables_built = false;

void build_tables(Charset cs) {
    auto i = static_cast<std::size_t>(cs);
    make_table(tables[i][0], cs, false);
    make_table(tables[i][1], cs, true);
}

}  // namespace

Charset charset_of_codeset(const char* codeset) {
    std::string s = normalised(codeset ? codeset : "");
    if (s == "UTF8") return Charset::Utf8;
    if (s.empty() || one_of(s, {"ANSIX341968", "ASCII", "USASCII", "646", "ISO646US"})) return Charset::Ascii;
    if (one_of(s, {"ISO88591", "LATIN1", "L1", "ISO885911987", "IBM819", "CP819"})) return Charset::Latin1;
    if (one_of(s, {"ISO885915", "LATIN9", "LATIN0", "ISO8859151998"})) return Charset::Latin9;
    return Charset::Other;
}

Charset charset_of_locale_names(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = nullptr;
    for (const char* v : {lc_all, lc_ctype, lang}) {
        if (v && *v) {
            name = v;
            break;
        }
    }
    if (!name) return Charset::Ascii;
    std::string_view s(name);
    std::size_t dot = s.find('.');
    if (dot == std::string_view::npos) return Charset::Ascii;  // "C", "POSIX", or no set named
    std::string_view set = s.substr(dot + 1);
    return charset_of_codeset(std::string(set.substr(0, set.find('@'))).c_str());
}

bool term_has_line_drawing(const char* term) {
    std::string_view t = term ? term : "";
    static constexpr const char* families[] = {"xterm",   "tmux",   "screen", "rxvt",      "putty",  "linux",
                                               "konsole", "gnome",  "vte",    "alacritty", "kitty",  "foot",
                                               "wezterm", "mlterm", "Eterm",  "mintty",    "cygwin", "st-"};
    for (const char* f : families)
        if (t.starts_with(f)) return true;
    if (t == "st") return true;
    // DEC's own terminals from the VT100 on (vt100, vt220, vt320 ...); the VT52 had another set.
    if (t.starts_with("vt")) {
        int n = 0;
        std::size_t i = 2;
        for (; i < t.size() && i < 6 && t[i] >= '0' && t[i] <= '9'; ++i) n = n * 10 + (t[i] - '0');
        return n >= 100;
    }
    return false;
}

void charset_set_other(const char32_t (&unicode)[128]) {
    for (std::size_t i = 0; i < 128; ++i) {
        char32_t u = unicode[i];
        other_set[i] = (u >= 0x80 && u < 0xA0) || u < 0x20 || u == 0x7F || u > 0x10FFFF ? 0 : u;
    }
    if (tables_built) build_tables(Charset::Other);
}

void charset_other_from_locale() {
    char32_t unicode[128] = {};
#ifdef __STDC_ISO_10646__  // wchar_t holds Unicode
    for (int b = 0x80; b < 0x100; ++b) {
        std::mbstate_t st{};
        wchar_t wc = 0;
        char c = static_cast<char>(b);
        if (std::mbrtowc(&wc, &c, 1, &st) == 1) unicode[b - 0x80] = static_cast<char32_t>(wc);
    }
#endif
    charset_set_other(unicode);
}

char32_t charset_unicode(Charset cs, unsigned char b) {
    if (b < 0x80) return b;
    if (cs == Charset::Other) return other_set[b - 0x80];
    if (b < 0xA0) return 0;  // C1 controls
    switch (cs) {
    case Charset::Latin1: return b;
    case Charset::Latin9:
        for (const auto& s : latin9_swaps)
            if (s.byte == b) return s.u;
        return b;
    default: return 0;
    }
}

Glyph8 cp437_glyph8(unsigned char code, Charset cs, bool line_drawing) {
    if (!tables_built) {
        for (std::size_t i = 0; i < SETS; ++i) build_tables(static_cast<Charset>(i));
        tables_built = true;
    }
    auto i = static_cast<std::size_t>(cs);
    if (i >= SETS) i = static_cast<std::size_t>(Charset::Other);
    return tables[i][line_drawing ? 1 : 0].g[code];
}
