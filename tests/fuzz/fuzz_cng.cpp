// .CNG record files written by something else: read by identifier, shown,
// printed and saved back.
#include <cstdint>

#include "fuzz_util.h"
#include "negaexp/negaexp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_file("FUZZ.CNG", data, size);
    fuzz::run(negaexp::main, fuzz::Keys()
                                 .key(F5)
                                 .key(ENTER)
                                 .text("FUZZ")
                                 .key(ENTER)
                                 .text("A1")
                                 .key(ENTER)
                                 .key(ENTER)
                                 .key(F3)
                                 .key(ENTER)
                                 .key(F9)
                                 .key(DOWN)
                                 .key(ENTER)
                                 .key(ENTER)
                                 .key(ENTER)
                                 .key(F6)
                                 .key(ENTER)
                                 .text("FUZZ")
                                 .key(ENTER)
                                 .key(ENTER)
                                 .key(ENTER)
                                 .key(F2));
    return 0;
}
