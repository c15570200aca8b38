// The terminal input decoder: any bytes, split anywhere, with Esc timeouts
// between pieces. Every event must be a key code 1..255 or a mouse report on
// a sane cell, and the held part of a sequence must stay small.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyDecoder dec;
    std::vector<KeyEvent> out;
    int buttons = 0;
    std::size_t pos = 0;
    while (pos < size) {
        // The first byte of each piece says how long it is and whether the
        // Esc delay passes after it.
        std::size_t len = (data[pos] & 0x1F) + 1;
        bool pause = data[pos] & 0x80;
        ++pos;
        if (len > size - pos) len = size - pos;
        dec.feed(reinterpret_cast<const char*>(data + pos), len, out);
        pos += len;
        if (pause && dec.pending()) dec.timeout(out);
        if (dec.held.size() > 4096) std::abort();
    }
    if (dec.pending()) dec.timeout(out);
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
