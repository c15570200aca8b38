// Record files at scale: F5 (reading the last record) and F6 (saving a new
// identifier, appended) on .BWN files of 1k to 1M records, each against a
// plain sequential read of the same file measured in the same round, so that
// every figure is a ratio taken side by side. The file is in the page cache
// for all three, as it is after the first read of a working day.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module/file_dialog.h"
#include "records/recfile.h"
#include "support/harness.h"

namespace {

constexpr int REC = 189;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// What any program does to read a file through: read() into a 128 KiB
// buffer (the size cat uses) until the end.
long sequential_read(const char* path) {
    static std::vector<char> buf(128 * 1024);
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return -1;
    long total = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += n;
    ::close(fd);
    return total;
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

bool run(long records) {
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
    const int batch = static_cast<int>(std::max(1L, 2'000'000L / bytes));
    const int rounds = static_cast<int>(std::clamp(400'000'000L / (bytes * batch), 15L, 1001L));
    std::vector<std::vector<unsigned char>> mine(static_cast<std::size_t>(batch),
                                                 std::vector<unsigned char>(REC));
    for (int j = 0; j < batch; ++j)
        record(mine[j].data(), records + j);  // identifiers the file does not hold

    std::vector<double> t_read, t_f5, t_f6, r_f5, r_f6;
    (void)sequential_read(path.c_str());  // into the page cache
    for (int k = 0; k < rounds; ++k) {
        bool ok = true;
        auto t0 = Clock::now();
        for (int j = 0; j < batch; ++j) ok = ok && sequential_read(path.c_str()) == bytes;
        double tr = since(t0);

        t0 = Clock::now();
        for (int j = 0; j < batch; ++j) ok = ok && read_record_file(path.c_str(), last, got, REC) == 0;
        double t5 = since(t0);

        t0 = Clock::now();
        for (int j = 0; j < batch; ++j) {
            const unsigned char* r = mine[j].data();
            ok = ok && save_record_file(path.c_str(), reinterpret_cast<const char*>(r), r, REC, false) == 0;
        }
        double t6 = since(t0);

        if (!ok || ::truncate(path.c_str(), bytes) != 0) {
            std::fprintf(stderr, "bench_records: round %d went wrong\n", k);
            return false;
        }
        t_read.push_back(tr / batch);
        t_f5.push_back(t5 / batch);
        t_f6.push_back(t6 / batch);
        r_f5.push_back(t5 / tr);
        r_f6.push_back(t6 / tr);
    }
    Spread read = spread(t_read), f5 = spread(t_f5), f6 = spread(t_f6), q5 = spread(r_f5), q6 = spread(r_f6);
    std::printf(
        "| %9ld | %7.1f | %9.3f | %9.3f | %4.2f / %4.2f / %4.2f | %9.3f | %4.2f / %4.2f / %4.2f | %5.1f |\n",
        records, bytes / 1e6, read.median * 1e3, f5.median * 1e3, q5.min, q5.median, q5.max, f6.median * 1e3,
        q6.min, q6.median, q6.max, f5.median * 1e9 / static_cast<double>(records));
    return true;
}

}  // namespace

// Record counts to measure may be given as arguments (the default is 1k to 1M).
int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::max(1L, std::atol(argv[k])));
    if (sizes.empty()) sizes = {1'000L, 10'000L, 100'000L, 1'000'000L};
    std::printf(
        ".BWN record files (189-byte records), in the page cache; median times, ratios min / median / max\n"
        "over the rounds of one run:\n\n");
    std::printf("| records | MB | read ms | F5 ms | F5 / read | F6 ms | F6 / read | F5 ns/record |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (long records : sizes)
        if (!run(records)) return 1;
    return 0;
}
