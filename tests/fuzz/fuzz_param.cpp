// The parameter file: the launcher's version record, the editor's loading and
// saving, and the paper and grade reading of the black-and-white module.
#include <cstdint>

#include "fuzz_util.h"
#include "grayexp/grayexp.h"
#include "tvl2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_file("tvl2.txt", data, size);
    // Launcher: a pass, the editor (a few keys, then F2 saves), another pass, exit.
    fuzz::run(
        tvl2::main,
        fuzz::Keys().key(DOWN, 3).key(ENTER).key(CTRL_END).text("ab").key(ENTER).key(PGDN).key(F2).key(F2));
    fuzz::write_file("tvl2.txt", data, size);
    // Paper selection: each menu line in turn, then a grade.
    for (int line = 0; line < 3; ++line)
        fuzz::run(grayexp::main, fuzz::Keys()
                                     .key(UP)
                                     .key(ENTER)
                                     .key(DOWN, line + 1)
                                     .key(ENTER)
                                     .key(DOWN, line)
                                     .key(ENTER)
                                     .key(ENTER)
                                     .key(ENTER)
                                     .key(F2));
    return 0;
}
