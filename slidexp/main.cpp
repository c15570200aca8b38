#include "options.h"
#include "slidexp/slidexp.h"

int main(int argc, char** argv) {
    run_program(argc, argv,
                {"slidexp",
                 "The TORVELA color slide exposure calculator with a filter pack (records in .COS files).",
                 {}},
                slidexp::main);
}
