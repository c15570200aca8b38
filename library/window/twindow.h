// Framed, overlapping text windows with saved backgrounds; selection menus
// and the one-line message window.
#pragma once

struct FIELD;

struct WINDOW {
    int _wv;              // 1 while shown
    int _hd;              // set whenever hidden; read by nobody
    unsigned short* _ws;  // save buffer, _ww x _wh cells
    const char* _tl;      // title (caller's pointer, not copied)
    int _wx, _wy;         // top-left frame corner, screen coordinates
    int _ww, _wh;         // width and height, frame included
    int _wsp;             // text cursor row
    int _sp;              // menu selection row, frame coordinates (1 = first)
    int _cr;              // text cursor column
    int btype;            // frame style 0..4
    int wcolor[4];        // border, title, accent, normal
    int _pn;              // normal attribute the interior was last painted with
    WINDOW* _nx;          // window above
    WINDOW* _pv;          // window below
    FIELD* _fh;           // entry template, first and last field
    FIELD* _ft;
};

enum { BORDER = 0, TITLE = 1, ACCENT = 2, NORMAL = 3, ALL = 4 };
enum { BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, WHITE };
enum { DIM = 0, BRIGHT = 8 };

extern WINDOW* listhead;  // bottom window
extern WINDOW* listtail;  // top window
extern int VSG;           // video segment: 0xB000 on mode 7, else 0xB800

WINDOW* establish_window(int x, int y, int h, int w);
void set_border(WINDOW* wnd, int btype);
void set_colors(WINDOW* wnd, int area, int bg, int fg, int inten);
void set_intensity(WINDOW* wnd, int inten);
void set_title(WINDOW* wnd, const char* title);
void display_window(WINDOW* wnd);
void hide_window(WINDOW* wnd);
void delete_window(WINDOW* wnd);
void close_all();
// Frees the window's entry template: the window owns its fields.
void delete_fields(WINDOW* wnd);
void repos_wnd(WINDOW* wnd, int x, int y, int z);
void clear_window(WINDOW* wnd);
// Formats into a buffer of 100 characters (output beyond 99 is cut) and
// writes it with wputchar.
void wprintf(WINDOW* wnd, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void wputchar(WINDOW* wnd, int c);
void wcursor(WINDOW* wnd, int x, int y);
void scroll(WINDOW* wnd, int dir);
void displ(WINDOW* wnd, int x, int y, int ch, int attr);
void acline(WINDOW* wnd, int attr);

// Internal operations, exposed for the library's own use and its tests.
WINDOW* verify_wnd(WINDOW* wnd);  // null = listtail; null when not in the list
int dget(WINDOW* wnd, int x, int y);

// Shadows: the cells below and right of a window turn grey on black; the
// buffer returned (null when none) holds what they were until shadow_off.
int* shadow_on(WINDOW* wnd);
void shadow_off(WINDOW* wnd, int* sha);

// Selection menus and message windows. ewnd is the one message window, or null.
extern WINDOW* ewnd;
int get_selection(WINDOW* wnd, int s, const char* keys);
void error_message(const char* s);
void clear_message();
