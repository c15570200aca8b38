// Context help: a help file is indexed once when loaded, and the section the
// program last selected is shown over the screen when the help key comes.
#include "window/thelp.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "files/dosfile.h"
#include "port/fdio.h"
#include "window/ibmpc.h"
#include "window/twindow.h"

helps hps[26];
int hp = 0;
int ch = 0;
int hx = 0, hy = 0;
char helpname[64] = "";
FILE* helpfp = nullptr;

constexpr int MAX_SECTIONS = 25;
constexpr int LINE_SIZE = 80;  // 79 characters with the line feed, and the NUL

void getline(char* line) {
    if (!helpfp || !dos_fgets(line, LINE_SIZE, helpfp)) (void)snprintf(line, LINE_SIZE, "<end>");
}

namespace {

// The help file in blocks of its descriptor, from the start, for the index:
// one read a block, the positions counted here. pread leaves the stream's own
// position alone, for the section reads that follow.
struct IndexReader {
    int fd;
    long base = 0;  // file position of buf[0]
    int len = 0, at = 0;
    char buf[4096];  // filled before it is read

    explicit IndexReader(int f) : fd(f) {}
    std::string_view peek() {
        if (at == len) {
            base += len;
            long n = read_some(fd, buf, sizeof buf, base);
            len = n > 0 ? static_cast<int>(n) : 0;
            at = 0;
        }
        return {buf + at, static_cast<std::size_t>(len - at)};
    }
    void skip(std::size_t k) { at += static_cast<int>(k); }
    long tell() const { return base + at; }
};

}  // namespace

static void getline_at(char* line, IndexReader& in) {
    if (!dos_gets(line, LINE_SIZE, in)) (void)snprintf(line, LINE_SIZE, "<end>");
}

static bool starts_section(const char* line) { return line[0] == '<'; }
static bool ends_file(const char* line) { return strncmp(line, "<end>", 5) == 0; }

// The 8 characters after "<"; a header line that ends sooner is blank-padded.
static void section_name(const char* line, char* name) {
    int i = 0;
    for (; i < 8 && line[i + 1] && line[i + 1] != '\n'; i++) name[i] = line[i + 1];
    for (; i < 8; i++) name[i] = ' ';
    name[8] = '\0';
}

static void build_index() {
    IndexReader in{fileno(helpfp)};
    char line[LINE_SIZE];
    getline_at(line, in);
    while (hp < MAX_SECTIONS && !ends_file(line)) {
        if (!starts_section(line)) {
            getline_at(line, in);
            continue;
        }
        helps& e = hps[hp];
        e.h = 3;
        e.w = 18;
        section_name(line, e.hname);
        e.hptr = in.tell();
        // Where each of the last lines began, for the tail that stays in view.
        long starts[HELP_TAIL_LINES];
        long lines = 0;
        long at = in.tell();
        getline_at(line, in);
        while (!starts_section(line)) {
            starts[lines++ % HELP_TAIL_LINES] = at;
            e.h++;
            int w = static_cast<int>(strlen(line)) + 2;
            if (w > e.w) e.w = w;
            at = in.tell();
            getline_at(line, in);
        }
        e.tptr = lines > HELP_TAIL_LINES ? starts[lines % HELP_TAIL_LINES] : e.hptr;
        hp++;
    }
}

void load_help(const char* name) {
    if (!name) return;
    if (strlen(name) < sizeof helpname && strcmp(name, helpname) == 0) return;
    helpfunc = help;
    helpkey = F1;
    if (helpfp) (void)fclose(helpfp);
    helpfp = nullptr;
    hp = 0;
    (void)snprintf(helpname, sizeof helpname, "%s", name);
    helpfp = open_help_file(name);
    if (helpfp) build_index();
    // A section index of the previous file means nothing in this one.
    ch = hp;
}

void set_help(const char* name, int x, int y) {
    hx = x;
    hy = y;
    ch = hp;
    if (!name) return;
    for (int i = 0; i < hp; i++) {
        if (strncmp(hps[i].hname, name, 8) == 0) {
            ch = i;
            return;
        }
    }
}

void help() {
    if (hp == 0 || ch < 0 || ch >= hp || !helpfp) return;
    const helps& e = hps[ch];
    int cx, cy;
    curr_cursor(&cx, &cy);
    cursor(0, 25);
    WINDOW* wnd = establish_window(hx, hy, e.h, e.w);
    if (!wnd) {
        cursor(cx, cy);
        return;
    }
    if (vmode() == 7)
        set_colors(wnd, ALL, WHITE, BLACK, DIM);
    else
        set_colors(wnd, ALL, CYAN, WHITE, BRIGHT);
    display_window(wnd);
    int* sha = shadow_on(wnd);

    // Lines that would scroll out of the window again are not written: the
    // window starts at its last row, as if they had gone through it.
    int lines = e.h - 3, shown = wnd->_wh - 3;
    long from = e.hptr;
    if (lines > shown && shown == HELP_TAIL_LINES) {
        from = e.tptr;
        lines = shown;
        wcursor(wnd, 0, shown);
    }
    bool positioned = fseek(helpfp, from, SEEK_SET) == 0;
    char line[LINE_SIZE];
    for (int i = 0; positioned && i < lines; i++) {
        getline(line);
        if (starts_section(line))  // the file changed since it was indexed
            break;
        // Written as it stands: a help text is not a format.
        for (const char* p = line; *p; p++) wputchar(wnd, static_cast<unsigned char>(*p));
    }
    wcursor(wnd, 0, wnd->_wh - 3);
    cursor(0, 25);
    for (const char* p = "[F1] to exit from HELP"; *p; p++) wputchar(wnd, *p);

    // The mouse chord can open help while a field has taken the key away
    // (helpkey 0); F1 then closes it.
    for (int c = get_char(); c != helpkey && !(helpkey == 0 && c == F1); c = get_char()) con_putc(7);

    shadow_off(wnd, sha);
    delete_window(wnd);
    cursor(cx, cy);
}
