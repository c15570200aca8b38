/*
 * Scans forward to the cut, then back over trailing blanks.
 */
#include "records/paper_name.h"

int bracket_cut(const unsigned char* p, int width) {
    int n = 0;
    while (n < width && p[n] && !(n > 0 && p[n] == '(')) ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return n;
}
