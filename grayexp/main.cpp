#include "grayexp/grayexp.h"
#include "ibmpc.h"

int main() { run_program(grayexp::main); }
