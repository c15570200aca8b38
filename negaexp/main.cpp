/*
 * Hands the negative module's main to run_program; nothing else happens here.
 */
#include "ibmpc.h"
#include "negaexp/negaexp.h"

int main() { run_program(negaexp::main); }
