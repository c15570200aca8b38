// The launcher's main program: the main screen, the menu loop, the version
// text from the parameter file, and the module starts.
#include "tvl2.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "files/dosfile.h"
#include "window/ibmpc.h"
#include "window/program.h"
#include "window/thelp.h"
#include "window/twindow.h"

namespace tvl2 {

const char* const cmodule[3] = {"GRAYEXP.EXE", "NEGAEXP.EXE", "SLIDEXP.EXE"};
const char* const para_file = "tvl2.txt";
int graphdriver = 0;
WINDOW* wnd_main = nullptr;
WINDOW* wnd_main_menu = nullptr;
WINDOW* wnd_mouse = nullptr;
WINDOW* wnd_version = nullptr;
int* isha_main_menu = nullptr;
int* isha_mouse = nullptr;

namespace {

// Pictures drawn with stand-ins for the code page 437 double-line pieces.
int picture_char(char c) {
    switch (c) {
    case '=': return 0xCD;
    case '|': return 0xBA;
    case 'a': return 0xC9;
    case 'b': return 0xBB;
    case 'c': return 0xC8;
    case 'd': return 0xBC;
    case '+': return 0xCE;
    case '<': return 0xB9;
    case '>': return 0xCC;
    case '^': return 0xCA;
    case '.': return 0xDC;
    case '#': return 0xDB;
    case '\'': return 0xDF;
    default: return static_cast<unsigned char>(c);
    }
}

void draw(WINDOW* w, int x, int y, const char* picture) {
    wcursor(w, x, y);
    for (const char* p = picture; *p; ++p) wputchar(w, picture_char(*p));
}

void text(WINDOW* w, int x, int y, const char* s) {
    wcursor(w, x, y);
    for (const char* p = s; *p; ++p) wputchar(w, static_cast<unsigned char>(*p));
}

// The guild's emblem: a framed lamp house with rails reaching out on rows 3 and 7.
const char* const emblem[8] = {
    "a===========b", "|  a=====b  |", "===+==< .#. >==+===", "|  | ### |  |",
    "|  | ### |  |", "|  | ''' |  |", "===+==^=====^==+===", "c===========d",
};
const char* const guild[8] = {"", "", "THE LANTERN", "GUILD OF", "DARKROOM", "PRINTMAKERS", "", ""};

// The maker's logo: three boxes with its initials, then the product and maker.
const char* const logo[3] = {
    "a=====b a===b a===b",
    "|  Q  | | D | | L |",
    "c=====d c===d c===d",
};
const char* const logo_text[3] = {"TORVELA 2.0", "", "QUENDRIL"};

// Steps of every pass: the menu, the mouse status and the version text are
// built anew so that a version edited a moment ago shows at once.
void remove_pass_windows() {
    shadow_off(wnd_mouse, isha_mouse);
    isha_mouse = nullptr;
    shadow_off(wnd_main_menu, isha_main_menu);
    isha_main_menu = nullptr;
    // A null window would stand for the top window: delete only what exists.
    if (wnd_version) delete_window(wnd_version);
    if (wnd_mouse) delete_window(wnd_mouse);
    if (wnd_main_menu) delete_window(wnd_main_menu);
    wnd_version = wnd_mouse = wnd_main_menu = nullptr;
}

void open_main_menu() {
    wnd_main_menu = establish_window(10, 5, 6, 28);
    if (!wnd_main_menu) return;
    if (graphdriver != 7) {
        set_colors(wnd_main_menu, ALL, WHITE, BLACK, DIM);
        set_colors(wnd_main_menu, ACCENT, RED, WHITE, BRIGHT);
    }
    set_title(wnd_main_menu, " MAIN MENU ");
    wprintf(wnd_main_menu, " BLACK AND WHITE PRINTING\n");
    wprintf(wnd_main_menu, " COLOR NEGATIVE PRINTING\n");
    wprintf(wnd_main_menu, "   COLOR SLIDE PRINTING\n");
    wprintf(wnd_main_menu, "   EDIT PARAMETER FILE");
    display_window(wnd_main_menu);
    isha_main_menu = shadow_on(wnd_main_menu);
    set_help("mainmen ", 1, 1);
}

void open_mouse_status() {
    wnd_mouse = establish_window(50, 13, 3, 23);
    if (!wnd_mouse) return;
    if (graphdriver != 7)
        set_colors(wnd_mouse, ALL, WHITE, BLUE, DIM);
    else
        set_colors(wnd_mouse, TITLE, BLACK, WHITE, BRIGHT);
    set_title(wnd_mouse, " MOUSE STATUS ");
    display_window(wnd_mouse);
    isha_mouse = shadow_on(wnd_mouse);
    if (mouse_reset() == 0)
        wprintf(wnd_mouse, " Mouse Not Available ");
    else
        wprintf(wnd_mouse, "   Mouse Available ");
}

// The second record of the parameter file (the first when there is only one),
// without its line feed and trailing blanks. False when the file cannot be opened.
bool read_version(char* text, int size) {
    // Opened without blocking, and only a regular file is read: a FIFO or a
    // device in its place would hold the launcher before its first screen.
    char path[4096];
    if (!dos_path(para_file, path, sizeof path)) return false;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        (void)close(fd);  // read only
        return false;
    }
    FILE* fp = fd < 0 ? nullptr : fdopen(fd, "r");
    if (!fp) {
        if (fd >= 0) (void)close(fd);  // read only
        return false;
    }
    char record[72] = "";
    char second[72] = "";
    if (dos_fgets(record, 71, fp) && dos_fgets(second, 71, fp)) std::memcpy(record, second, sizeof record);
    (void)std::fclose(fp);  // read only
    int n = static_cast<int>(std::strlen(record));
    if (n > 0 && record[n - 1] == '\n') --n;
    while (n > 0 && record[n - 1] == ' ') --n;
    if (n > size - 1) n = size - 1;
    std::memcpy(text, record, static_cast<std::size_t>(n));
    text[n] = '\0';
    return true;
}

void open_version(const char* text) {
    wnd_version = establish_window(25, 23, 3, 55);
    if (!wnd_version) return;
    if (graphdriver != 7)
        set_colors(wnd_version, ALL, CYAN, WHITE, BRIGHT);
    else
        set_colors(wnd_version, ALL, WHITE, BLACK, DIM);
    set_title(wnd_version, " PROGRAM VERSION ");
    wprintf(wnd_version, " %s", text);
    display_window(wnd_version);
}

int run_menu() {
    int sel;
    do {
        // A window that could not be made would answer Esc for ever.
        if (!wnd_main_menu) return F2;
        sel = get_selection(wnd_main_menu, 1, nullptr);
    } while (!(sel >= 1 && sel <= 4) && sel != F2);
    return sel;
}

// Clearing the screen before the start hides the main screen; when the start
// fails the screen comes back as it was, so the windows stay true to it.
void start_module(int choice) {
    char path[4096];
    bool present = find_program(cmodule[choice - 1], path, sizeof path);
    if (present) {
        FILE* fp = std::fopen(path, "rb");
        present = fp != nullptr;
        if (fp) (void)std::fclose(fp);  // opened only to see that it can be read
    }
    if (!present) {
        error(choice);
        exit_tvl2();
    }
    static unsigned short saved[SCREEN_ROWS * SCREEN_COLS];
    for (int k = 0; k < SCREEN_ROWS * SCREEN_COLS; ++k)
        saved[k] = static_cast<unsigned short>(vpeek(VSG, k * 2));
    clear_screen();
    exec_program_file(path);
    for (int k = 0; k < SCREEN_ROWS * SCREEN_COLS; ++k) vpoke(VSG, k * 2, saved[k]);
}

}  // namespace

void paint_main_screen(WINDOW* w) {
    for (int row = 0; row < 8; ++row) {
        bool rails = row == 2 || row == 6;
        draw(w, rails ? 42 : 45, row + 1, emblem[row]);
        if (*guild[row]) text(w, 62, row + 1, guild[row]);
    }
    for (int row = 0; row < 3; ++row) {
        draw(w, 0, 17 + row, logo[row]);
        if (*logo_text[row]) text(w, 21, 17 + row, logo_text[row]);
    }
}

void exit_tvl2() {
    remove_pass_windows();
    close_all();
    clear_screen();
    if (helpfp) {
        (void)std::fclose(helpfp);  // read only, and the program is leaving
        helpfp = nullptr;
    }
    set_cursor_type(CURSOR_NORMAL);
    sys_exit(0);
}

void start_up() {
    clear_screen();
    set_cursor_type(CURSOR_HIDDEN);
    int mode;
    detect_adapter(&graphdriver, &mode);
    load_help("tvl2.hlp");
    wnd_main = establish_window(0, 0, 22, 80);
    if (wnd_main) {
        set_border(wnd_main, 1);
        if (graphdriver != 7) set_colors(wnd_main, ALL, BLUE, WHITE, BRIGHT);
        display_window(wnd_main);
        set_title(wnd_main, " TORVELA ");
    }
    function_key(1, 1, "  HELP");
    function_key(1, 2, "  EXIT");
}

void main_pass() {
    remove_pass_windows();
    if (wnd_main) paint_main_screen(wnd_main);
    open_main_menu();
    open_mouse_status();
    char version[72];
    if (!read_version(version, sizeof version)) {
        error(4);
        exit_tvl2();
    }
    open_version(version);
    int sel = run_menu();
    if (sel == F2) exit_tvl2();
    if (sel == 4) {
        if (wnd_version) hide_window(wnd_version);
        set_cursor_type(CURSOR_NORMAL);
        edit_file();
        if (wnd_version) display_window(wnd_version);
    } else {
        start_module(sel);
    }
}

int main() {
    start_up();
    recover_parameter_file();
    for (;;) main_pass();
}

}  // namespace tvl2
