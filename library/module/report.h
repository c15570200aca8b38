// F3, the printed report, and F4, the blank screen.
#pragma once

void print_values();
void blank_screen();
