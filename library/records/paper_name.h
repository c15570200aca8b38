// A paper's or grade's name as the paper menu shows it.
#pragma once

// The length of a text field of width bytes shown as the menu shows it: up
// to its NUL, cut before a bracket after its first character (the bracketed
// description), without the blanks before the cut.
int bracket_cut(const unsigned char* p, int width);
