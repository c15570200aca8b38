// Saving the parameter file. The file keeps its owner, group, mode and hard
// links: a complete new file replaces it by rename where that changes none of
// them; otherwise the text is written over the old one in place, with a
// complete copy of the old text on disk meanwhile. Either way the file holds
// the old text or the new one whenever the program is stopped. A file the
// user may not write, a link of another user's and a file that changed since
// it was loaded are not written.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "editcopy.h"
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
void remove_stale_temps(int dir, const std::string& name) {
    int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd < 0 ? nullptr : fdopendir(fd);
    if (!d) {
        if (fd >= 0) (void)close(fd);  // a directory opened only to list it
        return;
    }
    std::string prefix = "." + name + TEMP_MARK;
    while (dirent* e = readdir(d)) {
        if (!is_temp_name(e->d_name, prefix)) continue;
        int tf = openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (tf < 0) continue;
        struct stat held, named;
        if (fstat(tf, &held) == 0 && S_ISREG(held.st_mode) && flock(tf, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            (void)unlinkat(dir, e->d_name, 0);
        (void)close(tf);
    }
    closedir(d);
}

// A new temporary file in dir, "." + name + TEMP_MARK + six letters or digits.
int make_temp(int dir, const std::string& name, std::string& temp) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<int> any(0, static_cast<int>(sizeof letters) - 2);
    for (int tries = 0; tries < 100; ++tries) {
        temp = "." + name + TEMP_MARK;
        for (int k = 0; k < 6; ++k) temp += letters[any(pick)];
        int fd = openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

enum class Replace { DONE, FAILED, IN_PLACE };

// A new file beside the old one, with its owner, group and mode, complete on
// disk before it is renamed over the old one. IN_PLACE when the directory
// refuses the new file or its owner cannot be given to it.
Replace replace_file(int dir, const std::string& name, const struct stat* old, const Text& text) {
    std::string temp;
    int fd = make_temp(dir, name, temp);
    if (fd < 0) return old ? Replace::IN_PLACE : Replace::FAILED;
    (void)flock(fd, LOCK_EX | LOCK_NB);  // marks the file as in use for remove_stale_temps
    auto give_up = [&](Replace r) {
        (void)close(fd);
        (void)unlinkat(dir, temp.c_str(), 0);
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
    if (renameat(dir, temp.c_str(), dir, name.c_str()) != 0)
        return give_up(old ? Replace::IN_PLACE : Replace::FAILED);
    // Renamed: the lock goes with the descriptor, and a close error cannot
    // undo data that fsync has already put on disk.
    (void)close(fd);
    (void)fsync(dir);  // the new name on disk too
    return Replace::DONE;
}

// Over the old file: its space is reserved first, so that a full disk
// refuses the save before the old text is touched, and a complete copy of
// the old text is on disk before its first byte is written over. A save cut
// off part-way leaves the copy, which the next start puts back.
SaveResult write_in_place(int dir, const std::string& name, const struct stat& checked, const Text& text) {
    int fd = openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refused(errno) ? SAVE_PROTECTED : SAVE_FAILED;
    struct stat st;
    auto size = static_cast<off_t>(text.size());
    OldCopy copy;
    bool ready = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == checked.st_dev &&
                 st.st_ino == checked.st_ino;
    ready = ready && (size <= st.st_size || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ||
                      errno == EOPNOTSUPP || errno == ENOSYS);
    if (!ready || !make_copy(dir, name, fd, st, copy)) {
        (void)close(fd);  // nothing written
        return SAVE_FAILED;
    }
    bool touched = false;
    bool ok = write_text(fd, text, &touched) && ftruncate(fd, size) == 0 && fsync(fd) == 0;
    if (ok || !touched || put_back(copy, fd)) {
        drop_copy(copy);
        (void)close(fd);  // fsync came before
        return ok ? SAVED : SAVE_FAILED;
    }
    keep_copy(copy);
    (void)close(fd);
    return SAVE_DAMAGED;
}

}  // namespace

SaveResult save_file(const char* dosname, bool over_changes) {
    char path[4096];
    if (!dos_path(dosname, path, sizeof path) || !path[0]) return SAVE_FAILED;
    // A linked parameter file is saved where the link points, so the link
    // stays; but never through a link that another user could point anywhere.
    Target t;
    int fd = open_target(path, t, O_PATH);
    if (fd < 0 && (errno != ENOENT || t.dir < 0)) return SAVE_FAILED;
    if (t.foreign) {
        if (fd >= 0) (void)close(fd);  // opened only to look at it
        return SAVE_FOREIGN;
    }
    struct stat st;
    bool exists = fd >= 0 && fstat(fd, &st) == 0;
    if (fd >= 0) (void)close(fd);  // opened only to look at it
    if (fd >= 0 && !exists) return SAVE_FAILED;
    if (!over_changes && !same_file(exists ? file_id(st) : FileId{}, loaded)) return SAVE_CHANGED;
    if (exists && !S_ISREG(st.st_mode)) return SAVE_FAILED;  // a FIFO or device is no text to write over
    if (exists) {
        // Opening for writing asks the system itself whether this user may
        // write the file; nothing is changed by the open.
        int probe = openat(t.dir, t.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
    remove_stale_temps(t.dir, t.name);
    SaveResult r = SAVE_FAILED;
    // Rename only what a new file can stand in for completely.
    Replace how = Replace::IN_PLACE;
    if (!exists || st.st_nlink == 1) how = replace_file(t.dir, t.name, exists ? &st : nullptr, text);
    if (how == Replace::DONE) r = SAVED;
    if (how == Replace::IN_PLACE) r = write_in_place(t.dir, t.name, st, text);
    struct stat now;
    if (r == SAVED && fstatat(t.dir, t.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0) loaded = file_id(now);
    return r;
}

}  // namespace tvl2
