// Whole reads and writes on a descriptor.
#include "port/fdio.h"

#include <unistd.h>

#include <cerrno>

long read_some(int fd, void* p, std::size_t n, off_t off) {
    for (;;) {
        ssize_t r = off >= 0 ? ::pread(fd, p, n, off) : ::read(fd, p, n);
        // Only a call broken by a signal goes round again; a count of 0 at the end of the file
        // returns at once.
        if (r >= 0 || errno != EINTR) return static_cast<long>(r);
    }
}

std::size_t read_all(int fd, void* p, std::size_t n, off_t off, int* error) {
    auto* at = static_cast<unsigned char*>(p);
    std::size_t got = 0;
    if (error) *error = 0;
    while (got < n) {
        // Passing -1 keeps to plain read, which moves the descriptor's own offset; with off 100
        // and 30 bytes in, the next read is at 130.
        long r = read_some(fd, at + got, n - got, off >= 0 ? off + static_cast<off_t>(got) : -1);
        if (r < 0 && error) *error = errno;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

bool write_all(int fd, const void* p, std::size_t n, off_t off, WaitForRoom full, std::size_t* written) {
    const auto* at = static_cast<const unsigned char*>(p);
    std::size_t done = 0;
    bool ok = true;
    while (done < n) {
        ssize_t w = off >= 0 ? ::pwrite(fd, at + done, n - done, off + static_cast<off_t>(done))
                             : ::write(fd, at + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        // Without a callback a full descriptor ends the write like any other error, and errno
        // stays EAGAIN for the caller.
        if (w < 0 && errno == EAGAIN && full && full(fd)) continue;
        if (w == 0) errno = EIO;  // nothing taken and no reason given: it will not take more
        ok = false;
        break;
    }
    if (written) *written = done;
    return ok;
}
