// Code page 437: the Unicode glyph of every one of the 256 codes, as a PC
// text screen shows them (code 0 as a blank, 0x01-0x1F as their symbols).
#pragma once

extern const char32_t cp437_unicode[256];

// Encodes code's glyph as UTF-8 into out (at least 4 bytes); returns the length.
int cp437_utf8(unsigned char code, char* out);
