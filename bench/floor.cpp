// The floor of the start-up benchmark: the least a full-screen program does.
// It sets up the terminal, draws one 80x25 frame of coloured box-drawing
// cells, waits for a key, and restores the terminal.
#include <termios.h>
#include <unistd.h>

#include <string>

int main() {
    termios saved{}, raw{};
    tcgetattr(0, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSAFLUSH, &raw);
    std::string out = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[H\x1b[97;44m";
    for (int row = 0; row < 25; ++row) {
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        for (int col = 0; col < 80; ++col)
            out += (row == 0 || row == 24 || col == 0 || col == 79) ? "\xe2\x95\x90" : " ";
    }
    if (write(1, out.data(), out.size()) < 0) return 1;
    char key;
    if (read(0, &key, 1) < 0) return 1;
    const char restore[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
    if (write(1, restore, sizeof restore - 1) < 0) return 1;
    tcsetattr(0, TCSAFLUSH, &saved);
    return 0;
}
