#include "ibmpc.h"
#include "tvl2.h"

int main() { run_program(tvl2::main); }
