// The grown timer's layout and its bytes.
#include "codec_big.h"

#include <algorithm>
#include <cstring>

namespace {

// Frame, a blank row, the first text line, a blank row, the digits, a blank
// row, the other text lines.
constexpr int ROWS_AROUND = 2 + 3 + (BIG_TEXT_LINES - 1) + 1;

int picture_width(const BigTimer& t) {
    int w = 0;
    for (const auto& row : t.picture) w = std::max(w, static_cast<int>(strnlen(row, BIG_PICTURE_COLS)));
    return w;
}

void put(std::string& row, int x, const char* text) {
    if (x < 0) return;
    for (std::size_t k = 0, at = static_cast<std::size_t>(x); text[k] && at + 1 < row.size(); ++k, ++at)
        row[at] = text[k] == '#' ? '?' : text[k];
}

}  // namespace

int big_scale(int cols, int rows, int picture_cols) {
    if (picture_cols <= 0 || cols < 4 || rows <= ROWS_AROUND) return 0;
    int s = std::min((cols - 4) / picture_cols, (rows - ROWS_AROUND) / BIG_PICTURE_ROWS);
    return s >= 2 ? s : 0;
}

std::vector<std::string> big_layout(const BigTimer& t, int cols, int rows) {
    std::vector<std::string> out(static_cast<std::size_t>(rows),
                                 std::string(static_cast<std::size_t>(cols), ' '));
    if (cols < 4 || rows < 3) return out;
    // The frame in plain characters: one set for every terminal.
    for (int x = 0; x < cols; ++x) out[0][x] = out[rows - 1][x] = '-';
    for (int y = 0; y < rows; ++y) out[y][0] = out[y][cols - 1] = '|';
    out[0][0] = out[0][cols - 1] = out[rows - 1][0] = out[rows - 1][cols - 1] = '+';
    int tl = static_cast<int>(strnlen(t.title, sizeof t.title));
    put(out[0], std::max(1, (cols - tl) / 2), t.title);
    put(out[2], 1, t.lines[0]);
    int w = picture_width(t), s = big_scale(cols, rows, w);
    int top = 4;
    if (s > 0) {
        int left = (cols - w * s) / 2;
        for (int r = 0; r < BIG_PICTURE_ROWS * s; ++r)
            for (int c = 0; c < w * s; ++c)
                if (t.picture[r / s][c / s] == '#') out[top + r][left + c] = '#';
    }
    int y = top + BIG_PICTURE_ROWS * (s > 0 ? s : 1) + 1;
    for (int k = 1; k < BIG_TEXT_LINES && y < rows - 1; ++k, ++y) put(out[y], 1, t.lines[k]);
    return out;
}

std::string render_big(const std::vector<std::string>& shown, const std::vector<std::string>& want,
                       bool darkroom) {
    const char* plain = darkroom ? "\x1b[0;31;40m" : "\x1b[0m";
    const char* block = darkroom ? "\x1b[0;7;31;40m" : "\x1b[0;7m";
    std::string out;
    bool fresh = shown.size() != want.size();
    if (fresh) out += std::string(plain) + "\x1b[2J\x1b[?25l";
    for (std::size_t y = 0; y < want.size(); ++y) {
        if (!fresh && shown[y] == want[y]) continue;
        out += "\x1b[" + std::to_string(y + 1) + ";1H" + plain;
        bool in_block = false;
        for (char c : want[y]) {
            bool b = c == '#';
            if (b != in_block) out += b ? block : plain;
            in_block = b;
            out += b ? ' ' : c;
        }
        if (in_block) out += plain;
    }
    return out;
}
