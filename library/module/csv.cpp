// The records of a file as CSV for a spreadsheet or a notebook: RFC 4180
// (CRLF line ends, a field with a comma or a quote in quotes, quotes doubled),
// UTF-8, one header line, one line per whole record.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "module/csv.h"
#include "module/module.h"
#include "records/paper_name.h"
#include "records/recfile.h"

namespace {

struct Export {
    const ModuleDesc* desc;
    Utf8Of utf8;
    FILE* out;
    std::string head;  // written before the first record, or alone for a file without one
    bool head_done;
    std::string line;
};

bool put(Export& x, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), x.out) == s.size(); }

// A text field up to its NUL or the field's end, code page 437 turned into UTF-8.
void add_text(Export& x, const unsigned char* p, int width) {
    std::string field;
    bool quote = false;
    for (int k = 0; k < width && p[k]; ++k) {
        char u[4];
        int n = x.utf8(p[k], u);
        if (n == 1 && (u[0] == ',' || u[0] == '"' || u[0] == '\r' || u[0] == '\n')) quote = true;
        if (n == 1 && u[0] == '"') field += '"';
        field.append(u, static_cast<std::size_t>(n > 0 && n <= 4 ? n : 0));
    }
    if (quote) field = '"' + field + '"';
    x.line += field;
}

// A number in its shortest form that reads back as the same double, of any
// size (a double needs at most 24 characters so); empty when 0, the record's
// "not entered".
void add_number(Export& x, double v) {
    if (v == 0) return;
    char num[32];
    auto [end, ec] = std::to_chars(num, num + sizeof num, v);
    if (ec == std::errc()) x.line.append(num, end);
}

// The record's date text ("08 APR 1993") in ISO 8601, "1993-04-08"; empty
// when it is no date.
void add_iso_date(Export& x, const unsigned char* p, int width) {
    static const char* const months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char text[16] = {};
    for (int k = 0; k < width - 1 && k < 15 && p[k]; ++k) text[k] = static_cast<char>(std::toupper(p[k]));
    // "DD MON YYYY", the day's tens may be a blank or left out.
    const char* at = text;
    if (*at == ' ') ++at;
    int day = 0, digits = 0;
    for (; digits < 2 && std::isdigit(static_cast<unsigned char>(*at)); ++digits)
        day = day * 10 + (*at++ - '0');
    if (digits == 0 || *at++ != ' ') return;
    int m = 0;
    while (m < 12 && std::strncmp(at, months[m], 3) != 0) ++m;
    if (m == 12 || at[3] != ' ') return;
    at += 4;
    int year = 0;
    for (digits = 0; digits < 4 && std::isdigit(static_cast<unsigned char>(*at)); ++digits)
        year = year * 10 + (*at++ - '0');
    if (digits != 4 || *at != '\0' || year < 1) return;
    static const int length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day < 1 || day > length[m] + (m == 1 && leap ? 1 : 0)) return;
    char iso[48];
    (void)std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, m + 1, day);
    x.line += iso;
}

bool add_record(const unsigned char* rec, long /*index*/, void* ctx) {
    auto& x = *static_cast<Export*>(ctx);
    if (!x.head_done) {
        x.head_done = true;
        if (!put(x, x.head)) return false;
    }
    testprint d{};
    decode_testprint(rec, d);
    x.line.clear();
    add_text(x, rec, REC_ID_BYTES);
    x.line += ',';
    add_text(x, rec + 30, 12);
    x.line += ',';
    add_iso_date(x, rec + 30, 12);
    x.line += ',';
    add_number(x, d.time);
    x.line += ',';
    x.line += stop[d.fs] + 2;  // "f 5.6": the f-number after "f "
    x.line += ',';
    add_number(x, d.ns);
    x.line += ',';
    add_number(x, d.ps);
    x.line += ',';
    add_number(x, d.mag);
    for (int k = 0; k < x.desc->column_count; ++k) {
        const RecordColumn& c = x.desc->columns[k];
        const unsigned char* p = rec + c.offset;
        x.line += ',';
        if (c.kind == COLUMN_TEXT) {
            // As the menu shows it: no bracketed description, no blanks behind.
            add_text(x, p, bracket_cut(p, c.width));
        } else if (c.kind == COLUMN_INT16) {
            int v = get_i16(p);
            if (v != 0) x.line += std::to_string(v);
        } else {
            x.line += std::to_string(static_cast<int>(get_filter(p, c.max)));  // a whole number
        }
    }
    x.line += "\r\n";
    return put(x, x.line);
}

}  // namespace

int records_csv(const ModuleDesc& desc, const char* path, Utf8Of utf8, FILE* out, FILE* err) {
    Export x{&desc, utf8, out, {}, false, {}};
    x.head =
        "identifier,date,date (ISO 8601),time (s),lens opening (f-number),negative size (in),projection size "
        "(in),"
        "magnification";
    for (int k = 0; k < desc.column_count; ++k) x.head += std::string(",") + desc.columns[k].name;
    x.head += "\r\n";
    long tail = 0;
    errno = 0;
    if (each_record(path, false, desc.record_size, add_record, &x, &tail) != 0) {
        (void)std::fprintf(err, "%s: %s\n", path,
                           errno ? std::strerror(errno) : "not a readable record file");
        return 1;
    }
    if (!x.head_done) (void)put(x, x.head);
    if (tail > 0) (void)std::fprintf(err, "%s: %ld bytes after the last whole record ignored\n", path, tail);
    return 0;
}
