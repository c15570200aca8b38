#include "codec_cp437.h"
#include "log/log_csv.h"
#include "module/csv.h"
#include "module/logbook.h"
#include "program/options.h"
#include "slidexp/slidexp.h"

static int csv(const char* file, FILE* out, FILE* err) {
    return records_csv(slidexp::desc, file, cp437_utf8, out, err);
}

static const Option options[] = {
    {"--csv", "FILE", "write the records of FILE (a .COS file) to standard output as CSV", csv},
    {"--log", "[PREFIX]", "write the print log (identifiers starting with PREFIX) to standard output as CSV",
     log_csv},
};

int main(int argc, char** argv) {
    log_codec(cp437_utf8);
    run_program(
        argc, argv,
        {"slidexp", "The TORVELA color slide exposure calculator with a filter pack (records in .COS files).",
         options},
        slidexp::main);
}
