// Saving the parameter file. The file keeps its owner, group, mode and hard
// links: a complete new file replaces it by rename where that changes none of
// them; otherwise the text is written over the old one in place. A file the
// user may not write is not written at all.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/dosfile.h"
#include "port/fdio.h"
#include "tvl2.h"

namespace tvl2 {

namespace {

// Temporary files are "." + name + TEMP_MARK + six characters from mkstemp.
constexpr const char* TEMP_MARK = ".new-";

// The new text: lines up to the last one holding text (line 0 in any case),
// then the records beyond the buffer, after all 600 lines, where they stood.
struct Text {
    const char* lines;
    std::size_t lines_size;
    const std::string& rest;
    std::size_t size() const { return lines_size + rest.size(); }
};

Text new_text() {
    int last = BUFFER_LINES - 1;
    if (overflow.empty())
        while (last > 0 && line_blank(bf + static_cast<std::ptrdiff_t>(last) * RECORD_SIZE)) --last;
    return Text{bf, static_cast<std::size_t>(last + 1) * RECORD_SIZE, overflow};
}

bool refused(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// *touched: some byte of the file was written over.
bool write_piece(int fd, const char* p, std::size_t n, off_t at, bool* touched) {
    std::size_t written = 0;
    bool ok = write_all(fd, p, n, at, nullptr, &written);
    if (written > 0) *touched = true;
    return ok;
}

bool write_text(int fd, const Text& t, bool* touched) {
    return write_piece(fd, t.lines, t.lines_size, 0, touched) &&
           write_piece(fd, t.rest.data(), t.rest.size(), static_cast<off_t>(t.lines_size), touched);
}

bool is_temp_name(const char* entry, const std::string& prefix) {
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
    const char* x = entry + prefix.size();
    int n = 0;
    for (; x[n]; ++n)
        if (!((x[n] >= 'a' && x[n] <= 'z') || (x[n] >= 'A' && x[n] <= 'Z') || (x[n] >= '0' && x[n] <= '9')))
            return false;
    return n == 6;
}

// Temporary files of saves that were interrupted. A save holds a lock on its
// temporary file while it runs, so one that is still running keeps its file.
void remove_stale_temps(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::string prefix = "." + name + TEMP_MARK;
    while (dirent* e = readdir(d)) {
        if (!is_temp_name(e->d_name, prefix)) continue;
        std::string path = dir + "/" + e->d_name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            (void)unlink(path.c_str());
        (void)close(fd);
    }
    closedir(d);
}

enum class Replace { DONE, FAILED, IN_PLACE };

// A new file beside the old one, with its owner, group and mode, complete on
// disk before it is renamed over the old one. IN_PLACE when the directory
// refuses the new file or its owner cannot be given to it.
Replace replace_file(const std::string& target, const std::string& dir, const std::string& name,
                     const struct stat* old, const Text& text) {
    std::string temp = dir + "/." + name + TEMP_MARK + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return old ? Replace::IN_PLACE : Replace::FAILED;
    (void)flock(fd, LOCK_EX | LOCK_NB);  // marks the file as in use for remove_stale_temps
    auto give_up = [&](Replace r) {
        (void)close(fd);
        (void)unlink(temp.c_str());
        return r;
    };
    if (old) {
        struct stat st;
        if (fstat(fd, &st) != 0) return give_up(Replace::IN_PLACE);
        if ((st.st_uid != old->st_uid || st.st_gid != old->st_gid) &&
            fchown(fd, old->st_uid, old->st_gid) != 0)
            return give_up(Replace::IN_PLACE);
        // After the owner: a change of owner clears the set-id bits.
        if (fchmod(fd, old->st_mode & 07777) != 0) return give_up(Replace::IN_PLACE);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0) return give_up(Replace::FAILED);
    }
    bool touched = false;
    if (!write_text(fd, text, &touched) || fsync(fd) != 0) return give_up(Replace::FAILED);
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return give_up(old ? Replace::IN_PLACE : Replace::FAILED);
    // Renamed: the lock goes with the descriptor, and a close error cannot
    // undo data that fsync has already put on disk.
    (void)close(fd);
    return Replace::DONE;
}

// Over the old file: its space is reserved first, so that a full disk
// refuses the save before the old text is touched.
SaveResult write_in_place(const std::string& target, const Text& text) {
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refused(errno) ? SAVE_PROTECTED : SAVE_FAILED;
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    auto size = static_cast<off_t>(text.size());
    if (regular && size > st.st_size && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        (void)close(fd);
        return SAVE_FAILED;
    }
    bool touched = false;
    bool ok = write_text(fd, text, &touched);
    if (ok && regular) ok = ftruncate(fd, size) == 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) return SAVED;
    return touched ? SAVE_DAMAGED : SAVE_FAILED;
}

}  // namespace

SaveResult save_file(const char* dosname) {
    char path[4096];
    if (!dos_path(dosname, path, sizeof path) || !path[0]) return SAVE_FAILED;
    // A linked parameter file is saved where the link points, so the link stays.
    char real[PATH_MAX];
    std::string target = realpath(path, real) ? real : path;
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISREG(st.st_mode)) {
        // Opening for writing asks the system itself whether this user may
        // write the file; nothing is changed by the open.
        int probe = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0 && refused(errno)) return SAVE_PROTECTED;
        if (probe >= 0) (void)close(probe);
    }
    Text text = new_text();
    // A file size limit the text would pass would cut it part-way, and the
    // signal it raises would end the program.
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        text.size() > limit.rlim_cur)
        return SAVE_FAILED;
    remove_stale_temps(dir, name);
    // Rename only what a new file can stand in for completely.
    if (!exists || (S_ISREG(st.st_mode) && st.st_nlink == 1)) {
        switch (replace_file(target, dir, name, exists ? &st : nullptr, text)) {
        case Replace::DONE: return SAVED;
        case Replace::FAILED: return SAVE_FAILED;
        case Replace::IN_PLACE: break;
        }
    }
    return write_in_place(target, text);
}

}  // namespace tvl2
