// A program on the terminal back end for test_term_wait: it waits for keys
// with the timed wait and writes what it got, and when, to a file.
//   term_probe within MS OUT   one get_char_within(MS): "key elapsed_ms"
//   term_probe short OUT       get_char_within(10) until a key: "key calls"
//   term_probe escnow MS OUT   as within, with a lone Esc counting at once
//   term_probe exec PATH OUT   shows its screen, then starts PATH in its place
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/backend.h"
#include "window/ibmpc.h"

namespace {

int argc_ = 0;
char** argv_ = nullptr;

int probe() {
    if (argc_ < 3) return 2;
    const char* mode = argv_[1];
    const char* out = argv_[argc_ - 1];
    long long a = 0, b = 0;
    if (std::strcmp(mode, "within") == 0 && argc_ == 4) {
        long long t0 = clock_ms();
        a = get_char_within(static_cast<int>(std::strtol(argv_[2], nullptr, 10)));
        b = clock_ms() - t0;
    } else if (std::strcmp(mode, "escnow") == 0 && argc_ == 4) {
        esc_at_once(true);
        long long t0 = clock_ms();
        a = get_char_within(static_cast<int>(std::strtol(argv_[2], nullptr, 10)));
        b = clock_ms() - t0;
    } else if (std::strcmp(mode, "exec") == 0 && argc_ == 4) {
        con_puts("probe");
        present_screen();
        be_exec(argv_[2]);
        return 4;
    } else if (std::strcmp(mode, "short") == 0) {
        while (a == 0 && b < 3000) {
            a = get_char_within(10);
            ++b;
        }
    } else {
        return 2;
    }
    std::FILE* f = std::fopen(out, "w");
    if (!f) return 3;
    (void)std::fprintf(f, "%lld %lld\n", a, b);
    return std::fclose(f) == 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    argc_ = argc;
    argv_ = argv;
    run_program(probe);
}
