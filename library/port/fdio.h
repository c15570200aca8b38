// Whole reads and writes on a descriptor, with the rules every caller needs
// once: a call broken by a signal (EINTR) is made again, and a short count
// goes on where it stopped.
#pragma once
#include <sys/types.h>

#include <cstddef>

// One read of up to n bytes (at off with pread when off >= 0), made again
// when a signal breaks it: the count, 0 at the end, -1 with errno on error.
long read_some(int fd, void* p, std::size_t n, off_t off = -1);
// Reads until n bytes are in, the file ends or an error stops it: the bytes
// read. *error, when given, is set to the errno of the error that stopped it,
// or 0.
std::size_t read_all(int fd, void* p, std::size_t n, off_t off = -1, int* error = nullptr);

// What a write does when the descriptor is full (EAGAIN, a non-blocking
// one): true to try again (after waiting for room), false to give up.
using WaitForRoom = bool (*)(int fd);
// Writes all n bytes (at off with pwrite when off >= 0, else at the
// descriptor's offset or, under O_APPEND, its end). False, with errno set,
// when a write failed, wrote nothing, or full said to give up. *written,
// when given, gets the bytes that went out either way.
bool write_all(int fd, const void* p, std::size_t n, off_t off = -1, WaitForRoom full = nullptr,
               std::size_t* written = nullptr);
