// `PROGRAM --log [PREFIX]`: the print log as CSV.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "log/printlog.h"

// The rows as CSV (RFC 4180: a header line, CRLF line ends, fields with a
// comma, quote or line end in quotes), UTF-8 as the log keeps it.
std::string log_csv_text(const std::vector<LogRow>& rows);
// The log of the working directory (the current one when it holds tvl2.txt,
// else the suite directory), the rows of identifiers starting with prefix
// (all for null) on out. No log yet: the header alone. A log that cannot be
// read: one line on err, status 1.
int log_csv(const char* prefix, FILE* out, FILE* err);
