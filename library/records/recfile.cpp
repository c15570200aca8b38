// Record files of the printing modules: field codecs, the search by
// identifier, locks, and in-place and appended writes.
#include "records/recfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "files/dosfile.h"
#include "port/fdio.h"

// ---- field codecs -------------------------------------------------------

void put_i16(unsigned char* p, int v) {
    auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}

int get_i16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

static void put_u64(unsigned char* p, std::uint64_t u) {
    for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}

static std::uint64_t get_u64(const unsigned char* p) {
    std::uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return u;
}

void put_f64(unsigned char* p, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    put_u64(p, u);
}

double get_f64(const unsigned char* p) {
    std::uint64_t u = get_u64(p);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void put_f32(unsigned char* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}

float get_f32(const unsigned char* p) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void put_text(unsigned char* p, int width, const char* s) {
    int n = 0;
    while (n < width && s[n]) ++n;
    std::memcpy(p, s, static_cast<std::size_t>(n));
    std::memset(p + n, 0, static_cast<std::size_t>(width - n));
}

void get_text(char* s, int width, const unsigned char* p) {
    std::memcpy(s, p, static_cast<std::size_t>(width));
    s[width] = '\0';
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

float get_filter(const unsigned char* p, float max) {
    float v = std::round(get_f32(p));
    // + 0.0f: -0 becomes 0, which prints without its sign.
    return v >= 0.0f && v <= max ? v + 0.0f : 0.0f;
}

// ---- search and writes --------------------------------------------------

// Identifiers often share a prefix ("ROLL 0001", "ROLL 0002"): the first
// byte, the end of the text and its last byte turn almost every record away
// before the full comparison.
static bool same_id(const unsigned char* field, const char* id, std::size_t len) {
    if (len == 0) return field[0] == 0;
    return field[0] == static_cast<unsigned char>(id[0]) && (len == REC_ID_BYTES || field[len] == 0) &&
           field[len - 1] == static_cast<unsigned char>(id[len - 1]) && std::memcmp(field, id, len) == 0;
}

int search_block_records(int recsize) {
    return recsize > 0 && recsize < REC_BLOCK_BYTES ? REC_BLOCK_BYTES / recsize : 1;
}

// Fills up to n bytes from off; fewer only at the end of the file or on an
// error, which both end the search.
static long read_block(int fd, unsigned char* p, long n, off_t off) {
    return n > 0 ? static_cast<long>(read_all(fd, p, static_cast<std::size_t>(n), off)) : 0;
}

// The search in whole-record blocks. When rec is given and the record found
// lies whole in the file, it is copied there and *whole is set.
static long scan(int fd, const char* id, int recsize, int block_records, unsigned char* rec, bool* whole) {
    if (whole) *whole = false;
    std::size_t len = std::strlen(id);
    if (recsize < REC_ID_BYTES || block_records < 1 || len > REC_ID_BYTES) return -1;
    const long block = static_cast<long>(block_records) * recsize;
    std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[static_cast<std::size_t>(block)]);
    if (!buf) return -1;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (off_t off = 0;; off += block) {
        long got = read_block(fd, buf.get(), block, off);
        long n = got / recsize;
        for (long k = 0; k < n; ++k) {
            const unsigned char* r = buf.get() + k * recsize;
            if (same_id(r, id, len)) {
                if (rec) std::memcpy(rec, r, static_cast<std::size_t>(recsize));
                if (whole) *whole = true;
                return static_cast<long>(off + k * recsize);
            }
        }
        // A record cut off by the end of the file still counts as found once
        // its whole identifier is there.
        if (got % recsize >= REC_ID_BYTES && same_id(buf.get() + n * recsize, id, len))
            return static_cast<long>(off + n * recsize);
        if (got < block) return -1;
    }
}

long search_records(int fd, const char* id, int recsize, int block_records) {
    return scan(fd, id, recsize, block_records, nullptr, nullptr);
}

long find_record(FILE* fp, const char* id, int recsize) {
    int fd = fileno(fp);
    if (fd < 0 || std::fflush(fp) != 0) return -1;
    long pos = search_records(fd, id, recsize, search_block_records(recsize));
    if (pos < 0) return -1;
    return std::fseek(fp, pos, SEEK_SET) == 0 ? pos : -1;
}

// Writes go straight to the descriptor so that a failure is seen here and no
// stdio buffer is left to be written out later behind a truncation. Under
// O_APPEND every write goes to the end, so off only says where that is.
static bool write_at(int fd, bool append, off_t off, const unsigned char* p, long n) {
    return n <= 0 || write_all(fd, p, static_cast<std::size_t>(n), append ? -1 : off);
}

static bool append_mode(int fd) { return (::fcntl(fd, F_GETFL) & O_APPEND) != 0; }

static bool write_at_fd(int fd, long pos, const unsigned char* rec, int recsize) {
    return pos >= 0 && write_at(fd, append_mode(fd), pos, rec, recsize);
}

static bool append_fd(int fd, const unsigned char* rec, int recsize) {
    static const unsigned char zeros[512] = {};
    struct stat st;
    if (recsize <= 0 || recsize > static_cast<int>(sizeof zeros) || ::fstat(fd, &st) != 0) return false;
    off_t len = st.st_size;
    long pad = len % recsize ? static_cast<long>(recsize - len % recsize) : 0;
    bool app = append_mode(fd);
    bool ok = write_at(fd, app, len, zeros, pad) && write_at(fd, app, len + pad, rec, recsize);
    if (!ok && ::ftruncate(fd, len) != 0) return false;
    return ok;
}

bool write_record_at(FILE* fp, long pos, const unsigned char* rec, int recsize) {
    int fd = fileno(fp);
    return fd >= 0 && std::fflush(fp) == 0 && write_at_fd(fd, pos, rec, recsize);
}

bool append_record(FILE* fp, const unsigned char* rec, int recsize) {
    int fd = fileno(fp);
    return fd >= 0 && std::fflush(fp) == 0 && append_fd(fd, rec, recsize);
}

// ---- locks ----------------------------------------------------------------

// fcntl record locks over the whole file: they are POSIX, and they are the
// locks that network file systems carry between machines, where a shared
// darkroom directory is likely to live (flock is not POSIX, and over NFS it is
// at best emulated by these). They belong to the process and fall with the
// first close of any descriptor of the file, so each read or save opens the
// file exactly once.
//
// The wait is a non-blocking try every 20 ms until the clock passes the bound:
// no alarm, no signal of our own, and a signal that arrives meanwhile is left
// to the terminal's handlers.
static bool lock_file(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however long it grows
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REC_LOCK_WAIT_MS);
    for (;;) {
        if (::fcntl(fd, F_SETLK, &fl) == 0) return true;
        // A file system without locks at all lets nobody lock: go ahead as before.
        // EOPNOTSUPP and ENOTSUP are one number on Linux, two elsewhere.
        // NOLINTNEXTLINE(misc-redundant-expression)
        if (errno == EINVAL || errno == EOPNOTSUPP || errno == ENOTSUP) return true;
        if (errno != EINTR && errno != EACCES && errno != EAGAIN && errno != ENOLCK) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        struct timespec pause = {0, 20'000'000L};
        (void)::nanosleep(&pause, nullptr);
    }
}

static void unlock_file(int fd) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    (void)::fcntl(fd, F_SETLK, &fl);
}

// Opens a record file by its host path. Only a plain file holds records: a
// FIFO would block the open or the reads for ever and a device never ends,
// so both are refused (O_NONBLOCK keeps the open itself from waiting).
static int open_host(const char* path, int flags) {
    if (path[0] == '\0') return -1;
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        (void)::close(fd);  // nothing was read or written
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A file to write into. In a directory that others can write to, a link may
// have been planted by another user to make us write into a file of ours: a
// link is followed only when it belongs to us or to root, and the file opened
// must be the one it named when it was checked. Anything else is opened
// without following a link (one swapped in meanwhile fails the open).
static int open_for_writing(const char* path, int flags) {
    struct stat link {};
    if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return open_host(path, flags | O_NOFOLLOW);
    struct stat target {};
    if ((link.st_uid != ::geteuid() && link.st_uid != 0) || ::stat(path, &target) != 0) {
        errno = ELOOP;  // another's link, or one that names nothing: never created through
        return -1;
    }
    int fd = open_host(path, flags);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != target.st_dev || st.st_ino != target.st_ino)) {
        (void)::close(fd);  // nothing written
        errno = ELOOP;
        return -1;
    }
    return fd;
}

static int open_record(const char* dosname, int flags) {
    char path[4096];
    if (!dos_path(dosname, path, sizeof path)) return -1;
    return flags == O_RDONLY ? open_host(path, flags) : open_for_writing(path, flags);
}

static int close_with(int fd, bool ok) {
    if (::close(fd) != 0) ok = false;
    return ok ? 0 : 4;
}

// A file removed by the failed first save of another instance while this one
// waited for its lock: it holds nothing and its name is free again.
static bool removed(int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_nlink == 0;
}

// The file this save created, and could not write its record into, goes
// again (still under the lock, so that whoever opened it meanwhile sees it
// removed), so that the directory is as it was.
static void remove_created(int fd, const char* path) {
    struct stat mine {
    }, now{};
    if (::fstat(fd, &mine) == 0 && ::lstat(path, &now) == 0 && mine.st_dev == now.st_dev &&
        mine.st_ino == now.st_ino)
        (void)::unlink(path);
}

// ---- read and save ------------------------------------------------------

int read_record_file(const char* total_file_name, const char* id, unsigned char* rec, int recsize) {
    int fd = open_record(total_file_name, O_RDONLY);
    if (fd < 0) return 4;
    if (!lock_file(fd, F_RDLCK) || removed(fd)) {
        (void)::close(fd);
        return 4;
    }
    bool whole = false;
    // A matching record cut short by the end of the file is no record.
    long pos = scan(fd, id, recsize, search_block_records(recsize), rec, &whole);
    (void)::close(fd);  // only read from: closing it cannot lose anything
    return pos >= 0 && whole ? 0 : 5;
}

int read_record_at(const char* total_file_name, long index, unsigned char* rec, int recsize) {
    int fd = open_record(total_file_name, O_RDONLY);
    if (fd < 0) return 4;
    if (!lock_file(fd, F_RDLCK) || removed(fd)) {
        (void)::close(fd);
        return 4;
    }
    bool whole = index >= 0 && recsize > 0 &&
                 read_block(fd, rec, recsize, static_cast<off_t>(index) * recsize) == recsize;
    (void)::close(fd);  // only read from
    return whole ? 0 : 5;
}

int each_record(const char* name, bool dos_name, int recsize,
                bool (*visit)(const unsigned char* rec, long index, void* ctx), void* ctx, long* tail) {
    if (tail) *tail = 0;
    int fd = dos_name ? open_record(name, O_RDONLY) : open_host(name, O_RDONLY);
    if (fd < 0) return 4;
    if (recsize < 1 || !lock_file(fd, F_RDLCK) || removed(fd)) {
        (void)::close(fd);
        return 4;
    }
    const int block_records = search_block_records(recsize);
    const long block = static_cast<long>(block_records) * recsize;
    std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[static_cast<std::size_t>(block)]);
    if (!buf) {
        (void)::close(fd);
        return 4;
    }
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    long index = 0;
    for (off_t off = 0;; off += block) {
        long got = read_block(fd, buf.get(), block, off);
        long n = got / recsize;
        bool go_on = true;
        for (long k = 0; k < n && go_on; ++k) go_on = visit(buf.get() + k * recsize, index++, ctx);
        if (!go_on) break;
        if (got < block) {
            if (tail) *tail = got % recsize;
            break;
        }
    }
    (void)::close(fd);  // only read from
    return 0;
}

SaveNote last_save;

// Notes a save that went through: pos of the record written, -1 for the
// last one (appended).
static bool noted(int fd, bool ok, SaveKind kind, long pos, int recsize) {
    if (!ok) return false;
    struct stat st;
    long count = ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size / recsize) : 0;
    last_save = {kind, pos >= 0 ? pos / recsize : count - 1, count};
    return true;
}

int open_record_reader(const char* total_file_name, int recsize, RecordReader* r) {
    r->fd = -1;
    r->recsize = recsize;
    if (recsize < 1) return 4;
    int fd = open_record(total_file_name, O_RDONLY);
    if (fd < 0) return 4;
    // Locked once here too, so that a file held by a save is error 4 at once.
    if (!lock_file(fd, F_RDLCK) || removed(fd)) {
        (void)::close(fd);
        return 4;
    }
    unlock_file(fd);
    r->fd = fd;
    return 0;
}

long reader_count(const RecordReader& r) {
    struct stat st;
    return r.fd >= 0 && ::fstat(r.fd, &st) == 0 ? static_cast<long>(st.st_size / r.recsize) : 0;
}

long reader_read(const RecordReader& r, long first, long n, unsigned char* out) {
    if (r.fd < 0 || first < 0 || n < 1) return 0;
    if (!lock_file(r.fd, F_RDLCK)) return -1;
    long got = read_block(r.fd, out, n * r.recsize, static_cast<off_t>(first) * r.recsize);
    unlock_file(r.fd);
    return got / r.recsize;
}

void close_record_reader(RecordReader* r) {
    if (r->fd >= 0) (void)::close(r->fd);  // only read from
    r->fd = -1;
}

int save_record_file_with(const char* total_file_name, const char* id, const unsigned char* rec, int recsize,
                          bool (*replace)(void* ctx), void* ctx) {
    last_save = SaveNote{};
    const int block = search_block_records(recsize);
    char path[4096];
    if (!dos_path(total_file_name, path, sizeof path) || path[0] == '\0') return 4;
    // A file created or removed by another instance between the open and the
    // lock sends the save round again; a few rounds are plenty.
    for (int round = 0; round < 8; ++round) {
        int fd = open_for_writing(path, O_RDWR);
        bool made = false;
        if (fd < 0 && errno == ENOENT) {
            // O_EXCL: no link is followed, and a file another instance made
            // first is opened as an existing one in the next round.
            fd = open_host(path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND);
            if (fd < 0 && errno == EEXIST) continue;
            made = fd >= 0;
        }
        if (fd < 0) return 4;
        if (!lock_file(fd, F_WRLCK)) {
            (void)::close(fd);  // nothing written
            return 4;
        }
        if (removed(fd)) {
            (void)::close(fd);
            continue;
        }
        if (made) {
            // Another instance may have locked the new file first and saved
            // into it: then it is searched like any other.
            struct stat st;
            if (::fstat(fd, &st) == 0 && st.st_size > 0) {
                (void)::close(fd);
                continue;
            }
            bool ok = append_fd(fd, rec, recsize);
            if (!ok) remove_created(fd, path);
            return close_with(fd, noted(fd, ok, SAVE_APPENDED, -1, recsize));
        }
        long pos = scan(fd, id, recsize, block, nullptr, nullptr);
        if (pos < 0)
            return close_with(fd, noted(fd, append_fd(fd, rec, recsize), SAVE_APPENDED, -1, recsize));
        // The question waits for a person: holding the lock meanwhile would make
        // every other instance's read and save fail. So it is asked unlocked,
        // and after a yes the record is looked for again under a new lock.
        unlock_file(fd);
        if (!replace(ctx)) return close_with(fd, true);
        if (!lock_file(fd, F_WRLCK)) {
            (void)::close(fd);
            return 4;
        }
        pos = scan(fd, id, recsize, block, nullptr, nullptr);
        return close_with(fd, pos >= 0
                                  ? noted(fd, write_at_fd(fd, pos, rec, recsize), SAVE_REPLACED, pos, recsize)
                                  : noted(fd, append_fd(fd, rec, recsize), SAVE_APPENDED, -1, recsize));
    }
    return 4;
}
