// The terminal input decoder: any bytes, split anywhere, in any character set,
// with any time between the pieces. Every event must be a key code 1..255 or a
// mouse report on a sane cell, the held part of a sequence must stay small,
// and a tick that is due must decide something.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    KeyDecoder dec;
    constexpr Charset sets[] = {Charset::Utf8, Charset::Ascii, Charset::Latin1, Charset::Latin9,
                                Charset::Other};
    dec.charset = sets[data[0] % 5];
    std::vector<KeyEvent> out;
    int buttons = 0;
    long long now = 0;
    std::size_t pos = 1;
    while (pos < size) {
        // The first byte of each piece says how long it is and how much time
        // passes before it: within a sequence, past the Esc delay, past the
        // wait for a digit.
        static constexpr int gaps[8] = {0, 1, 10, 24, 30, 300, 999, 1500};
        std::size_t len = (data[pos] & 0x1F) + 1;
        long long until = now + gaps[data[pos] >> 5];
        ++pos;
        if (len > size - pos) len = size - pos;
        // What falls due meanwhile is decided, as the back end's poll would.
        for (int d, rounds = 0; (d = dec.due_in(now)) >= 0 && now + d <= until; ++rounds) {
            if (rounds > 2) std::abort();
            now += d;
            dec.tick(now, out);
        }
        now = until;
        dec.feed(now, reinterpret_cast<const char*>(data + pos), len, out);
        pos += len;
        if (dec.held.size() > 4096) std::abort();
    }
    dec.flush(out);
    if (dec.pending()) std::abort();
    for (const auto& e : out) {
        if (e.kind == KeyEvent::Key && (e.key < 1 || e.key > 255)) std::abort();
        if (e.kind == KeyEvent::Mouse) {
            if (e.x < 0 || e.y < 0) std::abort();
            buttons = mouse_buttons_after(buttons, e);
            if (buttons & ~3) std::abort();
        }
    }
    return 0;
}
