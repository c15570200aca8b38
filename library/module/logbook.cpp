// Rows of the print log made from the module's working record.
#include "module/logbook.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "files/dosfile.h"
#include "module/module.h"
#include "module/services.h"
#include "records/paper_name.h"
#include "records/recfile.h"

char log_note[LOG_NOTE + 1];

namespace {

// Written once by log_codec (a program's main) before the module runs.
Utf8Of utf8_of = nullptr;

// The log of this run, and whether opening it was tried: written by module_log.
PrintLog the_log;
// Set at the first attempt whatever its outcome, while usable says whether the log can be written.
bool tried = false;
bool usable = false;
// This run, naming the negatives that are in no file yet.
std::string session;
// The host path of the file the working negative was last read from or
// saved to: written by log_file_used.
std::string current_file;
// Set by the note dialog, cleared when the note went into a row.
bool note_pending = false;

// The filter columns as letter and whole number, separated by blanks, such as "Y40 M25"; empty for
// a module without filter columns. It reads the encoded record, so rec must hold the module's part
// too.
std::string pack_text(const unsigned char* rec) {
    std::string pack;
    const ModuleDesc& d = *mod.desc;
    for (int k = 0; k < d.column_count; ++k) {
        const RecordColumn& c = d.columns[k];
        if (c.kind != COLUMN_FILTER) continue;
        float v = get_f32(rec + c.offset);
        // Written as a negated range so that a NaN, which fails both comparisons, also becomes 0.
        if (!(v >= 0.0f && v <= c.max)) v = 0.0f;
        char num[16];
        (void)std::snprintf(num, sizeof num, "%s%c%.0f", pack.empty() ? "" : " ", c.tag,
                            static_cast<double>(v));
        pack += num;
    }
    return pack;
}

// The working record as a row of the given kind.
LogRow working_row(int kind, const unsigned char* rec, int recsize) {
    const ModuleDesc& d = *mod.desc;
    const testprint& t = *d.record;
    LogRow r;
    r.kind = kind;
    const char* name = d.help_file;  // "grayexp.hlp": the module's program name
    // The part before the dot, "grayexp" here; a name without a dot is taken whole.
    r.module.assign(name, std::strcspn(name, "."));
    r.file = current_file;
    r.session = session;
    r.ident = log_text(t.neg_iden, sizeof t.neg_iden);
    r.time = t.time;
    // The lens stays empty until an opening was chosen. An index outside 0..7 falls back to the
    // first opening, so stop is not read out of bounds.
    if (mod.fs_entered) r.lens = stop[t.fs >= 0 && t.fs < 8 ? t.fs : 0];
    r.ns = t.ns;
    r.ps = t.ps;
    r.mag = t.mag;
    // The first text column of the module becomes the paper and a later one the grade, so the
    // order of the columns in the ModuleDesc matters.
    int texts = 0;
    for (int k = 0; k < d.column_count; ++k) {
        const RecordColumn& c = d.columns[k];
        if (c.kind != COLUMN_TEXT) continue;
        const unsigned char* p = rec + c.offset;
        std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(bracket_cut(p, c.width)));
        (texts++ == 0 ? r.paper : r.grade) = log_text(s.c_str(), s.size());
    }
    r.pack = pack_text(rec);
    // Only a save keeps the raw bytes of the record; the other kinds leave this field empty.
    if (kind == LOG_SAVE)
        r.record.assign(reinterpret_cast<const char*>(rec), static_cast<std::size_t>(recsize));
    // The note stays pending here. add clears it once the row is written, so a failed write leaves
    // it for the next row.
    if (note_pending) r.note = log_text(log_note, LOG_NOTE);
    return r;
}

// Shared by all calls of encode_working: each call overwrites the bytes of the one before. The
// common part and what encode_rest writes must fit in it together.
unsigned char working_rec[512];

const unsigned char* encode_working() {
    encode_testprint(*mod.desc->record, working_rec);
    mod.desc->encode_rest(working_rec + TESTPRINT_BYTES);
    return working_rec;
}

// Writes the row, or drops it silently when there is no log. A failed write is told in a message
// cut to 70 characters, and the module goes on.
void add(LogRow& r) {
    PrintLog* log = module_log();
    if (!log) return;
    std::string why;
    if (!log_add(*log, r, why)) {
        module_message(("Not in the print log: " + why).substr(0, 70).c_str());
        return;
    }
    if (!r.note.empty()) note_pending = false;
}

}  // namespace

// To be set before texts are converted: screen_text builds its table from the first converter it
// finds and keeps it for the run.
void log_codec(Utf8Of utf8) { utf8_of = utf8; }

// An emptied note does not count as one to be written.
void log_note_taken() { note_pending = log_note[0] != '\0'; }

void log_note_clear() {
    log_note[0] = '\0';
    note_pending = false;
}

// Stops at a NUL or after max bytes, so a record field filled to its end needs no NUL. Printable
// ASCII is copied without asking the converter; a byte that it cannot convert becomes "?".
std::string log_text(const char* cp437, std::size_t max) {
    std::string out;
    for (std::size_t k = 0; k < max && cp437[k]; ++k) {
        auto c = static_cast<unsigned char>(cp437[k]);
        char u[4];
        int n = utf8_of ? utf8_of(c, u) : 0;
        if (c >= ' ' && c < 127)
            out += static_cast<char>(c);
        else if (n > 0 && n <= 4)
            out.append(u, static_cast<std::size_t>(n));
        else
            out += '?';
    }
    return out;
}

std::string screen_text(const std::string& utf8) {
    // The converter run backwards over codes 128 to 255, built once. When two codes give the same
    // sequence, emplace keeps the lower one.
    static std::map<std::string, char> back;
    if (back.empty() && utf8_of) {
        for (int c = 128; c < 256; ++c) {
            char u[4];
            int n = utf8_of(static_cast<unsigned char>(c), u);
            if (n > 0 && n <= 4)
                back.emplace(std::string(u, static_cast<std::size_t>(n)), static_cast<char>(c));
        }
    }
    std::string out;
    for (std::size_t k = 0; k < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[k]);
        // The lead byte tells the length of the sequence: 0xC3 is below 0xE0, so two bytes are
        // taken. A sequence cut off at the end of the text is not found in the table and shows as
        // "?".
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (n == 1) {
            // Control characters become blanks, so a line break in a text cannot upset the window.
            out += c >= ' ' && c < 127 ? static_cast<char>(c) : ' ';
        } else {
            auto it = back.find(utf8.substr(k, n));
            out += it != back.end() ? it->second : '?';
        }
        k += n;
    }
    return out;
}

PrintLog* module_log() {
    if (!tried) {
        // Set before opening, so a failure is neither retried nor told again.
        tried = true;
        char num[64];
        (void)std::snprintf(num, sizeof num, "%ld@", static_cast<long>(getpid()));
        // Process number and start time together, as a process number alone can come back in a
        // later run.
        session = num + log_now();
        std::string why;
        usable = log_open(the_log, LOG_FILE, why);
        if (!usable)
            module_message(
                (std::string("Print log not kept: ") + LOG_FILE + " " + why).substr(0, 70).c_str());
    }
    return usable ? &the_log : nullptr;
}

// tried is left as it is, so once the log was opened, a later module_log returns null instead of
// opening it again.
void module_log_close() {
    log_close(the_log);
    usable = false;
}

// realpath gives one spelling for a file reached by different paths, which lets its rows be found
// again. For a file that does not exist the unresolved host path is used, and a DOS name that
// cannot be translated gives an empty text.
std::string log_host_path(const char* dos_name) {
    char host[PATH_MAX];
    if (!dos_path(dos_name, host, sizeof host)) return "";
    char* full = realpath(host, nullptr);
    std::string path = full ? full : host;
    std::free(full);
    return path;
}

void log_file_used(const char* dos_name) { current_file = log_host_path(dos_name); }

// To be called after log_file_used, since the row and the adoption take the file from
// current_file.
void log_saved(const unsigned char* rec, int recsize) {
    LogRow r = working_row(LOG_SAVE, rec, recsize);
    // The record's place: the first one with its identifier, as a save
    // replaces the first one.
    struct Find {
        std::string id;
        long at;
    } f{std::string(mod.desc->record->neg_iden), -1};
    (void)each_record(
        mod.total_file_name, true, recsize,
        [](const unsigned char* p, long index, void* ctx) {
            auto& x = *static_cast<Find*>(ctx);
            char id[REC_ID_BYTES + 1];
            get_text(id, REC_ID_BYTES, p);
            if (x.id != id) return true;
            x.at = index;
            return false;
        },
        &f, nullptr);
    // Still -1 when no record carries the identifier.
    r.position = f.at;
    PrintLog* log = module_log();
    std::string why;
    // What was exposed before the first save belongs to the file's negative.
    if (log) (void)log_adopt(*log, session, r.file, r.ident, why);
    // Written even when the adoption failed, as that result is ignored.
    add(r);
}

void log_exposure_ended() {
    LogRow r = working_row(LOG_EXPOSURE, encode_working(), mod.desc->record_size);
    add(r);
}

// The row's time is the sum of the increments, not the form's time: 4, 2 and 3 seconds give 9.
void log_strip_ended(const double* increments, int steps) {
    LogRow r = working_row(LOG_STRIP, encode_working(), mod.desc->record_size);
    double total = 0;
    for (int k = 0; k < steps; ++k) total += increments[k];
    r.time = total;
    r.steps = steps;
    add(r);
}

// To be taken before the correction changes the record. The pack is returned as a text of its own,
// so log_cast may encode into the shared buffer again.
LogBefore log_before() { return {mod.desc->record->time, pack_text(encode_working())}; }

// working_row reads the new time and pack from the record; the old ones come only from before.
void log_cast(const LogBefore& before, const char* cast, int amount) {
    LogRow r = working_row(LOG_CAST, encode_working(), mod.desc->record_size);
    r.before_time = before.time;
    r.before_pack = before.pack;
    r.cast = cast;
    r.amount = amount;
    add(r);
}
