// F4 LAST and F4 NEXT across runs.
#include "module/last_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/workdir.h"
#include "module/find.h"
#include "port/fdio.h"

// Carries the recalled path, file name and identifier from one run to the next through the shared
// last_path, last_file and last_id. load_last fills them from the module's line; keep_last writes
// them out as they stand, so they must be up to date before it is called. Both take the text apart
// with split, first into lines and then into fields. Failures are not reported: the values stay
// empty or the old file stays in place.
constexpr std::size_t LAST_FILE_MAX = 16384;  // a few lines; anything bigger is no file of ours
constexpr const char* LAST_FILE = "lastfile.txt";

static std::string last_file_path() {
    std::string dir = suite_dir();
    return dir.empty() ? "" : dir + "/" + LAST_FILE;
}

// The whole file when it is a plain file of sensible size, else "".
static std::string read_last_file(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a pipe, and O_NOFOLLOW refuses a symbolic link
    // under this name. The type and size are then checked on the open descriptor, so they belong
    // to the file that is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return "";
    struct stat st;
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) <= LAST_FILE_MAX) {
        text.resize(static_cast<std::size_t>(st.st_size));
        text.resize(read_all(fd, text.data(), text.size()));
    }
    (void)::close(fd);
    return text;
}

// Empty parts are kept, so a line with an empty path still has four fields. Text ending in a line
// feed gives one last empty line, which the callers' field count drops.
static std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        std::size_t end = s.find(sep, at);
        parts.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return parts;
        at = end + 1;
    }
}

// Printable, no tab, and short enough for its field.
static bool fits(const std::string& v, std::size_t size) {
    if (v.size() >= size) return false;
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

void load_last(const char* module) {
    last_path[0] = last_file[0] = last_id[0] = '\0';
    std::string path = last_file_path();
    if (path.empty()) return;
    for (const std::string& line : split(read_last_file(path), '\n')) {
        std::vector<std::string> f = split(line, '\t');
        if (f.size() != 4 || f[0] != module) continue;
        // All three are checked before one is copied, so a bad line cannot leave a mix of old and
        // new values.
        if (!fits(f[1], sizeof last_path) || !fits(f[2], sizeof last_file) || !fits(f[3], sizeof last_id))
            return;
        (void)std::snprintf(last_path, sizeof last_path, "%s", f[1].c_str());
        (void)std::snprintf(last_file, sizeof last_file, "%s", f[2].c_str());
        (void)std::snprintf(last_id, sizeof last_id, "%s", f[3].c_str());
        return;
    }
}

void keep_last(const char* module) {
    std::string path = last_file_path();
    if (path.empty()) return;
    std::string dir = path.substr(0, path.rfind('/'));
    (void)::mkdir(dir.c_str(), 0755);  // the suite directory of a user who works elsewhere
    std::string text;
    for (const std::string& line : split(read_last_file(path), '\n')) {
        std::vector<std::string> f = split(line, '\t');
        // Drops this module's old line, so the one added below is its only one, and also lines
        // without exactly four fields.
        if (f.size() == 4 && f[0] != module) text += line + "\n";
    }
    text += std::string(module) + "\t" + last_path + "\t" + last_file + "\t" + last_id + "\n";
    // Made in the same directory because rename cannot move a file to another file system.
    std::string tmp = dir + "/.lastfile.XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return;  // LAST is a convenience: without it the run goes on as before
    // Synced before the rename, so that after a crash the name does not stand for data that never
    // reached the disk.
    bool ok = write_all(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    // close comes first in the condition, so the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) (void)::unlink(tmp.c_str());
}
