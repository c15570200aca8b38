// The print log as CSV for a spreadsheet or a notebook.
#include "log/log_csv.h"

#include <sys/stat.h>

#include "files/workdir.h"

namespace {

void field(std::string& line, const std::string& s) {
    if (!line.empty() && line.back() != '\n') line += ',';
    if (s.find_first_of(",\"\r\n") == std::string::npos) {
        line += s;
        return;
    }
    line += '"';
    for (char c : s) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

// Two decimals as the forms show them; empty for 0, "not entered".
std::string number(double v) {
    if (v == 0) return "";
    char num[64];
    (void)std::snprintf(num, sizeof num, "%.2f", v);
    return num;
}

std::string whole(long long v) { return v ? std::to_string(v) : ""; }

}  // namespace

std::string log_csv_text(const std::vector<LogRow>& rows) {
    std::string text =
        "when,what,module,file,record,identifier,time (s),lens opening (f-number),negative size (in),"
        "projection size (in),magnification,paper,grade,filter pack,time before (s),pack before,cast,"
        "amount,steps,note\r\n";
    for (const LogRow& r : rows) {
        std::string line;
        field(line, r.when);
        field(line, log_kind_name(r.kind));
        field(line, r.module);
        field(line, r.file);
        field(line, r.position >= 0 ? std::to_string(r.position + 1) : "");
        field(line, r.ident);
        field(line, number(r.time));
        field(line, r.lens.size() > 2 ? r.lens.substr(2) : "");  // "f 5.6": the f-number
        field(line, number(r.ns));
        field(line, number(r.ps));
        field(line, number(r.mag));
        field(line, r.paper);
        field(line, r.grade);
        field(line, r.pack);
        field(line, number(r.before_time));
        field(line, r.before_pack);
        field(line, r.cast);
        field(line, whole(r.amount));
        field(line, whole(r.steps));
        field(line, r.note);
        text += line + "\r\n";
    }
    return text;
}

int log_csv(const char* prefix, FILE* out, FILE* err) {
    std::string dir = work_dir();
    std::string path = (dir.empty() ? std::string(".") : dir) + "/" + LOG_FILE;
    std::vector<LogRow> rows;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        PrintLog log;
        std::string why;
        if (!log_open_read(log, path.c_str(), why)) {
            (void)std::fprintf(err, "%s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
        rows = log_rows(log, prefix ? prefix : "");
        log_close(log);
    }
    std::string text = log_csv_text(rows);
    (void)std::fwrite(text.data(), 1, text.size(), out);
    return 0;
}
