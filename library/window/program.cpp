// Program files: the DOS names of the suite's programs and their replacement
// of the running program.
#include "window/program.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/backend.h"
#include "window/ibmpc.h"

// "GRAYEXP.EXE" names the file grayexp or GRAYEXP.EXE, in any case.
static bool names_program(const char* entry, const char* dosname) {
    if (strcasecmp(entry, dosname) == 0) return true;
    const char* dot = std::strrchr(dosname, '.');
    if (!dot || strcasecmp(dot, ".EXE") != 0) return false;
    std::size_t stem = static_cast<std::size_t>(dot - dosname);
    return std::strlen(entry) == stem && strncasecmp(entry, dosname, stem) == 0;
}

// Only a file that can be started counts: a stale, non-executable DOS file
// must not hide the real program further on.
static bool can_start(const std::string& path, bool trusted_dir) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0)
        return false;
    if (trusted_dir) return true;
    // A program in the working directory runs as whoever starts the suite
    // there: only one that no other user can have put or changed.
    const bool owner_ok = st.st_uid == geteuid() || st.st_uid == 0;
    return owner_ok && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

static bool find_in(const std::string& dir, const char* dosname, std::string& found) {
    const bool trusted_dir = !dir.empty();
    const std::string base = dir.empty() ? std::string(".") : dir;
    // The usual spellings first, by name: reading a large directory such as
    // /usr/bin takes longer than starting the program.
    std::string lower = dosname, upper = dosname;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string usual[] = {lower, upper, lower, upper};
    if (const char* dot = std::strrchr(dosname, '.'); dot && strcasecmp(dot, ".EXE") == 0) {
        std::size_t stem = static_cast<std::size_t>(dot - dosname);
        usual[0].resize(stem);
        usual[1].resize(stem);
    }
    for (const std::string& name : usual) {
        std::string path = base;
        path += '/';
        path += name;
        if (can_start(path, trusted_dir)) {
            found = path;
            return true;
        }
    }
    // Any other spelling: the directory itself.
    DIR* d = opendir(base.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (!names_program(e->d_name, dosname)) continue;
        std::string path = base + "/" + e->d_name;
        if (can_start(path, trusted_dir)) {
            found = path;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

bool find_program(const char* dosname, char* out, int size) {
    // The installed programs beside the running one first; the working
    // directory's only when none is installed there.
    std::string found;
    const char* self = be_self_dir();
    if (!self || !*self || !find_in(self, dosname, found)) {
        if (!find_in("", dosname, found)) return false;
    }
    if (static_cast<int>(found.size()) >= size) return false;
    std::memcpy(out, found.c_str(), found.size() + 1);
    return true;
}

void exec_program(const char* dosname) {
    char path[4096];
    if (find_program(dosname, path, sizeof path)) exec_program_file(path);
}

void exec_program_file(const char* path) {
    present_screen();
    // The palette goes with the program change: the next program reads it at its start.
    (void)setenv("TORVELA_DISPLAY", darkroom_display() ? "darkroom" : "normal", 1);
    be_exec(path);
}
