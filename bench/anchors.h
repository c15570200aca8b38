// The anchors the benchmarks measure the programs against.
#pragma once

// What any program does to read a file through: read() into a 128 KiB
// buffer (the size cat uses) until the end. The bytes read, -1 when the file
// cannot be opened.
long sequential_read(const char* path);
