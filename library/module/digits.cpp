// Block-character digits: each glyph is a 5-row picture, '#' the full block.
#include "module/digits.h"

#include "window/twindow.h"

namespace {

constexpr int DIGIT_W = 4;

constexpr const char* glyphs[10][BIG_ROWS] = {
    {"####", "#  #", "#  #", "#  #", "####"}, {"  # ", " ## ", "  # ", "  # ", " ###"},
    {"####", "   #", "####", "#   ", "####"}, {"####", "   #", " ###", "   #", "####"},
    {"#  #", "#  #", "####", "   #", "   #"}, {"####", "#   ", "####", "   #", "####"},
    {"####", "#   ", "####", "#  #", "####"}, {"####", "   #", "   #", "   #", "   #"},
    {"####", "#  #", "####", "#  #", "####"}, {"####", "#  #", "####", "   #", "####"},
};

bool drawable(char c) { return (c >= '0' && c <= '9') || c == '.'; }
int glyph_width(char c) { return c == '.' ? 1 : DIGIT_W; }

}  // namespace

int big_width(const char* text) {
    int w = 0;
    for (const char* p = text; *p; ++p)
        if (drawable(*p)) w += (w ? 1 : 0) + glyph_width(*p);
    return w;
}

void draw_big(WINDOW* wnd, int x, int y, const char* text) {
    for (const char* p = text; *p; ++p) {
        if (!drawable(*p)) continue;
        for (int row = 0; row < BIG_ROWS; ++row) {
            const char* line = *p == '.' ? (row == BIG_ROWS - 1 ? "#" : " ") : glyphs[*p - '0'][row];
            for (int k = 0; k < glyph_width(*p); ++k) {
                wcursor(wnd, x + k, y + row);
                wputchar(wnd, line[k] == '#' ? FULL_BLOCK : ' ');
            }
        }
        x += glyph_width(*p) + 1;
    }
}
