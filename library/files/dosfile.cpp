// DOS paths and text-mode reading on a Unix file system.
#include "files/dosfile.h"

#include "port/backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#ifndef TORVELA_DATADIR
#define TORVELA_DATADIR "/usr/local/share/torvela"
#endif

static bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The name of dir's entry that matches name: the exact one when present, else
// the first case-insensitive one in byte order (readdir order is arbitrary, so
// the choice is made stable), else name as typed.
static std::string match_component(const std::string& dir, const std::string& name) {
    std::string full = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
    if (exists(full)) return name;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string best;
    while (struct dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || best > e->d_name)) best = e->d_name;
    }
    closedir(d);
    return best.empty() ? name : best;
}

bool dos_path(const char* dospath, char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = '\0';
    if (!dospath) return true;
    const char* p = dospath;
    std::string result;
    // A drive letter means the root of the file system.
    bool absolute = false;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
        absolute = true;
        p += 2;
    }
    if (*p == '\\' || *p == '/') absolute = true;
    if (absolute) result = "/";
    while (*p) {
        while (*p == '\\' || *p == '/') p++;
        const char* start = p;
        while (*p && *p != '\\' && *p != '/') p++;
        if (p == start) break;
        std::string name(start, p - start);
        std::string matched = match_component(result, name);
        if (!result.empty() && result != "/") result += "/";
        result += matched;
    }
    if (result.size() + 1 > static_cast<size_t>(size)) return false;
    memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

FILE* dos_fopen(const char* dospath, const char* mode) {
    char path[4096];
    if (!dos_path(dospath, path, sizeof path) || path[0] == '\0') return nullptr;
    return fopen(path, mode);
}

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is
// cleared again once the file is known to be regular.
FILE* dos_fopen_regular(const char* dospath) {
    char path[4096];
    if (!dos_path(dospath, path, sizeof path) || path[0] == '\0') return nullptr;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, O_RDONLY) != 0) {
        (void)close(fd);  // only opened
        errno = EINVAL;
        return nullptr;
    }
    FILE* fp = fdopen(fd, "r");
    if (!fp) (void)close(fd);
    return fp;
}

// An installed suite: the data directory beside the binaries first, so that
// an install under any prefix (or the build tree) finds its own files, then
// the configured one.
std::string shipped_file_path(const char* name) {
    if (!name || !*name) return "";
    std::string candidates[2];
    const char* self = be_self_dir();
    if (self && *self) candidates[0] = std::string(self) + "/../share/torvela/" + name;
    candidates[1] = std::string(TORVELA_DATADIR) + "/" + name;
    for (const std::string& path : candidates) {
        struct stat st;
        if (!path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return "";
}

FILE* open_help_file(const char* name) {
    if (!name || !*name) return nullptr;
    // Nothing but a regular file in the working directory hides the installed one.
    if (FILE* fp = dos_fopen_regular(name)) return fp;
    std::string installed = shipped_file_path(name);
    return installed.empty() ? nullptr : dos_fopen_regular(installed.c_str());
}

namespace {

// A stream locked by the caller (one lock for the line, not one per
// character), a byte at a time; a byte shown and not taken goes back.
struct LockedStream {
    FILE* fp;
    char next = 0;
    bool held = false;

    std::string_view peek() {
        if (!held) {
            int c = getc_unlocked(fp);
            if (c == EOF) return {};
            next = static_cast<char>(c);
            held = true;
        }
        return {&next, 1};
    }
    void skip(std::size_t k) {
        if (k > 0) held = false;
    }
    ~LockedStream() {
        if (held) (void)ungetc(static_cast<unsigned char>(next), fp);
    }
};

}  // namespace

char* dos_fgets(char* buf, int n, FILE* fp) {
    if (!buf || n <= 0 || !fp) return nullptr;
    flockfile(fp);
    char* line;
    {
        LockedStream in{fp};
        line = dos_gets(buf, n, in);
    }  // what it held goes back while the lock is held
    funlockfile(fp);
    return line;
}
