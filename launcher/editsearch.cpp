// Find, and find and replace, over the lines of the text. The prompts read
// through the console, not the keyboard routine: no help key, no mouse there.
#include <cstring>
#include <string_view>

#include "tvl2.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

namespace tvl2 {

namespace {

constexpr int TEXT_SIZE = 80;  // at most 79 characters are taken

WINDOW* open_prompt() { return establish_window(1, 23, 3, 80); }

void ask(WINDOW* w, int x, const char* prompt, char* answer) {
    wcursor(w, 0, 0);
    wprintf(w, "%s", prompt);
    wcursor(w, x, 0);
    con_gets(answer, TEXT_SIZE);
    clear_window(w);
}

void acknowledge(WINDOW* w, int x, const char* text) {
    wcursor(w, 0, 0);
    wprintf(w, "%s", text);
    wcursor(w, x, 0);
    con_getkey();
}

std::size_t find_in_line(const char* line, const char* text) {
    return std::string_view(line, static_cast<std::size_t>(wwd)).find(text);
}

int text_length(const char* line) {
    int n = wwd;
    while (n > 0 && line[n - 1] == ' ') --n;
    return n;
}

const char* const no_match = "Could not find a match. Please press any key to continue.";

// ---- find and replace, phase by phase ----

struct Replacement {
    char text[TEXT_SIZE] = "";  // what to find
    char with[TEXT_SIZE] = "";  // what to put in its place
    int count = 0;              // replacements made
    bool found = false;         // any line held the text
};

// Prompting: both texts on the prompt row.
void ask_replacement(WINDOW* w, Replacement& r) {
    ask(w, 32, "Please enter the search string: ", r.text);
    ask(w, 37, "Please enter the replacement string: ", r.with);
}

// Confirming: Enter goes on, Esc cancels; the confirmation window goes either way.
bool confirmed(WINDOW* confirm, const Replacement& r) {
    display_window(confirm);
    // Each line from its own row: a long text cuts the output before its line
    // feeds, which would leave the later lines off the window.
    wcursor(confirm, 0, 0);
    wprintf(confirm, " All occurrances of '%s'\n", r.text);
    wcursor(confirm, 0, 1);
    wprintf(confirm, " Will be replaced with '%s'\n\n", r.with);
    wcursor(confirm, 0, 3);
    wprintf(confirm, " Please press 'ENTER' to continue or 'ESC' to cancel.");
    wcursor(confirm, 55, 3);
    int key;
    do key = con_getkey();
    while (key != ESC && key != ENTER);
    delete_window(confirm);
    return key == ENTER;
}

// Searching: the next line from line on, before the end of the text, that
// holds text; its column in *at. Null when there is none.
char* next_match(char* line, const char* text, int* at) {
    for (; line < lstptr && line < endptr; line += wwd) {
        std::size_t hit = find_in_line(line, text);
        if (hit != std::string_view::npos) {
            *at = static_cast<int>(hit);
            return line;
        }
    }
    return nullptr;
}

// Replacing, in one line: the occurrence at column at gives way to with. False,
// and the line unchanged, when the line would grow beyond its 70 columns.
bool replace_in_line(char* line, int at, const char* text, const char* with) {
    int tlen = static_cast<int>(std::strlen(text));
    int wlen = static_cast<int>(std::strlen(with));
    // The text after the removal ends at n - tlen, or at the occurrence when
    // that stood in the line's trailing blanks; the replacement must fit too.
    int rest = text_length(line) - tlen;
    if (rest < at) rest = at;
    if (rest + wlen > wwd) return false;
    std::memmove(line + at, line + at + tlen, static_cast<std::size_t>(wwd - at - tlen));
    std::memset(line + wwd - tlen, ' ', static_cast<std::size_t>(tlen));
    std::memmove(line + at + wlen, line + at, static_cast<std::size_t>(wwd - at - wlen));
    std::memcpy(line + at, with, static_cast<std::size_t>(wlen));
    return true;
}

// The first occurrence in every line, until a line it does not fit in.
void replace_all(WINDOW* w, Replacement& r) {
    int at = 0;
    for (char* line = next_match(topptr, r.text, &at); line; line = next_match(line + wwd, r.text, &at)) {
        r.found = true;
        if (!replace_in_line(line, at, r.text, r.with)) {
            acknowledge(w, 65, "Replacement string is to long. Please press any key to continue.");
            clear_window(w);
            return;
        }
        ++r.count;
    }
}

void report_replacements(WINDOW* w, const Replacement& r) {
    if (!r.found) {
        acknowledge(w, 57, no_match);
        return;
    }
    wcursor(w, 0, 0);
    wprintf(w, "Replacement made %d times. Please press any key to continue.", r.count);
    wcursor(w, 60, 0);
    con_getkey();
}

}  // namespace

void find_text() {
    WINDOW* w = open_prompt();
    if (!w) return;
    display_window(w);
    char text[TEXT_SIZE] = "";
    ask(w, 32, "Please enter the search string: ", text);
    char* saved = bfptr;
    int at = 0;
    char* found = next_match(topptr, text, &at);
    if (found) {
        delete_window(w);
        bfptr = found;
        if (bfptr > endptr - wsz) bfptr = endptr - wsz;
        return;
    }
    acknowledge(w, 57, no_match);
    delete_window(w);
    bfptr = saved;
}

void find_replace() {
    WINDOW* w = open_prompt();
    if (!w) return;
    WINDOW* confirm = establish_window(1, 12, 6, 80);
    if (!confirm) {
        delete_window(w);
        return;
    }
    set_border(confirm, 1);
    display_window(w);
    Replacement r;
    ask_replacement(w, r);
    if (!confirmed(confirm, r)) {
        delete_window(w);
        return;
    }
    clear_window(w);
    char* saved = bfptr;
    replace_all(w, r);
    report_replacements(w, r);
    delete_window(w);
    bfptr = saved;
}

}  // namespace tvl2
