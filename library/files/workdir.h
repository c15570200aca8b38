// The working directory of a program started by a user. A directory that holds
// the parameter file "tvl2.txt" (in any case) is worked in where it is;
// otherwise the user's suite directory is: made at the first start and given
// the shipped "tvl2.txt", which is never overwritten. Help files are not
// copied: they are read from the installed data directory when absent here.
#pragma once
#include <cstdio>
#include <string>

// $TORVELA_HOME, else ~/torvela (HOME, or the user entry when HOME is
// unset); "" when no home directory is known.
std::string suite_dir();

// The home directory of uid's user entry from the C library's lookup, "" when
// it has none.
std::string user_home(unsigned uid);

// The directory a program started here would work in, without making it:
// "." when it holds the parameter file, else suite_dir().
std::string work_dir();

// Enters the working directory. A directory that cannot be made or entered is
// told in one line on err ("program: ..."), and the result is false; a shipped
// parameter file that cannot be put in place is told, and the program goes on.
bool enter_work_dir(const char* program, FILE* err);
