// The record list behind F3 and the CSV export on .BWN files of 1k to 1M
// records, each against a sequential read of the same file in the same run:
// F3 LIST itself on the headless back end, from the call to its first page
// shown and Esc; the same with a type-ahead key that only the last record
// answers (a search through the whole file); and `grayexp --csv` to
// /dev/null. The file is in the page cache.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec_cp437.h"
#include "grayexp/grayexp.h"
#include "module/csv.h"
#include "module/list.h"
#include "port/fdio.h"
#include "port/keys.h"
#include "records/recfile.h"
#include "script.h"
#include "support/harness.h"

namespace {

constexpr int REC = 189;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool make_file(const std::string& path, long records) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    unsigned char r[REC];
    bool ok = true;
    for (long n = 0; n < records && ok; ++n) {
        std::memset(r, 0, REC);
        // Only the last identifier starts with Z: the type-ahead's worst case.
        (void)std::snprintf(reinterpret_cast<char*>(r), REC_ID_BYTES,
                            n + 1 == records ? "ZULU" : "ROLL %07ld", n);
        std::memcpy(r + 30, "08 APR 1993", 11);
        std::memcpy(r + 76, "ILFORD MULTIGRADE IV (SPEED 200)", 32);
        std::memcpy(r + 147, "GRADE 2", 7);
        ok = std::fwrite(r, REC, 1, fp) == 1;
    }
    return std::fclose(fp) == 0 && ok;
}

// The whole file read in the search's blocks: the floor every row is set against.
bool read_file(const std::string& path, std::vector<unsigned char>& buf) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    buf.resize(static_cast<std::size_t>(search_block_records(REC)) * REC);
    for (off_t off = 0;;) {
        std::size_t got = read_all(fd, buf.data(), buf.size(), off);
        off += static_cast<off_t>(got);
        if (got < buf.size()) break;
    }
    return ::close(fd) == 0;
}

// F3 LIST on the headless back end with the keys given; true when it was left with Esc.
bool list(const std::string& path, std::vector<script::Event> keys) {
    script::Options opt;
    opt.in_process = true;
    opt.mouse = false;
    keys.push_back({script::Event::Key, ESC});
    script::setup(opt, keys);
    long index = -1;
    try {
        return record_list(grayexp::desc, path.c_str(), &index) == -1;
    } catch (const script::Stopped&) {
        return false;
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool run(long records) {
    harness::TempDir dir;
    const std::string path = dir.file("NEGS.BWN");
    if (!make_file(path, records)) return false;
    const int rounds = static_cast<int>(std::clamp(20'000'000L / records, 5L, 200L));
    std::vector<double> t_read, t_list, t_type, t_csv;
    std::vector<unsigned char> buf;
    FILE* null = std::fopen("/dev/null", "w");
    if (!null) return false;
    for (int k = 0; k < rounds; ++k) {
        auto t0 = Clock::now();
        bool ok = read_file(path, buf);
        t_read.push_back(since(t0));
        t0 = Clock::now();
        ok = ok && list(path, {});
        t_list.push_back(since(t0));
        t0 = Clock::now();
        ok = ok && list(path, {{script::Event::Key, 'z'}});
        t_type.push_back(since(t0));
        t0 = Clock::now();
        ok = ok && records_csv(grayexp::desc, path.c_str(), cp437_utf8, null, stderr) == 0;
        t_csv.push_back(since(t0));
        if (!ok) return false;
    }
    std::fclose(null);
    double read = median(t_read), open = median(t_list), type = median(t_type), csv = median(t_csv);
    std::printf("| %9ld | %7.1f | %8.3f | %8.3f | %5.2f | %8.3f | %5.2f | %8.3f | %5.2f |\n", records,
                records * REC / 1e6, read * 1e3, open * 1e3, open / read, type * 1e3, type / read, csv * 1e3,
                csv / read);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::max(1L, std::atol(argv[k])));
    if (sizes.empty()) sizes = {1'000L, 10'000L, 100'000L, 1'000'000L};
    std::printf(
        "\n.BWN files in the page cache, median times: a sequential read, F3 LIST opened and left, the\n"
        "list with a type-ahead key that only the last record answers, --csv to /dev/null; x = / read\n\n");
    std::printf(
        "| records | MB | read ms | list ms | x | type-ahead ms | x | csv ms | x |\n"
        "|---|---|---|---|---|---|---|---|---|\n");
    for (long records : sizes)
        if (!run(records)) {
            std::fprintf(stderr, "bench_list: %ld records went wrong\n", records);
            return 1;
        }
    return 0;
}
