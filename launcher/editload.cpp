// Loading the parameter file into the editor's buffer: the file is read in
// large blocks and cut into records in memory, by the same text-mode rules
// as a line-by-line read ("\r" dropped, byte 26 ends the file, a record ends
// after 70 characters or at a line feed, a NUL cuts the rest of its record).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "files/dosfile.h"
#include "port/fdio.h"
#include "tvl2.h"

namespace tvl2 {

namespace {

constexpr auto RECORD = static_cast<std::size_t>(RECORD_SIZE);

// Reads up to n more bytes after the `have` that data already holds, and cuts
// them at the first byte 26 (nothing after it is ever read). The size comes
// from the descriptor, so a file is read in one pass into a buffer of its own
// size. False on a read error.
bool read_on(int fd, std::string& data, std::size_t have, std::size_t n) {
    data.resize(have + n);
    int err = 0;
    std::size_t got = read_all(fd, data.data() + have, n, -1, &err);
    if (err != 0) return false;
    const void* eof = std::memchr(data.data() + have, 26, got);
    data.resize(eof ? static_cast<std::size_t>(static_cast<const char*>(eof) - data.data()) : have + got);
    return true;
}

// Walks the text record by record. Between the bytes that need care (NUL,
// line feed, carriage return) the records are plain 70-byte runs, taken whole.
class Records {
public:
    explicit Records(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {
        for (int k = 0; k < 3; ++k) next_[k] = find(k);
    }

    // Whole plain records from here on before the next byte that needs care.
    std::size_t plain_ahead() {
        const char* special = end_;
        for (int k = 0; k < 3; ++k) {
            if (next_[k] < p_) next_[k] = find(k);
            special = std::min(special, next_[k]);
        }
        return static_cast<std::size_t>(special - p_) / RECORD;
    }
    const char* at() const { return p_; }
    void skip(std::size_t records) { p_ += records * RECORD; }
    bool done() const { return p_ >= end_; }

    // The next record the slow way, as a line-by-line read takes it: up to 70
    // characters without "\r", ending after a line feed, then cut at a NUL.
    // False when no character is left.
    bool take(char* out, std::size_t* len) {
        std::size_t n = 0;
        while (n < RECORD && p_ < end_) {
            char c = *p_++;
            if (c == '\r') continue;
            out[n++] = c;
            if (c == '\n') break;
        }
        if (n == 0) return false;
        const void* nul = std::memchr(out, '\0', n);
        *len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - out) : n;
        return true;
    }

private:
    static constexpr char care[3] = {'\0', '\n', '\r'};
    const char* find(int k) const {
        const void* hit = std::memchr(p_, care[k], static_cast<std::size_t>(end_ - p_));
        return hit ? static_cast<const char*>(hit) : end_;
    }
    const char* p_;
    const char* end_;
    const char* next_[3];
};

// One record into its line of the buffer: the line feed that ends it is not
// text and becomes a blank.
void put_line(char* line, const char* rec, std::size_t len) {
    std::memcpy(line, rec, len);
    if (len > 0 && rec[len - 1] == '\n') line[len - 1] = ' ';
}

}  // namespace

namespace {

// The first nlines records of text into buf (blank-filled); returns where
// the text goes on after them, or npos when it ran out first.
std::size_t take_lines(const std::string& text, char* buf, int nlines) {
    std::memset(buf, ' ', static_cast<std::size_t>(nlines) * RECORD);
    Records r(text);
    char rec[RECORD];
    std::size_t len = 0;
    int n = 0;
    while (n < nlines && !r.done()) {
        std::size_t plain = std::min(r.plain_ahead(), static_cast<std::size_t>(nlines - n));
        if (plain > 0) {
            std::memcpy(buf + static_cast<std::size_t>(n) * RECORD, r.at(), plain * RECORD);
            r.skip(plain);
            n += static_cast<int>(plain);
            continue;
        }
        if (!r.take(rec, &len)) break;
        put_line(buf + static_cast<std::size_t>(n) * RECORD, rec, len);
        ++n;
    }
    return n < nlines ? std::string::npos : static_cast<std::size_t>(r.at() - text.data());
}

// The records beyond the buffer are kept as read, line feeds included:
// compacted in place, from its first byte on, as a text-mode read takes them.
// Plain records, the common case, stay where they are.
void keep_rest(std::string& text) {
    Records r(text);
    char rec[RECORD];
    std::size_t len = 0, out = 0;
    while (!r.done()) {
        std::size_t plain = r.plain_ahead();
        if (plain > 0) {
            if (r.at() != text.data() + out) std::memmove(text.data() + out, r.at(), plain * RECORD);
            out += plain * RECORD;
            r.skip(plain);
            continue;
        }
        if (!r.take(rec, &len)) break;
        std::memcpy(text.data() + out, rec, len);  // never ahead of what was read
        out += len;
    }
    text.resize(out);
}

// The first block read of a large file: enough for the buffer's lines in any
// file but one padded with carriage returns, which takes the slow way.
constexpr std::size_t HEAD = 1 << 18;

}  // namespace

void take_records(std::string& text, char* buf, int nlines, std::string& rest) {
    std::size_t at = take_lines(text, buf, nlines);
    if (at == std::string::npos || at >= text.size()) {
        rest.clear();
        return;
    }
    text.erase(0, at);
    keep_rest(text);
    rest = std::move(text);
}

FileId loaded;

bool load_file(const char* dosname) {
    std::memset(bf, ' ', sizeof bf);
    overflow.clear();
    loaded = FileId{};
    char path[4096];
    if (!dos_path(dosname, path, sizeof path) || !path[0]) return true;
    // Opened once, without blocking (a FIFO would wait for a writer) and
    // without following a link swapped in meanwhile; only a regular file is
    // text, and its size bounds what is read.
    Target t;
    int fd = open_target(path, t, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        (void)close(fd);  // read only
        return false;
    }
    loaded = file_id(st);
    auto size = static_cast<std::size_t>(st.st_size);
    std::string text;
    bool ok = true;
    // A head shorter than asked for ended at a byte 26 or a file cut meanwhile.
    if (size > HEAD && (ok = read_on(fd, text, 0, HEAD)) && text.size() == HEAD) {
        // The buffer's lines come from the first block and the rest is read
        // straight into its own string: nothing of a large file is moved.
        // Lines must end inside the block, or the last might be cut short.
        std::size_t at = take_lines(text, bf, BUFFER_LINES);
        if (at < text.size()) {
            std::size_t tail = text.size() - at;
            overflow.reserve(tail + size - HEAD);
            overflow.assign(text, at, tail);
            std::string().swap(text);
            ok = read_on(fd, overflow, tail, size - HEAD);
            (void)close(fd);
            if (!ok) return false;
            keep_rest(overflow);
            return true;
        }
        ok = read_on(fd, text, HEAD, size - HEAD);  // lines padded out: the slow way
    } else if (size <= HEAD) {
        ok = read_on(fd, text, 0, size);
    }
    (void)close(fd);  // read only: everything it could fail on is behind us
    if (!ok) return false;
    take_records(text, bf, BUFFER_LINES, overflow);
    return true;
}

}  // namespace tvl2
