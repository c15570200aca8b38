// The suite's programs: found by their DOS names and started in place of the
// running one.
#pragma once

// Replaces the running program by the named one ("TVL2.EXE", ...), looked up
// beside the running program, and only when none is there in the current
// directory, where a file counts only when it is owned by the user running
// or root and writable by its owner alone. Returns only on failure.
void exec_program(const char* dosname);
// The same for a program file already found by find_program.
void exec_program_file(const char* path);
// Finds a program file by its DOS name; true and the path in out when present.
bool find_program(const char* dosname, char* out, int size);
