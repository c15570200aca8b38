// The reference of the bytes benchmark: an estimate of the fewest bytes that
// bring an xterm-style terminal from one 80x25 frame to the next.
#pragma once
#include "codec_render.h"

// The least bytes that turn the terminal from showing old, in state st (pen,
// cursor place, visibility and shape as the frames before left them), into
// showing now. The operations counted and the rules they follow are listed in
// least_bytes.cpp.
long least_bytes(const Frame& old, const Frame& now, const TermCaps& caps, const TermState& st);
