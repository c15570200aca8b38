#include "ibmpc.h"
#include "slidexp.h"

int main() { run_program(slidexp::main); }
