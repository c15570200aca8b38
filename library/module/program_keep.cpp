// The print program to and from the bytes the print log keeps.
#include "module/program_keep.h"

#include "darkroom/print_program.h"
#include "module/module.h"

std::string program_log_bytes() {
    const PrintProgram& p = mod.program;
    if (p.steps <= 0 && !p.split) return "";
    unsigned char out[PROGRAM_BYTES];
    std::size_t n = encode_program(p, out, sizeof out);
    return std::string(reinterpret_cast<const char*>(out), n);
}

bool program_from_log_bytes(const std::string& bytes) {
    mod.program = PrintProgram{};
    if (bytes.empty()) return true;
    return decode_program(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &mod.program);
}
