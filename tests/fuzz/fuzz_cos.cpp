// .COS record files written by something else: read by identifier, shown,
// printed and saved back.
#include <cstdint>

#include "fuzz_util.h"
#include "slidexp/slidexp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::record_round_trip(slidexp::main, ".COS", data, size);
    return 0;
}
