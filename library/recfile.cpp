// Record files of the printing modules: field codecs, the search by
// identifier, in-place and appended writes, and the dialogs around them.
#include "recfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dosfile.h"
#include "entry.h"
#include "ibmpc.h"
#include "services.h"
#include "twindow.h"

// ---- field codecs -------------------------------------------------------

void put_i16(unsigned char* p, int v) {
    // The cast wraps a negative value into 16 bits, stored low byte first: -2 becomes 0xFFFE and
    // is written as FE FF.
    auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}

int get_i16(const unsigned char* p) {
    // The signed cast brings the sign back, so FE FF reads as -2 and not as 65534.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

static void put_u64(unsigned char* p, std::uint64_t u) {
    // Shifting puts the lowest byte first whatever the byte order of the host.
    for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}

static std::uint64_t get_u64(const unsigned char* p) {
    std::uint64_t u = 0;
    // Each byte is widened before the shift, since an int is too narrow for shifts of 32 and more.
    for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return u;
}

void put_f64(unsigned char* p, double v) {
    std::uint64_t u;
    // Copying the bits keeps the value exact, NaN and infinity included; a decoder that cannot use
    // those passes the result through finite_or_zero.
    std::memcpy(&u, &v, sizeof u);
    put_u64(p, u);
}

double get_f64(const unsigned char* p) {
    std::uint64_t u = get_u64(p);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void put_f32(unsigned char* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}

float get_f32(const unsigned char* p) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void put_text(unsigned char* p, int width, const char* s) {
    // At most width - 1 characters are taken, so the field ends in a NUL: a width of 12 keeps 11
    // characters of a longer text.
    int n = 0;
    while (n < width - 1 && s[n]) ++n;
    std::memcpy(p, s, static_cast<std::size_t>(n));
    // The whole tail is zeroed, so no leftover bytes of the caller's buffer reach the file.
    std::memset(p + n, 0, static_cast<std::size_t>(width - n));
}

void get_text(char* s, int width, const unsigned char* p) {
    // s needs room for width bytes, and a field filled to its last byte loses that byte to the
    // NUL.
    std::memcpy(s, p, static_cast<std::size_t>(width));
    s[width - 1] = '\0';
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// ---- search and writes --------------------------------------------------

static bool same_id(const unsigned char* field, const char* id) {
    // The field may hold no NUL, so the count stops at its width. Both lengths must agree, so "A1"
    // does not match "A10".
    std::size_t len = 0;
    while (len < REC_ID_BYTES && field[len]) ++len;
    return std::strlen(id) == len && std::memcmp(field, id, len) == 0;
}

// Steps through the file by recsize, reading just the identifier at the start of each record, and
// returns the offset of the first match or -1.
long find_record(FILE* fp, const char* id, int recsize) {
    unsigned char field[REC_ID_BYTES];
    long pos = 0;
    if (std::fseek(fp, 0, SEEK_SET) != 0) return -1;
    for (;;) {
        if (std::fread(field, 1, sizeof field, fp) != sizeof field) return -1;
        // The stream goes back to the start of the record, because read_record_file reads the
        // whole record from there.
        if (same_id(field, id)) return std::fseek(fp, pos, SEEK_SET) == 0 ? pos : -1;
        pos += recsize;
        // Seeking past the end succeeds, so it is the short read at the top of the loop that ends
        // a search without a match.
        if (std::fseek(fp, pos, SEEK_SET) != 0) return -1;
    }
}

// Writes go straight to the descriptor so that a failure is seen here and no
// stdio buffer is left to be written out later behind a truncation.
static bool write_all(int fd, bool append, long off, const unsigned char* p, long n) {
    while (n > 0) {
        // Under O_APPEND Linux puts even a pwrite at the end of the file, so that case uses plain
        // write and off has no effect there.
        ssize_t w = append ? ::write(fd, p, static_cast<std::size_t>(n))
                           : ::pwrite(fd, p, static_cast<std::size_t>(n), off);
        if (w < 0 && errno == EINTR) continue;
        // A count of 0 is a failure too, or the loop could spin without progress.
        if (w <= 0) return false;
        p += w;
        off += w;
        n -= w;
    }
    return true;
}

static bool append_mode(int fd) { return (::fcntl(fd, F_GETFL) & O_APPEND) != 0; }

bool write_record_at(FILE* fp, long pos, const unsigned char* rec, int recsize) {
    int fd = fileno(fp);
    // The stdio buffer is flushed before the descriptor is written directly, so the two cannot get
    // out of order.
    if (fd < 0 || pos < 0 || std::fflush(fp) != 0) return false;
    return write_all(fd, append_mode(fd), pos, rec, recsize);
}

bool append_record(FILE* fp, const unsigned char* rec, int recsize) {
    // Padding is shorter than one record, so refusing records above 512 bytes keeps it within this
    // array.
    static const unsigned char zeros[512] = {};
    int fd = fileno(fp);
    struct stat st;
    if (fd < 0 || recsize <= 0 || recsize > static_cast<int>(sizeof zeros) || std::fflush(fp) != 0 ||
        ::fstat(fd, &st) != 0)
        return false;
    long len = static_cast<long>(st.st_size);
    // A trailing piece is filled up so that the new record starts at a multiple of recsize, where
    // find_record looks: with 100-byte records and 250 bytes, 50 zeros go in and the record starts
    // at 300.
    long pad = len % recsize ? recsize - len % recsize : 0;
    bool app = append_mode(fd);
    bool ok = write_all(fd, app, len, zeros, pad) && write_all(fd, app, len + pad, rec, recsize);
    // A failed append is cut back to the old length, so neither padding nor half a record stays
    // behind when the cut works.
    if (!ok && ::ftruncate(fd, static_cast<off_t>(len)) != 0) return false;
    return ok;
}

// ---- dialogs ------------------------------------------------------------

static void dialog_colors(WINDOW* wnd, bool mono) {
    if (mono) return;
    set_colors(wnd, ALL, WHITE, BLACK, DIM);
    set_colors(wnd, ACCENT, RED, WHITE, BRIGHT);
}

static void close_path(char* path_name) {
    std::size_t n = std::strlen(path_name);
    // An empty path stays empty, since a lone backslash would mean the root; the last test leaves
    // room for the backslash and the NUL.
    if (n > 0 && path_name[n - 1] != '\\' && n + 1 < REC_PATH_SIZE) {
        path_name[n] = '\\';
        path_name[n + 1] = '\0';
    }
}

int file_dialog(bool reading, char* path_name, char* file_name, char* ret_neg_iden, const char* msk_path_name,
                const char* msk_file_name, const char* msk_id, bool mono, void (*show_error)(int),
                WINDOW** wnd_entry) {
    std::memset(path_name, 0, REC_PATH_SIZE);
    std::memset(file_name, 0, REC_FILE_SIZE);
    // When saving, file_entry passes a null ret_neg_iden, so it may be touched only when reading.
    if (reading) std::memset(ret_neg_iden, 0, REC_ID_BYTES);

    WINDOW* wnd = establish_window(15, 10, reading ? 5 : 4, 50);
    if (!wnd) return F2;  // no memory: nothing can be entered, so nothing happens
    // The caller's pointer is set only while the window exists and goes back to null after
    // delete_window.
    if (wnd_entry) *wnd_entry = wnd;
    dialog_colors(wnd, mono);
    set_title(wnd, " File Name Entry ");
    display_window(wnd);
    int* sha = shadow_on(wnd);

    wprompt(wnd, 1, 0, "      Path:");
    wprompt(wnd, 1, 1, " File Name:");
    if (reading) wprompt(wnd, 1, 2, " Negative I.D.:");
    FIELD* f = establish_field(wnd, 12, 0, msk_path_name, path_name, 'A');
    if (f) field_window(f, "path    ", 1, 1);
    f = establish_field(wnd, 12, 1, msk_file_name, file_name, 'L');
    if (f) field_window(f, reading ? "file    " : "negidrt ", 1, 1);
    if (reading) {
        f = establish_field(wnd, 16, 2, msk_id, ret_neg_iden, 'a');
        if (f) field_window(f, "negidrt ", 1, 1);
    }

    set_cursor_type(CURSOR_NORMAL);
    int key;
    for (;;) {
        // F2 leaves even with blank fields; another key ends the dialog only once the file name,
        // and the identifier when reading, is filled in.
        key = data_entry(wnd, 1, reading ? 3 : 2);
        if (key == F2) break;
        if (spaces(file_name)) {
            show_error(6);
        } else if (reading && spaces(ret_neg_iden)) {
            show_error(7);
        } else {
            break;
        }
    }
    close_path(path_name);
    set_cursor_type(CURSOR_HIDDEN);
    shadow_off(wnd, sha);
    delete_window(wnd);
    if (wnd_entry) *wnd_entry = nullptr;
    return key;
}

void total_name(char* out, const char* path_name, const char* file_name, const char* ext) {
    // The dialog's fields (50 + 8 characters) and a 4-character extension always fit.
    (void)std::snprintf(out, REC_TOTAL_SIZE, "%s%s%s", path_name, file_name, ext);
}

void show_text(WINDOW* wnd, const char* s, int n) {
    // A newline in the text shows as a blank, and the cast keeps character codes above 127 from
    // turning negative.
    for (int k = 0; k < n && s[k]; ++k) wputchar(wnd, s[k] == '\n' ? ' ' : static_cast<unsigned char>(s[k]));
}

int duplicate_menu(bool mono) {
    WINDOW* wnd = establish_window(15, 10, 4, 50);
    // Without a window nobody can agree to the replacement, so the answer is no and the old record
    // stays.
    if (!wnd) return 0;
    dialog_colors(wnd, mono);
    set_title(wnd, " Record With Duplicate Negative I.D. Exists ");
    wprintf(wnd, "     Replace This Record With The New One.\n");
    wprintf(wnd, "     Do Not Replace This Duplicate Record.");
    display_window(wnd);
    int* sha = shadow_on(wnd);
    int s = 1;
    do {
        s = get_selection(wnd, wnd->_sp, nullptr);
    } while (s == F1);  // help comes and goes; the menu stays
    shadow_off(wnd, sha);
    delete_window(wnd);
    // Only the first menu line means replace; any other result keeps the old record.
    return s == 1;
}

// ---- read and save ------------------------------------------------------

int read_record_file(const char* total_file_name, const char* id, unsigned char* rec, int recsize) {
    FILE* fp = dos_fopen(total_file_name, "rb");
    if (!fp) return 4;
    struct stat st;
    // fopen can open a directory for reading on Linux, so one is turned away here with the same
    // code as a file that does not open.
    if (::fstat(fileno(fp), &st) != 0 || S_ISDIR(st.st_mode)) {
        (void)std::fclose(fp);  // nothing was read or written
        return 4;
    }
    long pos = find_record(fp, id, recsize);
    // A matching record cut short by the end of the file is no record.
    bool found = pos >= 0 && std::fread(rec, 1, static_cast<std::size_t>(recsize), fp) ==
                                 static_cast<std::size_t>(recsize);
    (void)std::fclose(fp);  // only read from: closing it cannot lose anything
    return found ? 0 : 5;
}

int save_record_file(const char* total_file_name, const char* id, const unsigned char* rec, int recsize,
                     bool mono) {
    // This mode opens an existing file without creating one. It must come before "ab", which
    // creates the file but sends every write to its end, so no record could be replaced in place.
    FILE* fp = dos_fopen(total_file_name, "r+b");
    bool ok;
    if (!fp) {
        fp = dos_fopen(total_file_name, "ab");
        if (!fp) return 4;
        ok = append_record(fp, rec, recsize);
    } else {
        long pos = find_record(fp, id, recsize);
        // Declining the replacement counts as success: the file stays as it was and the result is
        // 0.
        if (pos >= 0)
            ok = duplicate_menu(mono) ? write_record_at(fp, pos, rec, recsize) : true;
        else
            ok = append_record(fp, rec, recsize);
    }
    // Some file systems report a failed write only on closing, so a failing close makes the save
    // fail.
    if (std::fclose(fp) != 0) ok = false;
    return ok ? 0 : 4;
}
