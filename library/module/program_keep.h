// The seam where the print log keeps a negative's program: the log stores
// these bytes with each saved record (its data file and identifier) and
// gives them back when F5 reads the negative, so the program comes back with
// it after a restart. Until then the program lives for the session in the
// module state.
#pragma once
#include <string>

// The session's program as bytes for the log's row of a save; "" when the
// negative has none (no steps and no split-grade).
std::string program_log_bytes();
// A program read back from the log becomes the session's. Bytes that are no
// program (or none) leave no program, and give false unless empty.
bool program_from_log_bytes(const std::string& bytes);
