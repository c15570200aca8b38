#include "negaexp/negaexp.h"
#include "options.h"

int main(int argc, char** argv) {
    run_program(argc, argv,
                {"negaexp",
                 "The TORVELA color negative exposure calculator with a filter pack (records in .CNG files).",
                 {}},
                negaexp::main);
}
