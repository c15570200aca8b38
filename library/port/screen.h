// The text screen's geometry and the cursor shapes: shared by the screen
// layer and the back ends that show it.
#pragma once

// Cursor shapes used by the suite: (start line << 8) | end line.
enum : int {
    CURSOR_HIDDEN = 0x2B2C,
    CURSOR_NORMAL = 0x0B0C,
    CURSOR_NEAR_BLOCK = 0x0106,
    CURSOR_TALL_BLOCK = 0x010A,
    CURSOR_THIN = 0x0607,
};

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;

// The timer on a terminal larger than the screen: what it shows grown to the
// whole terminal, its digits as a picture BIG_PICTURE_ROWS high ('#' a block)
// that the back end scales to the largest size that fits.
constexpr int BIG_PICTURE_ROWS = 5;
constexpr int BIG_PICTURE_COLS = 64;
constexpr int BIG_TEXT_LINES = 4;
struct BigTimer {
    char title[48];                                        // " Timer "
    char lines[BIG_TEXT_LINES][80];                        // the window's text rows, top to bottom
    char picture[BIG_PICTURE_ROWS][BIG_PICTURE_COLS + 1];  // the digits
    bool operator==(const BigTimer&) const = default;
};
