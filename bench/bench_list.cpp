// The record list behind F3 and the CSV export on .BWN files of 1k to 1M
// records: the time from the key to a list ready to be shown (every whole
// record read in blocks under the lock and made a list line), and the time
// of `grayexp --csv` to /dev/null. The file is in the page cache.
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
#include "records/recfile.h"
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
        (void)std::snprintf(reinterpret_cast<char*>(r), REC_ID_BYTES, "ROLL %07ld", n);
        std::memcpy(r + 30, "08 APR 1993", 11);
        std::memcpy(r + 76, "ILFORD MULTIGRADE IV (SPEED 200)", 32);
        std::memcpy(r + 147, "GRADE 2", 7);
        ok = std::fwrite(r, REC, 1, fp) == 1;
    }
    return std::fclose(fp) == 0 && ok;
}

struct Lines {
    std::vector<std::string> v;
};

bool add(const unsigned char* rec, long, void* ctx) {
    char line[LIST_LINE + 1];
    list_line(grayexp::desc, rec, line);
    static_cast<Lines*>(ctx)->v.emplace_back(line);
    return true;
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
    std::vector<double> t_list, t_csv;
    FILE* null = std::fopen("/dev/null", "w");
    if (!null) return false;
    for (int k = 0; k < rounds; ++k) {
        Lines l;
        auto t0 = Clock::now();
        bool ok = each_record(path.c_str(), false, REC, add, &l, nullptr) == 0;
        t_list.push_back(since(t0));
        t0 = Clock::now();
        ok = ok && records_csv(grayexp::desc, path.c_str(), cp437_utf8, null, stderr) == 0;
        t_csv.push_back(since(t0));
        if (!ok || static_cast<long>(l.v.size()) != records) return false;
    }
    std::fclose(null);
    double list = median(t_list), csv = median(t_csv);
    std::printf("| %9ld | %7.1f | %9.3f | %9.3f | %6.1f |\n", records, records * REC / 1e6, list * 1e3,
                csv * 1e3, list * 1e9 / static_cast<double>(records));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::max(1L, std::atol(argv[k])));
    if (sizes.empty()) sizes = {1'000L, 10'000L, 100'000L, 1'000'000L};
    std::printf("\n.BWN files in the page cache, median times: F3 list loaded, --csv to /dev/null\n\n");
    std::printf("| records | MB | list ms | csv ms | list ns/record |\n|---|---|---|---|---|\n");
    for (long records : sizes)
        if (!run(records)) {
            std::fprintf(stderr, "bench_list: %ld records went wrong\n", records);
            return 1;
        }
    return 0;
}
