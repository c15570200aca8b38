// Where the parameter file is: its name is followed through symbolic links
// one at a time, each link opened without following it, so that what is
// checked (the link's owner, the file at its end) is what is then read and
// written. The file itself is reached by a directory descriptor and a name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "tvl2.h"

namespace tvl2 {

namespace {

constexpr int MAX_LINKS = 40;  // as the kernel's own limit on a path

// Splits a path into its directory ("." when none) and last name.
void split(const std::string& path, std::string& dir, std::string& name) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
        return;
    }
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

int open_dir(int at, const std::string& dir) {
    return openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

FileId file_id(const struct stat& st) { return FileId{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

bool same_file(const FileId& a, const FileId& b) {
    if (!a.exists || !b.exists) return a.exists == b.exists;
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
           a.mtime.tv_nsec == b.mtime.tv_nsec;
}

Target::~Target() {
    if (dir >= 0) (void)close(dir);  // a directory opened only to look up names
}

int open_target(const char* path, Target& t, int flags) {
    if (t.dir >= 0) (void)close(t.dir);
    t.dir = -1;
    t.foreign = false;
    std::string dir, name;
    split(path, dir, name);
    t.dir = open_dir(AT_FDCWD, dir);
    if (t.dir < 0) return -1;
    uid_t me = geteuid();
    for (int hop = 0; hop <= MAX_LINKS; ++hop) {
        if (name.empty() || name == "." || name == "..") break;
        t.name = name;
        // The file itself at once; only a link (ELOOP, or under O_PATH the
        // link itself) is looked at as a link.
        int fd = openat(t.dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && (flags & O_PATH)) {
            if (fstat(fd, &st) != 0) {
                (void)close(fd);  // opened only to look at it
                return -1;
            }
            if (!S_ISLNK(st.st_mode)) return fd;
        } else {
            if (fd >= 0 || errno != ELOOP) return fd;  // ENOENT: missing, a save creates it here
            fd = openat(t.dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return -1;
            if (fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) {
                (void)close(fd);  // swapped meanwhile: no file to go on with
                errno = EAGAIN;
                return -1;
            }
        }
        if (st.st_uid != me && st.st_uid != 0) t.foreign = true;
        char to[PATH_MAX];
        long n = readlinkat(fd, "", to, sizeof to - 1);
        (void)close(fd);
        if (n <= 0) return -1;
        to[n] = '\0';
        split(to, dir, name);
        int next = open_dir(to[0] == '/' ? AT_FDCWD : t.dir, dir);
        (void)close(t.dir);
        t.dir = next;
        if (next < 0) return -1;
    }
    t.name.clear();
    errno = ELOOP;
    return -1;
}

}  // namespace tvl2
