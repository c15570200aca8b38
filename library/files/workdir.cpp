// The working directory: where the parameter file is, else the suite directory.
#include "files/workdir.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "files/dosfile.h"
#include "port/fdio.h"

namespace {

const char* const param_file = "tvl2.txt";

// The current directory holds the parameter file under any spelling of its
// name (the programs open it that way).
bool holds_param_file() {
    char path[4096];
    struct stat st;
    return dos_path(param_file, path, sizeof path) && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p: every missing component is made.
bool make_dirs(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return true;
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Copies the shipped parameter file into the current directory. O_EXCL: a
// file that appeared meanwhile is kept; a copy cut short is removed again, so
// the launcher never reads half a file.
bool seed_param_file(std::string& why) {
    std::string from = shipped_file_path(param_file);
    if (from.empty()) {
        why = "no shipped tvl2.txt was found to copy";
        return false;
    }
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        why = from + ": " + std::strerror(errno);
        return false;
    }
    int out = open(param_file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int failure = out < 0 ? errno : 0;
    char buf[8192];
    while (out >= 0 && failure == 0) {
        long n = read_some(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 || !write_all(out, buf, static_cast<std::size_t>(n))) failure = errno ? errno : EIO;
    }
    if (out >= 0 && close(out) != 0 && failure == 0) failure = errno;
    (void)close(in);
    if (failure == 0) return true;
    if (failure == EEXIST) {
        // Kept only when it is a file: a FIFO or device there is told, and
        // the programs then refuse it instead of waiting on it.
        struct stat st;
        if (stat(param_file, &st) == 0 && S_ISREG(st.st_mode)) return true;
        why = "tvl2.txt is there but is no regular file";
        return false;
    }
    why = std::string("cannot write tvl2.txt: ") + std::strerror(failure);
    if (out >= 0) (void)unlink(param_file);
    return false;
}

}  // namespace

std::string user_home(unsigned uid) {
    // The C library's lookup, so that every name service the system uses
    // (files, LDAP, systemd's users) is asked; the buffer grows on ERANGE.
    std::vector<char> buf(1024);
    passwd entry{};
    passwd* found = nullptr;
    int rc = 0;
    while ((rc = getpwuid_r(static_cast<uid_t>(uid), &entry, buf.data(), buf.size(), &found)) == ERANGE &&
           buf.size() < (std::size_t{1} << 20))
        buf.resize(buf.size() * 2);
    if (rc != 0 || !found || !entry.pw_dir) return "";
    return entry.pw_dir;
}

std::string suite_dir() {
    const char* env = std::getenv("TORVELA_HOME");
    if (env && *env) return env;
    const char* home = std::getenv("HOME");
    std::string dir = home && *home ? home : user_home(getuid());
    if (dir.empty()) return "";
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir == "/" ? "/torvela" : dir + "/torvela";
}

std::string work_dir() { return holds_param_file() ? "." : suite_dir(); }

bool enter_work_dir(const char* program, FILE* err) {
    if (holds_param_file()) return true;
    std::string dir = suite_dir();
    if (dir.empty()) {
        (void)std::fprintf(err, "%s: no home directory is known; set TORVELA_HOME to the suite's directory\n",
                           program);
        return false;
    }
    if (!make_dirs(dir)) {
        (void)std::fprintf(err, "%s: cannot make the directory %s: %s\n", program, dir.c_str(),
                           std::strerror(errno));
        return false;
    }
    if (chdir(dir.c_str()) != 0) {
        (void)std::fprintf(err, "%s: cannot enter the directory %s: %s\n", program, dir.c_str(),
                           std::strerror(errno));
        return false;
    }
    std::string why;
    if (!holds_param_file() && !seed_param_file(why))
        (void)std::fprintf(err, "%s: %s: %s\n", program, dir.c_str(), why.c_str());
    return true;
}
