// Program files: the DOS names of the suite's programs and their replacement
// of the running program.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend.h"
#include "ibmpc.h"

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
static bool find_in(const std::string& dir, const char* dosname, std::string& found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (!names_program(e->d_name, dosname)) continue;
        std::string path = (dir.empty() ? std::string(".") : dir) + "/" + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0) {
            found = path;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

bool find_program(const char* dosname, char* out, int size) {
    std::string found;
    if (!find_in("", dosname, found)) {
        const char* self = be_self_dir();
        if (!self || !*self || !find_in(self, dosname, found)) return false;
    }
    if (static_cast<int>(found.size()) >= size) return false;
    std::memcpy(out, found.c_str(), found.size() + 1);
    return true;
}

void exec_program(const char* dosname) {
    char path[4096];
    if (!find_program(dosname, path, sizeof path)) return;
    present_screen();
    // The palette goes with the program change: the next program reads it at its start.
    (void)setenv("TORVELA_DISPLAY", darkroom_display() ? "darkroom" : "normal", 1);
    be_exec(path);
}
