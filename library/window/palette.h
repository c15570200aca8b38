// The darkroom palette: every PC attribute as red and black only, for a
// screen beside the enlarger. A pure table; the screen layer applies it to
// the cells it presents, so the programs' own cells keep their attributes.
#pragma once
#include <array>

namespace palette {

// PC colour numbers in the attribute (bits 0-2 foreground, 4-6 background).
constexpr int BLACK = 0, RED = 4;
constexpr int BRIGHT = 8, BLINK = 0x80;

// Luminance of the 16 PC colours (ITU-R 601 luma of the CGA palette, x10):
// which of text and ground is the lighter decides the darkroom polarity.
constexpr std::array<int, 16> luma = {0,   194,  998,  1192, 508,  702,  1007, 1700,
                                      850, 1044, 1848, 2042, 1358, 1552, 2356, 2550};

// Light text on a darker ground (the suite's forms, help and times windows,
// the function-key boxes, the error windows) becomes red on black, bright
// red when the text is bright. Dark text on a lighter ground (reverse, the
// black-on-white dialogs and menus) becomes black on red. Text the ground
// hides stays hidden, as black on black. Blink stays blink. An accent is
// always the other polarity of the area it lies in (light on red inside
// black on white, black on white inside light on black), so it stays apart.
constexpr unsigned char darkroom(unsigned char attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 7, blink = attr & BLINK;
    int out;
    // Dark grey is "bright black" but shows dimmer than light grey: plain red.
    bool bright = (attr & BRIGHT) && fg != BRIGHT;
    if (luma[fg] > luma[bg])
        out = bright ? RED | BRIGHT : RED;
    else if (luma[fg] < luma[bg])
        out = (RED << 4) | BLACK;
    else
        out = BLACK;
    return static_cast<unsigned char>(out | blink);
}

constexpr std::array<unsigned char, 256> make_table() {
    std::array<unsigned char, 256> t{};
    for (int a = 0; a < 256; ++a) t[a] = darkroom(static_cast<unsigned char>(a));
    return t;
}

inline constexpr std::array<unsigned char, 256> darkroom_table = make_table();

}  // namespace palette
