// The copy of the old text that makes a save in place safe: written and put
// on disk complete before the first byte of the file is written over, removed
// once the new text is on disk, and put back at the next start when a save
// was cut off between the two.
#pragma once
#include <sys/stat.h>

#include <string>

namespace tvl2 {

struct OldCopy {
    int dir = -1;  // the directory that holds the copy
    std::string name;
    int fd = -1;  // open and locked while the save runs
};

// A complete copy of the file open on fd (st: its status) whose name is
// name in the directory dir: beside it, else in the suite directory, else
// in /var/tmp. False when none of them takes it.
bool make_copy(int dir, const std::string& name, int fd, const struct stat& st, OldCopy& c);
// Puts the copied text back into fd (the file it was taken from).
bool put_back(const OldCopy& c, int fd);
// Removes the copy: the file holds a whole text again.
void drop_copy(OldCopy& c);
// Closes the copy and leaves it for the next start.
void keep_copy(OldCopy& c);

}  // namespace tvl2
