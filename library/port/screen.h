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
