// The terminal's character set, as the locale names it, and code page 437
// written in and read from a set other than UTF-8.
#pragma once

enum class Charset : unsigned char {
    Utf8,
    Ascii,   // the C and POSIX locales
    Latin1,  // ISO-8859-1
    Latin9,  // ISO-8859-15
    Other,   // any other set: its bytes 128-255 as charset_set_other has them, else ASCII only
};

// The set a codeset name stands for, as nl_langinfo(CODESET) or the part of a
// locale name after '.' spells it ("UTF-8", "utf8", "ISO-8859-1", "iso885915").
Charset charset_of_codeset(const char* codeset);

// The set a locale name promises ("de_DE.ISO-8859-1", "C"), for a locale that
// is not installed: the first of LC_ALL, LC_CTYPE and LANG that is set decides.
Charset charset_of_locale_names(const char* lc_all, const char* lc_ctype, const char* lang);

// Whether the terminal that TERM names has the DEC special graphics set.
bool term_has_line_drawing(const char* term);

// The locale's own set (Other): unicode[b - 128] is the character of byte b,
// 0 where the byte is none on its own. Controls count as none.
void charset_set_other(const char32_t (&unicode)[128]);
// The same as the C library reads the bytes in the locale now in effect (a
// multibyte set that is not UTF-8 keeps its ASCII half only).
void charset_other_from_locale();

// The Unicode character of byte b in cs (bytes 128..255), 0 when it has none.
char32_t charset_unicode(Charset cs, unsigned char b);

// A code page 437 glyph on a terminal whose set is not UTF-8: one byte, from
// the locale's set (G0) or the line-drawing set (G1), or a blank in reverse
// video for the full block.
struct Glyph8 {
    char byte;
    bool line_drawing;  // sent with G1 (DEC special graphics) shifted in
    bool reverse;       // the full block: a blank with foreground and background swapped
};

// cs must not be Utf8. line_drawing: the terminal has the DEC set.
Glyph8 cp437_glyph8(unsigned char code, Charset cs, bool line_drawing);
