// One editing run of the parameter file: load it into the 600 x 70 buffer,
// edit it in its window, and save it back in place of the old file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dosfile.h"
#include "ibmpc.h"
#include "thelp.h"
#include "tvl2.h"
#include "twindow.h"

namespace tvl2 {

char bf[BUFFER_SIZE];
std::string overflow;

namespace {

constexpr int RECORD = 70;
constexpr int RECORDS = BUFFER_SIZE / RECORD;

// Record n of the buffer: 70 blank-filled characters, not a C string (no NUL).
char* record_at(int n) { return bf + static_cast<std::ptrdiff_t>(n) * RECORD; }

// Set when a file that is there could not be read whole: saving the partial
// buffer would destroy the rest of it.
bool load_failed = false;

// Records of at most 70 characters, a line feed ending one early. The line
// feed that ends a record is not text: it becomes a blank wherever it stands.
void load_file() {
    std::memset(bf, ' ', sizeof bf);
    overflow.clear();
    load_failed = false;
    errno = 0;
    FILE* fp = dos_fopen(para_file, "r");
    if (!fp) {
        load_failed = errno != ENOENT && errno != 0;
        return;
    }
    char record[RECORD + 2];
    int n = 0;
    while (dos_fgets(record, RECORD + 1, fp)) {
        std::size_t len = std::strlen(record);
        if (n < RECORDS) {
            if (len > 0 && record[len - 1] == '\n') record[len - 1] = ' ';
            std::copy_n(record, len, record_at(n));
            ++n;
        } else {
            overflow.append(record, len);
        }
    }
    if (std::ferror(fp)) load_failed = true;
    (void)std::fclose(fp);  // read only: everything it could fail on is behind us
}

bool write_all(FILE* fp, const char* p, std::size_t n) { return n == 0 || std::fwrite(p, 1, n, fp) == n; }

// Lines up to the last one holding text (line 0 in any case), 70 characters
// each. Records beyond the buffer follow all 600 lines, where they stood.
// Written to a fresh file beside the old one and renamed over it, so the old
// file stays until the new one is complete on disk.
bool save_file() {
    if (load_failed) return false;
    int last = RECORDS - 1;
    if (overflow.empty())
        while (last > 0 && line_blank(record_at(last))) --last;

    char path[4096];
    if (!dos_path(para_file, path, sizeof path) || !path[0]) return false;
    // A linked parameter file is saved where the link points, so the link stays.
    char real[PATH_MAX];
    std::string target = realpath(path, real) ? real : path;
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : dir) + "." + name + ".XXXXXX";

    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = write_all(fp, bf, static_cast<std::size_t>(last + 1) * RECORD) &&
              write_all(fp, overflow.data(), overflow.size());
    ok = std::fflush(fp) == 0 && ok;
    ok = fsync(fd) == 0 && ok;
    ok = std::fclose(fp) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

void report_failed_save() {
    error_message("Parameter file not saved, the old file is kept");
    get_char();
    clear_message();
}

}  // namespace

bool line_blank(const char* line) {
    for (int k = 0; k < RECORD; ++k)
        if (line[k] != ' ') return false;
    return true;
}

void edit_file() {
    set_help("edit    ", 0, 0);
    load_file();
    WINDOW* w = establish_window(4, 2, 19, 72);
    if (!w) return;
    if (graphdriver != 7) set_colors(w, ALL, WHITE, BLACK, DIM);
    set_border(w, 3);
    set_title(w, " Parameter File Editor ");
    function_key(0, 2, nullptr);
    function_key(1, 2, " RETURN");
    display_window(w);
    set_cursor_type(CURSOR_NORMAL);
    text_editor(w, bf, sizeof bf);
    set_cursor_type(CURSOR_HIDDEN);
    delete_window(w);
    function_key(0, 2, nullptr);
    function_key(1, 2, "  EXIT");
    if (!save_file()) report_failed_save();
}

}  // namespace tvl2
