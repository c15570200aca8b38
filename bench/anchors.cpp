/*
 * Reads a file to its end and keeps only the byte count.
 */
#include "anchors.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

long sequential_read(const char* path) {
    // Static, so only the first call pays for allocating it.
    static std::vector<char> buf(128 * 1024);
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return -1;
    long total = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += n;
    ::close(fd);
    return total;
}
