// Services every program uses: the printer, the date text, and the cores of
// the numbered error window and the function-key boxes.
#include "window/services.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "port/backend.h"
#include "window/ibmpc.h"
#include "window/thelp.h"
#include "window/twindow.h"

// Gives programs printer output, the date text, an error window and function-key boxes, built on
// the back end and the text windows. Formatted printer text is expanded in memory first, then
// takes the same path as raw bytes. The error window holds the program in a key loop, removes
// itself and keeps the closing key for later callers. A function-key box instead stays on screen,
// and the caller gets its pointer.
int printer_status() { return be_printer_status() == 0x90 ? 1 : 0; }

void printer_write(const char* bytes, int n) {
    if (bytes && n > 0) be_printer_write(bytes, static_cast<std::size_t>(n));
}

PrintOutcome printer_done() { return be_printer_done(); }

void printer_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    // This pass only measures and uses up ap, so the second pass needs the copy made before it.
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        (void)vsnprintf(buf.data(), buf.size(), fmt, again);
        printer_write(buf.data(), n);
    }
    va_end(again);
}

void date_text(char* out) {
    static const char* const months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    int year = 0, month = 1, day = 1;
    be_today(&year, &month, &day);
    // Keeps the table index within 0 to 11; a month outside 1 to 12 prints as JAN.
    if (month < 1 || month > 12) month = 1;
    (void)snprintf(out, 12, "%02d %s %04d", day, months[month - 1], year);
}

static void put_text(WINDOW* wnd, const char* s) {
    for (; *s; s++) wputchar(wnd, static_cast<unsigned char>(*s));
}

static int closing_key = 0;

int last_error_key() { return closing_key; }

// Centred on the window's 68-column line.
static void centred(WINDOW* wnd, const char* s, int n) {
    // For n = 20 this writes 24 blanks, and the text fills columns 24 to 43.
    for (int i = 34 - n / 2; i > 0; i--) wputchar(wnd, ' ');
    for (int i = 0; i < n; i++) wputchar(wnd, static_cast<unsigned char>(s[i]));
}

int error_window(const char* msg, const char* topic, int row, bool shadow, int waitkey, const char* errhelp,
                 const char* ownhelp, bool mono, int give_up_key, const char* detail) {
    bool two_lines = detail && *detail;
    // The launcher keeps its own file, which holds its error topics too.
    if (errhelp) load_help(errhelp);
    // Must follow load_help: the topic is looked up in the index of the file loaded at that
    // moment.
    if (topic) set_help(topic, 1, 1);
    WINDOW* wnd = establish_window(5, row, two_lines ? 4 : 3, 70);
    int* sha = nullptr;
    if (wnd) {
        if (mono) {
            set_colors(wnd, ALL, WHITE, BLACK, DIM);
            set_colors(wnd, TITLE, WHITE, BLACK, 0x80);
        } else {
            set_colors(wnd, ALL, RED, BROWN, BRIGHT);
            set_colors(wnd, TITLE, RED, BROWN, BRIGHT | 0x80);
        }
        set_title(wnd, " ERROR CONDITION ");
        display_window(wnd);
        if (shadow) sha = shadow_on(wnd);
        int n = msg ? static_cast<int>(strlen(msg)) : 0;
        for (int i = 34 - n / 2; i > 0; i--) wputchar(wnd, ' ');
        if (msg) put_text(wnd, msg);
        if (two_lines) {
            wcursor(wnd, 0, 1);
            // At the limit of 66 characters one leading blank remains, so 67 of the 68 columns are
            // used.
            centred(wnd, detail, static_cast<int>(strnlen(detail, 66)));
        }
    }
    // Even without a window the key is awaited, so a caller's retry loop stays paced.
    int key = 0;
    do {
        key = get_char();
    } while (key != waitkey && (give_up_key == 0 || key != give_up_key));
    if (wnd) {
        // The shadow goes first: once the window is off the list, shadow_off frees the saved cells
        // without restoring them.
        shadow_off(wnd, sha);
        delete_window(wnd);
    }
    // A real change of file leaves no section selected, so help shows nothing until set_help is
    // called again.
    if (errhelp && ownhelp) load_help(ownhelp);
    closing_key = key;
    return key;
}

WINDOW* fkey_box(int col, int key, const char* label, bool mono) {
    // The window keeps the title pointer, so the names live as long as the program.
    static const char* const names[7] = {" F1 ", " F2 ", " F3 ", " F4 ", " F5 ", " F6 ", " F7 "};
    if (key < 1 || key > 7) return nullptr;
    WINDOW* wnd = establish_window(col, 23, 3, 10);
    if (!wnd) return nullptr;
    set_border(wnd, 1);
    if (mono)
        set_colors(wnd, ALL, WHITE, BLACK, DIM);
    else
        set_colors(wnd, ALL, RED, WHITE, BRIGHT);
    set_title(wnd, names[key - 1]);
    // Written while the window is hidden, so it lands in the save buffer and appears with the
    // frame; characters past the 8 inner columns are dropped.
    wprintf(wnd, "%s", label ? label : "");
    display_window(wnd);
    return wnd;
}
