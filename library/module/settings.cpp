// The settings file: read as a regular file only and bounded, written by
// replacing it whole so that a reader never sees half of it.
#include "module/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/workdir.h"
#include "port/fdio.h"

namespace {
constexpr std::size_t MAX_SETTINGS = 4096;  // a few lines; anything larger is not ours
}

std::string settings_path() {
    std::string dir = suite_dir();
    return dir.empty() ? dir : dir + "/settings";
}

int read_count_in(const std::string& path) {
    if (path.empty()) return -1;
    // Non-blocking and without following a link: a FIFO or a device planted
    // there cannot hold the program, and only a regular file is read.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    char buf[MAX_SETTINGS + 1];
    std::size_t n = 0;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(MAX_SETTINGS))
        n = read_all(fd, buf, MAX_SETTINGS);
    close(fd);
    buf[n] = '\0';
    for (char* line = buf; line && *line;) {
        char* next = std::strchr(line, '\n');
        if (next) *next++ = '\0';
        static constexpr char key[] = "count-in ";
        if (std::strncmp(line, key, sizeof key - 1) == 0) {
            const char* v = line + sizeof key - 1;
            if (v[0] >= '0' && v[0] <= '5' && v[1] == '\0') return v[0] - '0';
        }
        line = next;
    }
    return -1;
}

bool write_count_in(const std::string& path, int seconds) {
    if (path.empty() || seconds < 0 || seconds > 5) return false;
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    char text[32];
    int len = std::snprintf(text, sizeof text, "count-in %d\n", seconds);
    bool ok = len > 0 && write_all(fd, text, static_cast<std::size_t>(len)) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) (void)unlink(tmp.c_str());
    return ok;
}
