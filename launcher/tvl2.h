// TVL2, the launcher: main menu, module starts and the parameter-file editor.
#pragma once
#include <sys/stat.h>

#include <ctime>
#include <string>

struct WINDOW;

namespace tvl2 {

// Main program. Every extern below is written only by the code named in its comment.
extern const char* const cmodule[3];  // DOS names of the module programs, by menu choice 1..3; constant
extern const char* const para_file;   // the parameter file's name "tvl2.txt"; constant
extern int graphdriver;               // display adapter code (7 monochrome); start_up
extern WINDOW* wnd_main;              // the whole-screen main window; start_up
extern WINDOW* wnd_main_menu;         // this pass's main menu; main_pass, removed at the next pass
extern WINDOW* wnd_mouse;             // this pass's mouse-status window; main_pass, likewise
extern WINDOW* wnd_version;           // this pass's version window; main_pass, hidden by the editor run
extern int* isha_main_menu;           // the main menu's shadow save area; main_pass
extern int* isha_mouse;               // the mouse-status window's shadow save area; main_pass

int main();
void start_up();   // once: main window, help file, function-key boxes
void main_pass();  // one pass of the menu loop: new windows, one choice
void paint_main_screen(WINDOW* wnd);
[[noreturn]] void exit_tvl2();

// The launcher's copies of the module services.
void error(int ierror_num);
void function_key(int istate, int ikey, const char* cname);

// The parameter-file editor: 600 lines of 70 characters, no line ends.
constexpr int BUFFER_SIZE = 42000;
constexpr int RECORD_SIZE = 70;  // a record of the file, a line of the buffer
constexpr int BUFFER_LINES = BUFFER_SIZE / RECORD_SIZE;
extern char bf[BUFFER_SIZE];  // the text being edited; load_file fills it, the editor's commands change it
extern std::string overflow;  // records beyond the 600th as read; load_file, written back after the lines

// Editor state, set up by text_editor at the start of every run.
extern WINDOW* wnd;          // the editor window; text_editor
extern int wwd;              // line length, the window's inside width (70); text_editor
extern int wht;              // rows shown, the window's inside height (17); text_editor
extern int wsz;              // characters shown at once, wwd * wht; text_editor
extern int lines;            // lines of the buffer (600); text_editor
extern char* topptr;         // start of the buffer; text_editor
extern char* endptr;         // end of the buffer, topptr + lines * wwd; text_editor
extern char* bfptr;          // the line shown in the window's first row; movement, find, Ctrl-Home/End
extern char* lstptr;         // just after the last non-blank character; findlast and typing
extern int blkbeg, blkend;   // marked block, lines counted from 1 (0: unmarked); the block commands
extern int inserting;        // 1 in insert mode; text_editor (reset), Ins
extern int do_display_text;  // 0 suppresses display_text; mvblock around its delete

// Which file a name stands for, as the editor saw it: a file replaced or
// written by another program since then differs in one of these.
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
};
FileId file_id(const struct stat& st);
bool same_file(const FileId& a, const FileId& b);
extern FileId loaded;  // the parameter file as load_file read it; load_file, save_file after a save

// The file a path names, its symbolic links followed one by one: the
// directory that holds it (open) and its name there. foreign: a link on the
// way belongs to another user (neither this one nor root).
struct Target {
    int dir = -1;
    std::string name;
    bool foreign = false;
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target();
};
// Opens the file (flags, never following a link at its end) and returns
// its descriptor; -1 with errno otherwise. ENOENT with t.dir open: the file is
// missing and a save would create t.name there.
int open_target(const char* path, Target& t, int flags);

void edit_file();
// At start: puts back the old text of a save in place that was cut off, and says so.
void recover_parameter_file();
// Loads the parameter file into bf and overflow, blank when it is missing;
// false when a file that is there could not be read whole or is no regular
// file. Sets loaded.
bool load_file(const char* dosname);
// Cuts text into records as a text-mode read does: the first nlines into buf
// (nlines * 70 characters, blank-filled), the others into rest; text is used up.
void take_records(std::string& text, char* buf, int nlines, std::string& rest);
enum SaveResult {
    SAVED,
    SAVE_FAILED,     // nothing changed: the old file is as it was
    SAVE_PROTECTED,  // the file is one the user may not write: nothing written
    SAVE_DAMAGED,    // writing in place failed part-way and the old text could not be put back
    SAVE_CHANGED,    // the file is no longer the one loaded: nothing written
    SAVE_FOREIGN,    // the name is another user's link: nothing written
};
// Writes bf's lines up to the last one with text, then overflow, keeping
// the file's owner, group, mode and links. Unless over_changes, a file that
// is no longer the one loaded is left alone.
SaveResult save_file(const char* dosname, bool over_changes = false);
enum Recovery {
    NOTHING_TO_RECOVER,
    RECOVERED,        // an interrupted save's copy of the old text was put back
    RECOVERY_FAILED,  // a copy is there but could not be put back: it stays
};
// Puts back the old text that a save in place interrupted part-way left
// beside the parameter file.
Recovery recover_file(const char* dosname);
void text_editor(WINDOW* wnd1, char* buf, unsigned bsize);
void display_text();
void disp_line(int y);
void insert_line();
void findlast();
int lastword(int x, int y);

// Cursor movement; x is the column, y the window row.
void forward(int* x, int* y);
void backspace(int* x, int* y);
void downward(int* x, int* y);
void upward(int* x, int* y);
void last_char(int* x, const int* y);
void find_end(int* x, int* y);
void fore_word(int* x, int* y);
void back_word(int* x, int* y);
int spaceup(int* x, int* y);
int spacedn(int* x, int* y);
void left_arrow(int* x, int* y);

// Typing and single-character editing.
void type_char(int c, int* x, int* y);
void carrtn(int* x, int* y, int insert);
void tab_key(int* x, int* y, int* pending);
void back_tab(int* x, int* y);
void delete_char(int x, int y);

// Word, line, block and search commands.
void delete_word(int x, int y);
void delete_line(int y);
void mark_begin(int y);
void mark_end(int y);
void unmark_block();
void delete_block();
void mvblock(int y, int moving);
void copy_block(int y);
void move_block(int y);
void find_text();
void find_replace();

// Helpers shared by the editor's files.
constexpr const char* end_of_buffer = " End of Buffer ";  // a refused character, Enter or copy
char* line_at(int y);                                     // start of window row y
int line_number(int y);                                   // buffer line of window row y, from 0
bool line_blank(const char* line);
bool room_for_lines(int line, int n);  // n lines can open at line without pushing text off

}  // namespace tvl2
