// Runs a fuzz target over every file of its corpus directories: the plain
// regression test that keeps each target's findings fixed.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

static int run_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 1;
    std::vector<std::uint8_t> bytes;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(ch));
    if (std::fclose(f) != 0) return 1;
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

int main(int argc, char** argv) {
    int files = 0;
    for (int a = 1; a < argc; ++a) {
        DIR* d = opendir(argv[a]);
        if (!d) {
            (void)std::fprintf(stderr, "no corpus directory %s\n", argv[a]);
            return 1;
        }
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (run_file(std::string(argv[a]) + "/" + e->d_name) != 0) return 1;
            ++files;
        }
        closedir(d);
    }
    std::printf("%d corpus files ran clean\n", files);
    return files > 0 ? 0 : 1;
}
