// Help files: indexing any bytes, and showing every section found.
#include <cstdint>

#include "fuzz_util.h"
#include "window/thelp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_file("fuzz.hlp", data, size);
    helpname[0] = '\0';  // force a fresh index each time
    load_help("fuzz.hlp");
    char line[80];
    for (int k = 0; k < 30; ++k) getline(line);
    for (int s = 0; s < hp && s < 26; ++s) {
        char name[9];
        for (int n = 0; n < 9; ++n) name[n] = hps[s].hname[n];
        name[8] = '\0';
        set_help(name, s * 7 % 90 - 5, s * 3 % 30);
        script::Options opt;
        opt.in_process = true;
        opt.mouse = false;
        script::setup(opt, {{script::Event::Key, 'x'}, {script::Event::Key, F1}});
        try {
            helping = 1;
            help();
        } catch (const script::Stopped&) {}
        helping = 0;
        close_all();
    }
    return 0;
}
