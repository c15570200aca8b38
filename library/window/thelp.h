// Context help from help files: indexed sections shown over any screen when
// the help key is pressed.
#pragma once
#include <cstdio>

struct helps {
    char hname[9];  // section name, 8 characters blank-padded
    int h;          // window height: text lines + 3
    int w;          // window width
    long hptr;      // file position of the first text line
    long tptr;      // file position of the first line of the last HELP_TAIL_LINES
};

// A help window shows at most this many text lines: of a longer section only
// the last ones stay in view, the rest having scrolled away.
constexpr int HELP_TAIL_LINES = 22;

extern helps hps[26];
extern int hp;             // sections indexed
extern int ch;             // current section; hp when none
extern int hx, hy;         // help window position
extern char helpname[64];  // help file loaded
extern FILE* helpfp;       // the open help file, or null; load_help (closed at exit)

void load_help(const char* name);
void set_help(const char* name, int x, int y);
void help();
// Next help-file line, at most 79 characters with its line feed; "<end>" at the end.
void getline(char* line);
