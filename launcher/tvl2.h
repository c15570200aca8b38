// TVL2, the launcher: main menu, module starts and the parameter-file editor.
#pragma once
#include <string>

struct WINDOW;

namespace tvl2 {

// Main program.
extern const char* const cmodule[3];  // module programs by menu choice 1..3
extern const char* const para_file;
extern int graphdriver, graphmode;
extern WINDOW* wnd_main;
extern WINDOW* wnd_main_menu;
extern WINDOW* wnd_mouse;
extern WINDOW* wnd_version;
extern int* isha_main_menu;
extern int* isha_mouse;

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
extern char bf[BUFFER_SIZE];
// Records beyond the 600th as read; written back after the edited lines.
extern std::string overflow;

extern WINDOW* wnd;
extern int wwd, wht, wsz, lines;
extern char* topptr;
extern char* endptr;
extern char* bfptr;
extern char* lstptr;
extern int blkbeg, blkend;
extern int inserting;
extern int do_display_text;

void edit_file();
void text_editor(WINDOW* wnd1, char* bf, unsigned bsize);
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
void last_char(int* x, int* y);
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
char* line_at(int y);    // start of window row y
int line_number(int y);  // buffer line of window row y, from 0
bool line_blank(const char* line);
bool room_for_lines(int line, int n);  // n lines can open at line without pushing text off

}  // namespace tvl2
