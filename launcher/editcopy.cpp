// The copy of the old text for a save in place. A copy ends in a trailer
// (a mark, the text's length, the device and inode of its file, each eight
// bytes little-endian), so that a copy cut short is known and never put back,
// and a copy is put back only into the file it was taken from.
#include "editcopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/dosfile.h"
#include "files/workdir.h"
#include "port/fdio.h"
#include "tvl2.h"

namespace tvl2 {

namespace {

constexpr char MARK[8] = {'T', 'V', 'L', '2', 'O', 'L', 'D', '1'};
constexpr std::size_t TRAILER = 32;

void put64(unsigned char* p, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
}

std::uint64_t get64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
    return v;
}

// Copies n bytes of from (from offset 0) to the start of to.
bool copy_bytes(int from, int to, std::uint64_t n) {
    static char buf[1 << 16];
    std::uint64_t done = 0;
    while (done < n) {
        std::size_t want = n - done < sizeof buf ? static_cast<std::size_t>(n - done) : sizeof buf;
        long got = read_some(from, buf, want, static_cast<off_t>(done));
        if (got <= 0) return false;  // a copy shorter than its trailer says
        if (!write_all(to, buf, static_cast<std::size_t>(got), static_cast<off_t>(done))) return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Where a copy of the file name (st) may go: beside it under "." + name +
// ".old"; in the suite directory and /var/tmp under a name of its own device
// and inode, for a directory that takes no new file.
struct Place {
    int dir;
    std::string name;
};

int place_dir(int k, int beside) {
    if (k == 0) return fcntl(beside, F_DUPFD_CLOEXEC, 0);
    std::string d = k == 1 ? suite_dir() : "/var/tmp";
    return d.empty() ? -1 : open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string place_name(int k, const std::string& name, const struct stat& st) {
    if (k == 0) return "." + name + ".old";
    return ".tvl2-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".old";
}

constexpr int PLACES = 3;

// The copy's text length and the device and inode it was taken from; false
// when its trailer is not whole (a copy cut short).
bool trailer(int fd, std::uint64_t* length, std::uint64_t* dev, std::uint64_t* ino) {
    struct stat cs;
    if (fstat(fd, &cs) != 0 || cs.st_size < static_cast<off_t>(TRAILER)) return false;
    unsigned char t[TRAILER];
    if (read_all(fd, t, TRAILER, cs.st_size - static_cast<off_t>(TRAILER)) != TRAILER) return false;
    *length = get64(t + 8);
    *dev = get64(t + 16);
    *ino = get64(t + 24);
    return std::memcmp(t, MARK, 8) == 0 && *length + TRAILER == static_cast<std::uint64_t>(cs.st_size);
}

// The copy's text length, when it is whole and was taken from the file st.
bool copy_of(int fd, const struct stat& st, std::uint64_t* length) {
    std::uint64_t dev = 0, ino = 0;
    return trailer(fd, length, &dev, &ino) && dev == static_cast<std::uint64_t>(st.st_dev) &&
           ino == static_cast<std::uint64_t>(st.st_ino);
}

// A copy that this user made and no save holds now: open and locked.
int open_copy(int dir, const std::string& name) {
    int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat cs;
    if (fstat(fd, &cs) != 0 || !S_ISREG(cs.st_mode) || cs.st_uid != geteuid() || cs.st_nlink != 1 ||
        flock(fd, LOCK_EX | LOCK_NB) != 0) {
        (void)close(fd);  // read only
        return -1;
    }
    return fd;
}

}  // namespace

bool make_copy(int dir, const std::string& name, int fd, const struct stat& st, OldCopy& c) {
    unsigned char t[TRAILER];
    std::memcpy(t, MARK, 8);
    put64(t + 8, static_cast<std::uint64_t>(st.st_size));
    put64(t + 16, static_cast<std::uint64_t>(st.st_dev));
    put64(t + 24, static_cast<std::uint64_t>(st.st_ino));
    for (int k = 0; k < PLACES; ++k) {
        c.dir = place_dir(k, dir);
        if (c.dir < 0) continue;
        c.name = place_name(k, name, st);
        c.fd = openat(c.dir, c.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (c.fd < 0 && errno == EEXIST) {
            // Left by a save cut off before its copy was whole: it was never needed.
            int old = open_copy(c.dir, c.name);
            std::uint64_t n = 0, dev = 0, ino = 0;
            if (old >= 0 && !trailer(old, &n, &dev, &ino)) (void)unlinkat(c.dir, c.name.c_str(), 0);
            if (old >= 0) (void)close(old);  // read only
            c.fd = openat(c.dir, c.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        if (c.fd >= 0) {
            (void)flock(c.fd, LOCK_EX | LOCK_NB);  // marks the copy as in use by this save
            if (copy_bytes(fd, c.fd, static_cast<std::uint64_t>(st.st_size)) &&
                write_all(c.fd, t, TRAILER, st.st_size) && fsync(c.fd) == 0) {
                (void)fsync(c.dir);  // the copy's name on disk too
                return true;
            }
            drop_copy(c);
            continue;
        }
        (void)close(c.dir);  // a directory opened only to look up names
        c.dir = -1;
    }
    return false;
}

bool put_back(const OldCopy& c, int fd) {
    struct stat st;
    std::uint64_t n = 0;
    return fstat(fd, &st) == 0 && copy_of(c.fd, st, &n) && copy_bytes(c.fd, fd, n) &&
           ftruncate(fd, static_cast<off_t>(n)) == 0 && fsync(fd) == 0;
}

void drop_copy(OldCopy& c) {
    if (c.fd >= 0) {
        (void)unlinkat(c.dir, c.name.c_str(), 0);
        (void)close(c.fd);  // its text is no longer needed
    }
    if (c.dir >= 0) (void)close(c.dir);
    c.fd = c.dir = -1;
}

void keep_copy(OldCopy& c) {
    if (c.fd >= 0) (void)close(c.fd);  // on disk already: fsync came before the first write
    if (c.dir >= 0) (void)close(c.dir);
    c.fd = c.dir = -1;
}

Recovery recover_file(const char* dosname) {
    char path[4096];
    if (!dos_path(dosname, path, sizeof path) || !path[0]) return NOTHING_TO_RECOVER;
    Target t;
    int fd = open_target(path, t, O_RDWR | O_NONBLOCK);
    if (fd >= 0 && t.foreign) {
        (void)close(fd);  // nothing written: another user's link is never written through
        fd = -1;
    }
    if (fd < 0) return NOTHING_TO_RECOVER;
    struct stat st;
    Recovery r = NOTHING_TO_RECOVER;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        for (int k = 0; k < PLACES && r == NOTHING_TO_RECOVER; ++k) {
            OldCopy c;
            c.dir = place_dir(k, t.dir);
            if (c.dir < 0) continue;
            c.name = place_name(k, t.name, st);
            c.fd = open_copy(c.dir, c.name);
            if (c.fd < 0) {
                (void)close(c.dir);  // a directory opened only to look up names
                continue;
            }
            std::uint64_t n = 0, dev = 0, ino = 0;
            bool whole = trailer(c.fd, &n, &dev, &ino);
            if (!whole || !copy_of(c.fd, st, &n)) {
                // Cut short, the file was never touched and the copy goes; a
                // whole copy of another file of that name is left alone.
                if (whole)
                    keep_copy(c);
                else
                    drop_copy(c);
                continue;
            }
            if (put_back(c, fd)) {
                drop_copy(c);
                r = RECOVERED;
            } else {
                keep_copy(c);
                r = RECOVERY_FAILED;
            }
        }
    }
    (void)close(fd);  // fsync came before: put_back
    return r;
}

}  // namespace tvl2
