#include "ibmpc.h"
#include "slidexp/slidexp.h"

int main() { run_program(slidexp::main); }
