// .BWN record files written by something else: read by identifier, shown,
// printed and saved back.
#include <cstdint>

#include "fuzz_util.h"
#include "grayexp/grayexp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::record_round_trip(grayexp::main, ".BWN", data, size);
    return 0;
}
