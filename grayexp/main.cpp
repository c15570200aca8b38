#include "grayexp/grayexp.h"
#include "options.h"

int main(int argc, char** argv) {
    run_program(
        argc, argv,
        {"grayexp", "The TORVELA black-and-white enlarger exposure calculator (records in .BWN files).", {}},
        grayexp::main);
}
