// Terminal input decoder. Sequences are recognised by their structure (CSI,
// SS3, the Linux console's CSI [ form, mouse reports) and then looked up in
// small tables, so every terminal family's spelling of a key lands on the
// same PC code and anything unrecognised is swallowed whole.
#include "codec_keys.h"

#include <cstdlib>

#include "codec_cp437.h"
#include "port/keys.h"

namespace {

// A parameter list longer than this is no key: skip the sequence to its end.
constexpr int MAX_PARAM_BYTES = 32;

// CSI n ~ (xterm, PuTTY, screen, Linux console) and rxvt's CSI n ^ / $ / @.
struct NumberedKey {
    int number;
    int key;
    bool fkey;
};
constexpr NumberedKey numbered_keys[] = {
    {1, HOME, false}, {2, INS, false}, {3, DEL, false}, {4, END, false}, {5, PGUP, false}, {6, PGDN, false},
    {7, HOME, false}, {8, END, false}, {11, F1, true},  {12, F2, true},  {13, F3, true},   {14, F4, true},
    {15, F5, true},   {17, F6, true},  {18, F7, true},  {19, F8, true},  {20, F9, true},   {21, F10, true},
};

// CSI [1;mod] X: the key by its final byte (xterm normal cursor mode,
// rxvt's shifted arrows a-d).
struct LetterKey {
    char final;
    int key;
    bool fkey;
};
constexpr LetterKey csi_keys[] = {
    {'A', UP, false},        {'B', DOWN, false}, {'C', RIGHT, false}, {'D', LEFT, false},  {'H', HOME, false},
    {'F', END, false},       {'P', F1, true},    {'Q', F2, true},     {'R', F3, true},     {'S', F4, true},
    {'Z', SHIFT_TAB, false}, {'a', UP, false},   {'b', DOWN, false},  {'c', RIGHT, false}, {'d', LEFT, false},
};

// ESC O X: application cursor and keypad modes, xterm's F1-F4, rxvt's
// Ctrl-arrows (c, d).
constexpr LetterKey ss3_keys[] = {
    {'A', UP, false},         {'B', DOWN, false},      {'C', RIGHT, false}, {'D', LEFT, false},
    {'H', HOME, false},       {'F', END, false},       {'P', F1, true},     {'Q', F2, true},
    {'R', F3, true},          {'S', F4, true},         {'M', ENTER, false}, {'X', '=', false},
    {'j', '*', false},        {'k', '+', false},       {'l', ',', false},   {'m', '-', false},
    {'n', '.', false},        {'o', '/', false},       {'p', '0', false},   {'q', '1', false},
    {'r', '2', false},        {'s', '3', false},       {'t', '4', false},   {'u', '5', false},
    {'v', '6', false},        {'w', '7', false},       {'x', '8', false},   {'y', '9', false},
    {'c', CTRL_RIGHT, false}, {'d', CTRL_LEFT, false},
};

// PC scan codes of the letter keys, a to z: Alt-letter is 0x80 | scan code.
constexpr unsigned char letter_scan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr int SHIFT = 1, CTRL = 4;

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

int alt_letter(int c) {
    int lower = c | 0x20;
    return 0x80 | letter_scan[lower - 'a'];
}

// Modifier parameter (1 + shift 1, alt 2, ctrl 4, meta 8) as bits.
int mod_bits(int param) { return param >= 2 ? param - 1 : 0; }

// A modified key as the PC keyboard gives it: Shift leaves cursor keys alone,
// Ctrl has codes of its own for Left, Right, Home and End; every other
// combination has a code the suite never reads, so it is dropped (0).
int with_mods(int key, bool fkey, int bits) {
    if (bits == 0 || key == SHIFT_TAB) return key;
    if (fkey) return 0;
    if (bits == SHIFT) return key;
    if ((bits & ~SHIFT) == CTRL) {
        switch (key) {
        case LEFT: return CTRL_LEFT;
        case RIGHT: return CTRL_RIGHT;
        case HOME: return CTRL_HOME;
        case END: return CTRL_END;
        default: return 0;
        }
    }
    return 0;
}

// Typed characters outside ASCII, as their code page 437 codes. Codes that
// equal a command key (Shift-Tab, Alt-D, F1-F10, the cursor keys, the Ctrl
// cursor keys) are left out, so typing a letter never runs a command; the
// box-drawing range holds most of those and is not typed anyway.
int cp437_from_unicode(char32_t u) {
    for (int code = 128; code < 256; ++code) {
        if (cp437_unicode[code] != u) continue;
        if (code >= 176 && code <= 223) return 0;
        if (code == SHIFT_TAB || code == ALT_D) return 0;
        if (code >= CTRL_LEFT && code <= CTRL_HOME) return 0;
        return code;
    }
    return 0;
}

struct Parsed {
    int used;     // bytes taken; 0 = an unfinished sequence, wait for more
    int key = 0;  // a key code, or 0
    bool mouse = false;
    KeyEvent ev{};
    bool lone_esc = false;  // an Esc with nothing after it within the delay
};

Parsed key_of(int used, int key) { return Parsed{used, key}; }

// Decimal parameters separated by ';' or ':'; absent ones read as 0.
struct Params {
    int v[4] = {0, 0, 0, 0};
    int count = 0;
};

// Reads parameter bytes from p[i]; returns the index after them, or -1 when
// they run past MAX_PARAM_BYTES.
int read_params(const unsigned char* p, int n, int i, Params& par) {
    int start = i;
    bool any = false;
    for (; i < n && (is_digit(p[i]) || p[i] == ';' || p[i] == ':'); ++i) {
        if (i - start > MAX_PARAM_BYTES) return -1;
        if (p[i] == ';' || p[i] == ':') {
            if (par.count < 4) ++par.count;
            any = true;
            continue;
        }
        if (par.count < 4) {
            int& v = par.v[par.count];
            if (v < 100000) v = v * 10 + (p[i] - '0');
        }
        any = true;
    }
    if (any && par.count < 4) ++par.count;
    return i;
}

Parsed mouse_report(int used, int b, int x, int y, bool release) {
    Parsed r{used};
    r.mouse = true;
    r.ev.kind = KeyEvent::Mouse;
    r.ev.x = x < 0 ? 0 : (x > 9999 ? 9999 : x);
    r.ev.y = y < 0 ? 0 : (y > 9999 ? 9999 : y);
    r.ev.button = b & 3;
    // 64: the wheel; 128: buttons 8-11 (back, forward), which must not read as left or right.
    if (b & (64 | 128))
        r.ev.action = MouseAction::Wheel;
    else if (b & 32)
        r.ev.action = MouseAction::Motion;
    else if (release || (b & 3) == 3)
        r.ev.action = MouseAction::Release;
    else
        r.ev.action = MouseAction::Press;
    return r;
}

Parsed lookup_numbered(int used, int number, int bits) {
    for (const auto& k : numbered_keys)
        if (k.number == number) return key_of(used, with_mods(k.key, k.fkey, bits));
    return key_of(used, 0);
}

Parsed lookup_letter(const LetterKey* table, std::size_t size, int used, int final, int bits) {
    for (std::size_t i = 0; i < size; ++i)
        if (table[i].final == final) return key_of(used, with_mods(table[i].key, table[i].fkey, bits));
    return key_of(used, 0);
}

// The final bytes of the numbered keys, ESC [ NUMBER ; MODIFIER FINAL: xterm's
// '~' takes its modifiers from the parameter, rxvt's others stand for theirs.
struct NumberedFinal {
    int final;
    int bits;  // -1: from the second parameter
};
constexpr NumberedFinal numbered_finals[] = {{'~', -1}, {'^', CTRL}, {'$', SHIFT}, {'@', CTRL | SHIFT}};

// The Linux console's F1-F5, ESC [ [ A .. E.
Parsed parse_console_fkey(const unsigned char* p, int n, bool at_end) {
    if (n < 4) return key_of(at_end ? n : 0, 0);
    if (p[3] < 0x40 || p[3] > 0x7E) return key_of(3, 0);
    return key_of(4, p[3] >= 'A' && p[3] <= 'E' ? F1 + (p[3] - 'A') : 0);
}

// The final byte from p[i] on, past any intermediate bytes; rxvt ends shifted
// keys with '$', an intermediate byte anywhere else. Returns its index, n when
// the sequence is unfinished, or -1 when a run of intermediates is too long
// to be a key.
int find_final(const unsigned char* p, int n, int i, int priv, int& final) {
    final = 0;
    for (; i < n; ++i) {
        if (p[i] == '$' && !priv) {
            final = '$';
            return i;
        }
        if (p[i] < 0x20 || p[i] > 0x2F) {
            final = p[i];
            return i;
        }
        if (i + 1 > 2 * MAX_PARAM_BYTES) return -1;
    }
    return n;
}

// A complete sequence ending in final at used - 1: the key it names.
Parsed csi_key(int used, int priv, int final, const Params& par) {
    if (priv == '<' && (final == 'M' || final == 'm') && par.count >= 3)
        return mouse_report(used, par.v[0], par.v[1] - 1, par.v[2] - 1, final == 'm');
    if (priv) return key_of(used, 0);
    for (const NumberedFinal& f : numbered_finals)
        if (f.final == final)
            return lookup_numbered(used, par.v[0], f.bits < 0 ? mod_bits(par.v[1]) : f.bits);
    if (par.count > 0 && par.v[0] > 1 && final != 'Z') return key_of(used, 0);
    return lookup_letter(csi_keys, std::size(csi_keys), used, final, mod_bits(par.v[1]));
}

// ESC [ ... : p[0] is ESC, p[1] '['.
Parsed parse_csi(const unsigned char* p, int n, bool at_end, bool& skipping) {
    if (n < 3) return at_end ? key_of(1, ESC) : key_of(0, 0);  // Esc, then '[' typed
    if (p[2] == '[') return parse_console_fkey(p, n, at_end);
    if (p[2] == 'M') {  // X10 mouse report: three bytes follow
        if (n < 6) return key_of(at_end ? n : 0, 0);
        return mouse_report(6, p[3] - 32, p[4] - 33, p[5] - 33, false);
    }
    int i = 2;
    int priv = 0;
    if (p[i] >= '<' && p[i] <= '?') priv = p[i++];
    Params par;
    i = read_params(p, n, i, par);
    int final = 0;
    if (i >= 0) i = find_final(p, n, i, priv, final);
    if (i < 0) {
        skipping = true;
        return key_of(2, 0);
    }
    if (i >= n) return key_of(at_end ? n : 0, 0);
    if ((final < 0x40 || final > 0x7E) && final != '$')
        return key_of(i, 0);  // broken off: what follows starts afresh
    return csi_key(i + 1, priv, final, par);
}

// ESC O ... : p[0] is ESC, p[1] 'O'. Some terminals put a modifier in between.
Parsed parse_ss3(const unsigned char* p, int n, bool at_end, bool& skipping) {
    if (n < 3) return at_end ? key_of(1, ESC) : key_of(0, 0);  // Esc, then 'O' typed
    Params par;
    int i = read_params(p, n, 2, par);
    if (i < 0) {
        skipping = true;
        return key_of(2, 0);
    }
    if (i >= n) return key_of(at_end ? n : 0, 0);
    if (p[i] < 0x40 || p[i] > 0x7E) return key_of(i, 0);
    int bits = par.count > 0 ? mod_bits(par.v[par.count - 1]) : 0;
    return lookup_letter(ss3_keys, std::size(ss3_keys), i + 1, p[i], bits);
}

Parsed parse_esc(const unsigned char* p, int n, bool at_end, bool& skipping) {
    if (n < 2) {
        Parsed r = key_of(at_end ? 1 : 0, 0);
        r.lone_esc = at_end;
        return r;
    }
    int c = p[1];
    if (c == '[') return parse_csi(p, n, at_end, skipping);
    if (c == 'O') return parse_ss3(p, n, at_end, skipping);
    // Many terminals keep F1 or F10 for themselves: Esc 1..9, 0 stand in.
    if (is_digit(c)) return key_of(2, c == '0' ? F10 : F1 + (c - '1'));
    if (is_letter(c)) return key_of(2, alt_letter(c));
    return key_of(1, ESC);  // Esc on its own; the next byte is a key of its own
}

// A byte with the meta bit set (not UTF-8): Alt and the letter.
Parsed meta_byte(int b) {
    int c = b & 0x7F;
    return key_of(1, is_letter(c) ? alt_letter(c) : 0);
}

Parsed parse_utf8(const unsigned char* p, int n, bool at_end) {
    int b = p[0];
    int need = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xC2 && b <= 0xDF ? 1 : -1;
    if (need < 0) return meta_byte(b);
    char32_t u = static_cast<char32_t>(b & (0x3F >> need));
    for (int k = 1; k <= need; ++k) {
        if (k >= n) return at_end ? meta_byte(b) : key_of(0, 0);
        if ((p[k] & 0xC0) != 0x80) return meta_byte(b);
        u = (u << 6) | (p[k] & 0x3F);
    }
    return key_of(need + 1, cp437_from_unicode(u));
}

// A byte of an 8-bit set: the character it stands for, where code page 437
// has it and it is no command key; never Alt.
Parsed byte_of_set(int b, Charset cs) {
    return key_of(1, cp437_from_unicode(charset_unicode(cs, static_cast<unsigned char>(b))));
}

Parsed parse(const unsigned char* p, int n, bool at_end, bool& skipping, Charset cs) {
    int b = p[0];
    if (b == 0x1B) return parse_esc(p, n, at_end, skipping);
    // UTF-8, and in the C locale too: its set has no bytes 128-255 of its own.
    if (b >= 0x80)
        return cs == Charset::Utf8 || cs == Charset::Ascii ? parse_utf8(p, n, at_end) : byte_of_set(b, cs);
    if (b == 127) return key_of(1, BS);
    return key_of(1, b);  // 0 (Ctrl-Space) has no code: key_of(1, 0) drops it
}

// Inside an over-long sequence: parameter and intermediate bytes up to and
// including the final byte are dropped. Returns the bytes taken.
std::size_t skip_sequence(const std::string& s, std::size_t pos, bool& skipping) {
    std::size_t start = pos;
    while (pos < s.size()) {
        auto c = static_cast<unsigned char>(s[pos]);
        if (c >= 0x20 && c <= 0x3F) {
            ++pos;
            continue;
        }
        if (c >= 0x40 && c <= 0x7E) ++pos;
        skipping = false;
        break;
    }
    return pos - start;
}

void push_key(std::vector<KeyEvent>& out, int key) {
    KeyEvent k;
    k.key = key;
    out.push_back(k);
}

// One decoded item to the output, through the Esc prefix: a lone Esc waits
// for the next item, which decides what it was.
void deliver(KeyDecoder& d, const Parsed& r, std::vector<KeyEvent>& out) {
    if (r.lone_esc) {
        if (d.prefix) {
            d.prefix = false;  // Esc Esc: Esc at once
            push_key(out, ESC);
        } else {
            d.prefix = true;
            d.prefix_at = d.last;
        }
        return;
    }
    if (d.prefix) {
        d.prefix = false;
        if (!r.mouse && is_digit(r.key)) return push_key(out, r.key == '0' ? F10 : F1 + (r.key - '1'));
        if (!r.mouse && (r.key == 'd' || r.key == 'D')) return push_key(out, ALT_D);
        push_key(out, ESC);  // then the item itself: nothing typed is lost
    }
    if (r.mouse)
        out.push_back(r.ev);
    else if (r.key > 0)
        push_key(out, r.key);
}

void run(KeyDecoder& d, bool at_end, std::vector<KeyEvent>& out) {
    std::size_t pos = 0;
    while (pos < d.held.size()) {
        if (d.skipping) {
            pos += skip_sequence(d.held, pos, d.skipping);
            continue;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(d.held.data()) + pos;
        Parsed r = parse(p, static_cast<int>(d.held.size() - pos), at_end, d.skipping, d.charset);
        if (r.used == 0) break;
        deliver(d, r, out);
        pos += static_cast<std::size_t>(r.used);
    }
    d.held.erase(0, pos);
}

// The prefix runs out a second after its Esc (or after the Esc delay, if that is longer).
bool prefix_over(const KeyDecoder& d, long long now) {
    int wait = d.prefix_wait > d.esc_delay ? d.prefix_wait : d.esc_delay;
    return d.prefix && d.held.empty() && now - d.prefix_at >= wait;
}

void end_prefix(KeyDecoder& d, std::vector<KeyEvent>& out) {
    d.prefix = false;
    push_key(out, ESC);
}

}  // namespace

void KeyDecoder::feed(long long now, const char* bytes, std::size_t n, std::vector<KeyEvent>& out) {
    if (prefix_over(*this, now)) end_prefix(*this, out);  // a key long after the Esc
    last = now;
    held.append(bytes, n);
    run(*this, false, out);
}

int KeyDecoder::due_in(long long now) const {
    long long at;
    if (!held.empty())
        at = last + esc_delay;
    else if (prefix)
        at = prefix_at + (prefix_wait > esc_delay ? prefix_wait : esc_delay);
    else
        return -1;
    return at <= now ? 0 : static_cast<int>(at - now);
}

void KeyDecoder::tick(long long now, std::vector<KeyEvent>& out) {
    if (!held.empty() && now - last >= esc_delay) {
        run(*this, true, out);
        held.clear();
    }
    if (prefix_over(*this, now)) end_prefix(*this, out);
}

void KeyDecoder::flush(std::vector<KeyEvent>& out) {
    run(*this, true, out);
    held.clear();
    if (prefix) end_prefix(*this, out);
}

int mouse_buttons_after(int buttons, const KeyEvent& e) {
    if (e.kind != KeyEvent::Mouse) return buttons;
    int bit = e.button == 0 ? 1 : e.button == 2 ? 2 : 0;
    switch (e.action) {
    case MouseAction::Press: return buttons | bit;
    case MouseAction::Release: return e.button == 3 ? 0 : buttons & ~bit;
    // Motion names one held button (3: none held), which also mends a lost press or release.
    case MouseAction::Motion: return e.button == 3 ? 0 : buttons | bit;
    case MouseAction::Wheel: return buttons;
    }
    return buttons;
}

int esc_delay_ms(const char* setting) {
    if (!setting || !*setting) return 25;
    char* end = nullptr;
    long v = std::strtol(setting, &end, 10);
    if (*end != '\0' || v < 0) return 25;
    return v > 10000 ? 10000 : static_cast<int>(v);
}
