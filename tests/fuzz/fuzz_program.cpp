// Print programs' bytes as the print log would hand them back: whatever
// decodes must encode to the same bytes, and nothing else may be taken.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "darkroom/print_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PrintProgram p{};
    if (!decode_program(data, size, &p)) {
        if (p.steps != 0 || p.split) std::abort();  // a refused program leaves none
        return 0;
    }
    unsigned char out[PROGRAM_BYTES];
    std::size_t n = encode_program(p, out, sizeof out);
    if (n != size || std::memcmp(out, data, size) != 0) std::abort();
    return 0;
}
