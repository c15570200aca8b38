/*
 * Passes the command line and the launcher's entry point to run_program.
 */
#include "program/options.h"
#include "tvl2.h"

int main(int argc, char** argv) {
    run_program(
        argc, argv,
        {"tvl2", "The TORVELA launcher: the darkroom suite's main menu and the editor of tvl2.txt.", {}},
        tvl2::main);
}
