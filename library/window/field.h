// One entry field of a window's template: the plain record that the window
// layer keeps in its field list and the entry templates edit.
#pragma once

struct WINDOW;

struct FIELD {
    const char* fmask;     // "_" placeholders, other characters shown as they are
    int fprot;             // nonzero: skipped by the dialog
    char* fbuff;           // value, one character per placeholder, NUL-ended
    int ftype;             // type letter: A a L l Z D C, others digits only
    int frow, fcol;        // text position of the mask's first character
    void (*fhelp)(char*);  // field's own help routine, or null
    const char* fhwin;     // help section name, or null
    int flx, fly;          // help window position
    int (*fvalid)(char*);  // nonzero result: value refused
    FIELD* fnxt;
    FIELD* fprv;
};
