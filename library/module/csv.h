// `PROGRAM --csv FILE`: a record file exported as CSV.
#pragma once
#include <cstdio>

struct ModuleDesc;

// Code page 437 to UTF-8: the bytes of one character into out (4 at most),
// their number returned.
using Utf8Of = int (*)(unsigned char code, char* out);
// `PROGRAM --csv FILE`: the whole records of the file as CSV (RFC 4180,
// UTF-8, a header line, CRLF line ends) on out. A trailing piece is told on
// err; a file that cannot be read gives one line on err and status 1.
int records_csv(const ModuleDesc& desc, const char* path, Utf8Of utf8, FILE* out, FILE* err);
