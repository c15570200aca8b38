/* The floor of the start-up benchmarks: the least a full-screen program does.
 * It sets raw mode, writes one frame (the bytes a program sent for its first
 * frame, read from the file it is given), waits for a key and restores the
 * terminal. Given more frames, it then starts itself on the rest, one program
 * change a key, as a round trip through the suite's programs does. Plain C: no
 * runtime beyond the C library is loaded. */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

static char frame[1 << 16];

int main(int argc, char** argv) {
    static const char restore[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
    struct termios saved, raw;
    ssize_t n = 0;
    char key;
    if (argc > 1) {
        int fd = open(argv[1], O_RDONLY);
        if (fd < 0) return 1;
        n = read(fd, frame, sizeof frame);
        close(fd);
        if (n < 0) return 1;
    }
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSADRAIN, &raw);
    if (write(1, frame, (size_t)n) != n) return 1;
    if (read(0, &key, 1) < 0) return 1;
    if (write(1, restore, sizeof restore - 1) < 0) return 1;
    tcsetattr(0, TCSADRAIN, &saved);
    if (argc > 2) execv("/proc/self/exe", argv + 1);
    return 0;
}
