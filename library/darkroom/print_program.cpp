// Print programs: the seconds of burns, dodges and split-grade exposures
// from the base time, dry-down, and the program's bytes.
#include "darkroom/print_program.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "darkroom/exposure.h"
#include "darkroom/stops.h"

// Works out a print program's seconds from its stops, edits its list of steps and packs it into
// bytes. A step's time goes from the form's time through graded_base, which may move it to another
// paper speed, then to program_burn or program_dodge, and is rounded at the end by shown_time. The
// editing functions keep used steps packed at the front of the array and their sizes within
// 1..MAX_STEP_TWELFTHS. Encoding and decoding visit the fields in the same order, so a change to
// one needs the same change to the other.
double shown_time(double t) {
    if (!std::isfinite(t)) return 0;
    double sign = t < 0 ? -1.0 : 1.0;
    // The sign is set aside so halves round away from zero: -2.675 gives n = 268 and comes back as
    // -2.68.
    double r = std::fabs(t) * 100.0, n = std::floor(r);
    // 2.675 is 2.67499999... in binary: a half within rounding error of the
    // arithmetic is the decimal half it stands for.
    if (r - n >= 0.5 - 1e-7) n += 1.0;
    return sign * n / 100.0;
}

static double stops_of(int twelfths) { return static_cast<double>(twelfths) / TWELFTHS; }

// For 10 s and 4 twelfths: 2^(1/3) is 1.2599, so the burn adds 2.60 s.
double program_burn(double t, int twelfths) { return shown_time(t * (std::exp2(stops_of(twelfths)) - 1.0)); }

double program_dodge(double t, int twelfths) {
    return shown_time(t * (1.0 - std::exp2(-stops_of(twelfths))));
}

double dried_time(double t, int percent) {
    if (percent < 0 || percent > MAX_DRY_DOWN) percent = 0;
    return shown_time(t * (100 - percent) / 100.0);
}

int parse_dry_down(const char* text) {
    if (!text) return -1;
    while (*text == ' ') text++;
    if (!std::isdigit(static_cast<unsigned char>(*text))) return -1;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        v = v * 10 + (*text++ - '0');
        // Stopping here keeps v at 259 or less, so a long row of digits cannot overflow it.
        if (v > MAX_DRY_DOWN) return -1;
    }
    while (*text == ' ') text++;
    if (*text == '%') text++;
    while (*text == ' ') text++;
    return *text ? -1 : static_cast<int>(v);
}

// Speed 0 on either side means no move. *out is written only on success; a failed move touches
// just the local copy.
bool graded_base(double form_time, int form_speed, const ProgramGrade& g, double* out) {
    double t = form_time;
    if (g.speed != 0 && form_speed != 0 && g.speed != form_speed &&
        move_time_by_speed(&t, form_speed, g.speed) != 0)
        return false;
    *out = t;
    return true;
}

bool step_seconds(const ProgramStep& s, double form_time, int form_speed, double* out) {
    double base = 0;
    if (!graded_base(form_time, form_speed, s.grade, &base)) return false;
    *out = s.kind == BURN ? program_burn(base, s.twelfths) : program_dodge(base, s.twelfths);
    return true;
}

double split_seconds(double form_time, int twelfths) {
    return shown_time(form_time * std::exp2(stops_of(twelfths)));
}

static int gcd(int a, int b) {
    while (b != 0) {
        int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

void twelfths_label(int signed_twelfths, char out[16]) {
    int n = std::abs(signed_twelfths);
    // The limit of 99 keeps the whole part to one digit, so the longest label, such as "+8 11/12",
    // fits in 16.
    if (n == 0 || n > 99) {
        (void)std::snprintf(out, 16, "0");
        return;
    }
    char sign = signed_twelfths < 0 ? '-' : '+';
    int whole = n / TWELFTHS, rest = n % TWELFTHS, g = rest ? gcd(rest, TWELFTHS) : 1;
    if (rest == 0)
        (void)std::snprintf(out, 16, "%c%d", sign, whole);
    else if (whole == 0)
        (void)std::snprintf(out, 16, "%c%d/%d", sign, rest / g, TWELFTHS / g);
    else
        (void)std::snprintf(out, 16, "%c%d %d/%d", sign, whole, rest / g, TWELFTHS / g);
}

int increment_twelfths(int inc) {
    const StopIncrement& s = stop_increments[inc >= 0 && inc < STOP_INCREMENTS ? inc : DEFAULT_INCREMENT];
    // Multiplying first matters in whole numbers: 12 x 1 / 4 is 3, while 1 / 4 alone would be 0.
    return TWELFTHS * s.num / s.den;
}

static int clamp_twelfths(int t) { return t < 1 ? 1 : t > MAX_STEP_TWELFTHS ? MAX_STEP_TWELFTHS : t; }

// A refused step leaves the program as it was. A long name is cut to fit and a null one becomes
// empty.
bool add_step(PrintProgram& p, StepKind kind, int twelfths, const char* name) {
    if (p.steps < 0 || p.steps >= PROGRAM_STEPS || (kind != BURN && kind != DODGE)) return false;
    ProgramStep& s = p.step[p.steps++];
    // Clearing the slot gives the new step grade speed 0, the form's own grade.
    s = ProgramStep{};
    s.kind = kind;
    s.twelfths = clamp_twelfths(twelfths);
    (void)std::snprintf(s.name, sizeof s.name, "%s", name ? name : "");
    return true;
}

void remove_step(PrintProgram& p, int index) {
    if (index < 0 || index >= p.steps) return;
    for (int k = index; k + 1 < p.steps; ++k) p.step[k] = p.step[k + 1];
    // The last slot now holds a duplicate or the removed step, so it is emptied as the count
    // drops.
    p.step[--p.steps] = ProgramStep{};
}

void change_step(PrintProgram& p, int index, int delta) {
    if (index < 0 || index >= p.steps) return;
    p.step[index].twelfths = clamp_twelfths(p.step[index].twelfths + delta);
}

// ---- bytes ------------------------------------------------------------------

namespace {

constexpr unsigned char MAGIC[4] = {'T', 'V', 'P', 1};

// Once the buffer is full, ok turns false and n stops, so callers can write on and test ok once at
// the end.
struct Writer {
    unsigned char* out = nullptr;
    std::size_t size = 0, n = 0;
    bool ok = true;
    void byte(unsigned v) {
        if (n >= size) {
            ok = false;
            return;
        }
        out[n++] = static_cast<unsigned char>(v & 0xFF);
    }
    void i16(int v) {
        unsigned u = static_cast<unsigned>(v) & 0xFFFF;
        byte(u);
        byte(u >> 8);
    }
    // A length byte comes first and no string end is written; strnlen keeps the read within max.
    void text(const char* s, std::size_t max) {
        std::size_t len = strnlen(s, max);
        byte(static_cast<unsigned>(len));
        for (std::size_t k = 0; k < len; ++k) byte(static_cast<unsigned char>(s[k]));
    }
    void grade(const ProgramGrade& g) {
        i16(g.speed);
        text(g.name, GRADE_NAME - 1);
    }
};

struct Reader {
    const unsigned char* in;
    std::size_t size, n = 0;
    bool ok = true;
    unsigned byte() {
        if (n >= size) {
            ok = false;
            return 0;
        }
        return in[n++];
    }
    int i16() {
        unsigned lo = byte(), hi = byte();
        unsigned u = lo | (hi << 8);
        // Undoes the two's complement of Writer::i16: bytes FE FF make 0xFFFE, which becomes -2.
        return u >= 0x8000 ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
    }
    // A text of at most max bytes, printable, into out (max + 1 bytes).
    void text(char* out, std::size_t max) {
        std::size_t len = byte();
        // The loop below tests ok, so a length over max never writes past out.
        if (len > max) ok = false;
        for (std::size_t k = 0; ok && k < len; ++k) {
            unsigned c = byte();
            if (c < 0x20 || c == 0x7F) ok = false;
            out[k] = static_cast<char>(c);
        }
        out[ok ? len : 0] = '\0';
    }
    void grade(ProgramGrade& g) {
        int speed = i16();
        if (speed < 0) ok = false;
        g.speed = static_cast<short>(speed);
        text(g.name, GRADE_NAME - 1);
    }
};

}  // namespace

std::size_t encode_program(const PrintProgram& p, unsigned char* out, std::size_t size) {
    Writer w{};
    w.out = out;
    w.size = size;
    for (unsigned char m : MAGIC) w.byte(m);
    w.byte(p.split ? 1 : 0);
    // The offset makes -36..36 fit an unsigned byte as 0..72.
    w.byte(static_cast<unsigned>(p.soft_twelfths + MAX_STEP_TWELFTHS));
    w.grade(p.soft);
    w.byte(static_cast<unsigned>(p.hard_twelfths + MAX_STEP_TWELFTHS));
    w.grade(p.hard);
    int steps = p.steps < 0 ? 0 : p.steps > PROGRAM_STEPS ? PROGRAM_STEPS : p.steps;
    w.byte(static_cast<unsigned>(steps));
    for (int k = 0; k < steps; ++k) {
        const ProgramStep& s = p.step[k];
        w.byte(s.kind);
        w.byte(static_cast<unsigned>(clamp_twelfths(s.twelfths)));
        w.text(s.name, STEP_NAME - 1);
        w.grade(s.grade);
    }
    return w.ok ? w.n : 0;
}

bool decode_program(const unsigned char* in, std::size_t size, PrintProgram* p) {
    *p = PrintProgram{};
    // Fields are read into q and copied to *p only after every check, so a failure leaves *p
    // empty.
    PrintProgram q{};
    Reader r{in, size};
    for (unsigned char m : MAGIC)
        if (r.byte() != m) return false;
    unsigned flags = r.byte();
    q.split = flags == 1;
    if (flags > 1) r.ok = false;
    q.soft_twelfths = static_cast<int>(r.byte()) - MAX_STEP_TWELFTHS;
    r.grade(q.soft);
    q.hard_twelfths = static_cast<int>(r.byte()) - MAX_STEP_TWELFTHS;
    r.grade(q.hard);
    // Only the upper bound needs a test, as a byte of 0 already gives -36.
    if (q.soft_twelfths > MAX_STEP_TWELFTHS || q.hard_twelfths > MAX_STEP_TWELFTHS) r.ok = false;
    unsigned steps = r.byte();
    if (steps > PROGRAM_STEPS) r.ok = false;
    // Testing ok first keeps an excessive step count from indexing past q.step.
    for (unsigned k = 0; r.ok && k < steps; ++k) {
        ProgramStep& s = q.step[k];
        unsigned kind = r.byte();
        if (kind > DODGE) r.ok = false;
        s.kind = static_cast<StepKind>(kind);
        s.twelfths = static_cast<int>(r.byte());
        if (s.twelfths < 1 || s.twelfths > MAX_STEP_TWELFTHS) r.ok = false;
        r.text(s.name, STEP_NAME - 1);
        r.grade(s.grade);
    }
    // Bytes left over after the last step also refuse the program.
    if (!r.ok || r.n != size) return false;
    q.steps = static_cast<int>(steps);
    *p = q;
    return true;
}
