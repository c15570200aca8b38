// Files as the programs see them: DOS paths on a Unix file system, names
// matched without regard to case, and text-mode reading.
#pragma once
#include <cstdio>
#include <string>

// Maps a DOS path ("C:\DATA\NEGS.BWN", "negs.bwn", "tvl2.txt") to a host path:
// "\" separates components, a drive prefix means the root, each component is
// matched without regard to case against what exists; a missing component is
// kept as typed. Returns false when the result does not fit.
bool dos_path(const char* dospath, char* out, int size);
// fopen through dos_path.
FILE* dos_fopen(const char* dospath, const char* mode);
// A help file: the working directory first, then the installed data directory.
FILE* open_help_file(const char* name);
// The path of a shipped data file (share/torvela beside the binaries, then the
// configured data directory), or "" when neither holds it.
std::string shipped_file_path(const char* name);
// fgets of a text-mode stream: "\r" is dropped, byte 26 ends the file.
char* dos_fgets(char* buf, int n, FILE* fp);
// The same, adding to taken the bytes it took from the stream: a reader that
// counts needs no ftell (a system call each) for its positions.
char* dos_fgets(char* buf, int n, FILE* fp, long& taken);
