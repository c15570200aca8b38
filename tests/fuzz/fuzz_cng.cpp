// .CNG record files written by something else: read by identifier, shown,
// printed and saved back.
#include <cstdint>

#include "fuzz_util.h"
#include "negaexp/negaexp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // F9 CAST: too magenta, slight, on whatever pack was read
    fuzz::record_round_trip(negaexp::main, ".CNG", data, size,
                            fuzz::Keys().key(F9).key(DOWN).key(ENTER).key(ENTER).key(ENTER));
    return 0;
}
