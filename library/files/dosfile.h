// Files as the programs see them: DOS paths on a Unix file system, names
// matched without regard to case, and text-mode reading.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Maps a DOS path ("C:\DATA\NEGS.BWN", "negs.bwn", "tvl2.txt") to a host path:
// "\" separates components, a drive prefix means the root, each component is
// matched without regard to case against what exists; a missing component is
// kept as typed. Returns false when the result does not fit.
bool dos_path(const char* dospath, char* out, int size);
// fopen through dos_path.
FILE* dos_fopen(const char* dospath, const char* mode);
// Opens a DOS path for reading only when it names a regular file: a FIFO
// would hold the open or the reads for ever and a device (a link to
// /dev/zero) never ends, so both, and a directory, give nullptr as a missing
// file does (errno EINVAL for them).
FILE* dos_fopen_regular(const char* dospath);
// A help file: the working directory first, then the installed data directory.
FILE* open_help_file(const char* name);
// The path of a shipped data file (share/torvela beside the binaries, then the
// configured data directory), or "" when neither holds it.
std::string shipped_file_path(const char* name);
// fgets of a text-mode stream: "\r" is dropped, byte 26 ends the file.
char* dos_fgets(char* buf, int n, FILE* fp);

// The same rule over any source of bytes, taken a block at a time:
// in.peek() shows the bytes that are next (empty at the end) and in.skip(k)
// takes k of them. A byte 26 is left in the source, so that every later read
// stops there too.
template <class Source>
char* dos_gets(char* buf, int n, Source& in) {
    if (!buf || n <= 0) return nullptr;
    int len = 0;
    bool done = false;
    while (!done && len < n - 1) {
        std::string_view block = in.peek();
        if (block.empty()) break;
        std::size_t k = 0;
        for (; k < block.size() && len < n - 1; ++k) {
            char c = block[k];
            if (c == 26) {
                done = true;
                break;
            }
            if (c == '\r') continue;
            buf[len++] = c;
            if (c == '\n') {
                ++k;
                done = true;
                break;
            }
        }
        in.skip(k);
    }
    buf[len] = '\0';
    return len == 0 && n > 1 ? nullptr : buf;
}
