// The floor of the start-up benchmarks: the least a full-screen program of
// this suite does. It sets raw mode, writes one frame (the bytes a program
// sent for its first frame, read from the file it is given), waits for a key
// and restores the terminal. Given more frames, it then starts itself on the
// rest, one program change a key, as a round trip through the suite's
// programs does. It is C++ and linked as the programs are (the shared C and
// C++ runtimes, the same link options), so that a ratio against it is the
// programs' own work, not the loading of a runtime the floor would lack.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    static const char restore[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
    std::string frame;
    if (argc > 1) {
        int fd = open(argv[1], O_RDONLY);
        if (fd < 0) return 1;
        std::vector<char> buf(1 << 16);
        ssize_t n = read(fd, buf.data(), buf.size());
        close(fd);
        if (n < 0) return 1;
        frame.assign(buf.data(), static_cast<std::size_t>(n));
    }
    termios saved{}, raw{};
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSADRAIN, &raw);
    if (write(1, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return 1;
    char key = 0;
    if (read(0, &key, 1) < 0) return 1;
    if (write(1, restore, sizeof restore - 1) < 0) return 1;
    tcsetattr(0, TCSADRAIN, &saved);
    if (argc > 2) execv("/proc/self/exe", argv + 1);
    return 0;
}
