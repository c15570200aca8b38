// Terminal renderer: from the frame last sent and the frame to show, the
// bytes that bring an xterm-style terminal from one to the other.
#pragma once
#include <string>

#include "codec_charset.h"
#include "port/backend.h"

struct TermCaps {
    int colors = 16;                  // 16, 8 (bright foreground as bold) or 0 (monochrome)
    bool cursor_shape = true;         // DECSCUSR is understood
    bool erase = false;               // ECH erases with the current background (BCE)
    bool mouse = true;                // the terminal may report the mouse (not the Linux console)
    Charset charset = Charset::Utf8;  // the locale's set: glyphs other than UTF-8 go out as one byte
    bool line_drawing = true;         // outside UTF-8: frames in the DEC special graphics set
};

// What TERM, NO_COLOR and TMUX say about the terminal (any may be null). The
// character set is the locale's: the caller sets charset.
TermCaps term_caps(const char* term, const char* no_color, const char* tmux = nullptr);

// The terminal's graphic rendition as SGR sees it.
struct Pen {
    int fg = 39, bg = 49;  // SGR colour codes; 39/49 are the terminal's defaults
    bool bold = false, underline = false, blink = false, reverse = false;
    bool operator==(const Pen&) const = default;
};

// The PC attribute's rendition on this terminal. concealed is set when the
// attribute shows nothing (monochrome black on black): the cell goes out blank.
Pen pen_for(unsigned char attr, const TermCaps& caps, bool* concealed = nullptr);

// What the renderer knows of the terminal between frames; -1 = not known.
struct TermState {
    Pen pen;
    bool pen_known = false;
    int x = -1, y = -1;  // where the terminal's cursor stands
    int cursor_visible = -1;
    int cursor_style = -1;    // DECSCUSR value last sent
    int shift = -1;           // outside UTF-8: 0 the locale's set (G0) in use, 1 line drawing (G1)
    bool g1_drawing = false;  // G1 designated as DEC special graphics
};

// Bytes that change the terminal from old to now: only the cells that
// differ, the cheapest cursor moves, SGR only where the rendition changes,
// then the cursor's place, visibility and shape. old null: everything.
std::string render_frame(const Frame* old, const Frame& now, const TermCaps& caps, TermState& st);

// The whole frame from scratch, the screen cleared first (first frame, resize,
// a change of palette): with the terminal's default colours, or black for a
// darkroom frame.
std::string render_full(const Frame& now, const TermCaps& caps, TermState& st);
