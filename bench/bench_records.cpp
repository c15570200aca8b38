// Record files at scale: F5 (reading the last record) and F6 (saving a new
// identifier, appended) on .BWN files of 1k to 1M records, each against a
// plain sequential read of the same file measured in the same round, so that
// every figure is a ratio taken side by side. The three run in a new random
// order each round (none always warms the cache for another). Twice: with
// the file in the page cache, as it is after the first read of a working
// day, and with its pages dropped (written back, then posix_fadvise
// DONTNEED) before each operation, as at the first read; the share of the
// file still resident after a drop is shown, so a drop that did not take is
// seen.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "anchors.h"
#include "module/file_dialog.h"
#include "records/recfile.h"
#include "support/harness.h"

namespace {

constexpr int REC = 189;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The file's pages out of the page cache: written back first, as dirty pages
// cannot be dropped.
void drop_pages(const char* path) {
    int fd = ::open(path, O_RDWR);
    if (fd < 0) return;
    (void)fdatasync(fd);
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The share of the file's pages in the page cache, 0 to 1.
double resident_share(const char* path, long bytes) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0 || bytes <= 0) return -1;
    void* map = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in((static_cast<std::size_t>(bytes) + page - 1) / page);
    double share = -1;
    if (mincore(map, static_cast<std::size_t>(bytes), in.data()) == 0) {
        long n = 0;
        for (unsigned char c : in) n += c & 1;
        share = static_cast<double>(n) / static_cast<double>(in.size());
    }
    munmap(map, static_cast<std::size_t>(bytes));
    return share;
}

void record(unsigned char* r, long n) {
    std::memset(r, 0, REC);
    (void)std::snprintf(reinterpret_cast<char*>(r), REC_ID_BYTES, "ROLL %07ld", n);
    std::memcpy(r + 30, "08 APR 1993", 11);
    std::memcpy(r + 76, "ILFORD MULTIGRADE IV (SPEED 200)", 32);
}

bool make_file(const std::string& path, long records) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    std::vector<unsigned char> block(static_cast<std::size_t>(REC) * 4096);
    for (long n = 0; n < records;) {
        long k = 0;
        for (; k < 4096 && n < records; ++k, ++n) record(block.data() + k * REC, n);
        if (std::fwrite(block.data(), REC, static_cast<std::size_t>(k), fp) != static_cast<std::size_t>(k)) {
            std::fclose(fp);
            return false;
        }
    }
    return std::fclose(fp) == 0;
}

struct Spread {
    double min, median, max;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

bool run(long records, bool cold) {
    harness::TempDir dir;
    const std::string path = dir.file("NEGS.BWN");
    if (!make_file(path, records)) {
        std::fprintf(stderr, "bench_records: cannot write %s\n", path.c_str());
        return false;
    }
    const long bytes = records * REC;
    char last[REC_ID_BYTES];
    (void)std::snprintf(last, sizeof last, "ROLL %07ld", records - 1);
    unsigned char got[REC];

    // A sample is a batch of the same operation, long enough (half a
    // millisecond and more) that a single preemption does not make the figure;
    // F6 saves a new identifier each time, and the file is cut back after the
    // batch. About two seconds a size, at least 15 rounds even for the largest.
    // With the pages dropped a sample is one operation from a cold cache.
    const int batch = cold ? 1 : static_cast<int>(std::max(1L, 2'000'000L / bytes));
    const int rounds = cold ? static_cast<int>(std::clamp(200'000'000L / bytes, 7L, 101L))
                            : static_cast<int>(std::clamp(400'000'000L / (bytes * batch), 15L, 1001L));
    std::vector<std::vector<unsigned char>> mine(static_cast<std::size_t>(batch),
                                                 std::vector<unsigned char>(REC));
    for (int j = 0; j < batch; ++j)
        record(mine[j].data(), records + j);  // identifiers the file does not hold

    std::vector<double> t_read, t_f5, t_f6, r_f5, r_f6, resident;
    (void)sequential_read(path.c_str());                    // into the page cache
    std::mt19937 order_of(static_cast<unsigned>(records));  // the same orders every run
    int order[3] = {0, 1, 2};
    for (int k = 0; k < rounds; ++k) {
        bool ok = true;
        double took[3] = {};
        std::shuffle(std::begin(order), std::end(order), order_of);
        for (int op : order) {
            if (cold) {
                drop_pages(path.c_str());
                resident.push_back(resident_share(path.c_str(), bytes));
            }
            auto t0 = Clock::now();
            for (int j = 0; j < batch; ++j) {
                if (op == 0) {
                    ok = ok && sequential_read(path.c_str()) == bytes;
                } else if (op == 1) {
                    ok = ok && read_record_file(path.c_str(), last, got, REC) == 0;
                } else {
                    const unsigned char* r = mine[j].data();
                    ok = ok &&
                         save_record_file(path.c_str(), reinterpret_cast<const char*>(r), r, REC, false) == 0;
                }
            }
            took[op] = since(t0);
            if (op == 2 && ::truncate(path.c_str(), bytes) != 0) ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "bench_records: round %d went wrong\n", k);
            return false;
        }
        const double tr = took[0], t5 = took[1], t6 = took[2];
        t_read.push_back(tr / batch);
        t_f5.push_back(t5 / batch);
        t_f6.push_back(t6 / batch);
        r_f5.push_back(t5 / tr);
        r_f6.push_back(t6 / tr);
    }
    Spread read = spread(t_read), f5 = spread(t_f5), f6 = spread(t_f6), q5 = spread(r_f5), q6 = spread(r_f6);
    char left[32] = "-";
    if (cold) (void)std::snprintf(left, sizeof left, "%.0f%%", spread(resident).max * 100);
    std::printf(
        "| %9ld | %7.1f | %9.3f | %9.3f | %4.2f / %4.2f / %4.2f | %9.3f | %4.2f / %4.2f / %4.2f | %5.1f | %s "
        "|\n",
        records, bytes / 1e6, read.median * 1e3, f5.median * 1e3, q5.min, q5.median, q5.max, f6.median * 1e3,
        q6.min, q6.median, q6.max, f5.median * 1e9 / static_cast<double>(records), left);
    return true;
}

}  // namespace

// Record counts to measure may be given as arguments (the default is 1k to 1M).
int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::max(1L, std::atol(argv[k])));
    if (sizes.empty()) sizes = {1'000L, 10'000L, 100'000L, 1'000'000L};
    for (bool cold : {false, true}) {
        std::printf(
            "\n.BWN record files (189-byte records), %s; the three in a random order each round; median\n"
            "times, ratios min / median / max over the rounds of one run:\n\n",
            cold ? "their pages dropped before each operation" : "in the page cache");
        std::printf(
            "| records | MB | read ms | F5 ms | F5 / read | F6 ms | F6 / read | F5 ns/record | "
            "resident after the drop |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|\n");
        for (long records : sizes)
            if (!run(records, cold)) return 1;
    }
    return 0;
}
