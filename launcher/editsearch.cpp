// Find, and find and replace, over the lines of the text. The prompts read
// through the console, not the keyboard routine: no help key, no mouse there.
#include <cstring>
#include <string_view>

#include "ibmpc.h"
#include "tvl2.h"
#include "twindow.h"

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

}  // namespace

void find_text() {
    WINDOW* w = open_prompt();
    if (!w) return;
    display_window(w);
    char text[TEXT_SIZE] = "";
    ask(w, 32, "Please enter the search string: ", text);
    char* saved = bfptr;
    char* found = nullptr;
    for (char* line = topptr; line < lstptr && line < endptr; line += wwd) {
        if (find_in_line(line, text) != std::string_view::npos) {
            found = line;
            break;
        }
    }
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
    char text[TEXT_SIZE] = "";
    char with[TEXT_SIZE] = "";
    ask(w, 32, "Please enter the search string: ", text);
    ask(w, 37, "Please enter the replacement string: ", with);

    display_window(confirm);
    // Each line from its own row: a long text cuts the output before its line
    // feeds, which would leave the later lines off the window.
    wcursor(confirm, 0, 0);
    wprintf(confirm, " All occurrances of '%s'\n", text);
    wcursor(confirm, 0, 1);
    wprintf(confirm, " Will be replaced with '%s'\n\n", with);
    wcursor(confirm, 0, 3);
    wprintf(confirm, " Please press 'ENTER' to continue or 'ESC' to cancel.");
    wcursor(confirm, 55, 3);
    int key;
    do key = con_getkey();
    while (key != ESC && key != ENTER);
    delete_window(confirm);
    if (key == ESC) {
        delete_window(w);
        return;
    }

    clear_window(w);
    char* saved = bfptr;
    int tlen = static_cast<int>(std::strlen(text));
    int wlen = static_cast<int>(std::strlen(with));
    int count = 0;
    bool found = false;
    for (char* line = topptr; line < lstptr && line < endptr; line += wwd) {
        std::size_t hit = find_in_line(line, text);
        if (hit == std::string_view::npos) continue;
        found = true;
        int at = static_cast<int>(hit);
        // The text after the removal ends at n - tlen, or at the occurrence when
        // that stood in the line's trailing blanks; the replacement must fit too.
        int rest = text_length(line) - tlen;
        if (rest < at) rest = at;
        if (rest + wlen > wwd) {
            acknowledge(w, 65, "Replacement string is to long. Please press any key to continue.");
            clear_window(w);
            break;
        }
        std::memmove(line + at, line + at + tlen, static_cast<std::size_t>(wwd - at - tlen));
        std::memset(line + wwd - tlen, ' ', static_cast<std::size_t>(tlen));
        std::memmove(line + at + wlen, line + at, static_cast<std::size_t>(wwd - at - wlen));
        std::memcpy(line + at, with, static_cast<std::size_t>(wlen));
        ++count;
    }
    if (!found) {
        acknowledge(w, 57, no_match);
    } else {
        wcursor(w, 0, 0);
        wprintf(w, "Replacement made %d times. Please press any key to continue.", count);
        wcursor(w, 60, 0);
        con_getkey();
    }
    delete_window(w);
    bfptr = saved;
}

}  // namespace tvl2
