// F3 LIST and the CSV export on .BWN files of 1k to 1M records, each timed as
// a user meets it and against a plain sequential read of the same file in the
// same round: F3 LIST in the read dialog of the real grayexp in a
// pseudo-terminal, from the key to the last byte of the list's frame, against
// the read in this process; `grayexp --csv` to /dev/null as a process of its
// own, against `cat` of the file to /dev/null (a process that reads it and
// nothing more). The file is in the page cache.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anchors.h"
#include "pty.h"
#include "records/recfile.h"
#include "support/harness.h"

namespace {

constexpr int REC = 189;
const std::string bin = TORVELA_BIN_DIR;

bool make_file(const std::string& path, long records) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    std::vector<unsigned char> block(static_cast<std::size_t>(REC) * 4096);
    bool ok = true;
    for (long n = 0; n < records && ok;) {
        long k = 0;
        for (; k < 4096 && n < records; ++k, ++n) {
            unsigned char* r = block.data() + k * REC;
            std::memset(r, 0, REC);
            (void)std::snprintf(reinterpret_cast<char*>(r), REC_ID_BYTES, "ROLL %07ld", n);
            std::memcpy(r + 30, "08 APR 1993", 11);
            std::memcpy(r + 76, "ILFORD MULTIGRADE IV (SPEED 200)", 32);
            std::memcpy(r + 147, "GRADE 2", 7);
        }
        ok = std::fwrite(block.data(), REC, static_cast<std::size_t>(k), fp) == static_cast<std::size_t>(k);
    }
    return std::fclose(fp) == 0 && ok;
}

// A program run to its end with standard output to /dev/null; its wall time.
double run_process(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    double t0 = now_seconds();
    pid_t pid = fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return now_seconds() - t0;
}

// Reads the program's output until what it wrote after the first `before`
// bytes holds text (for up to a minute) and then stays quiet: the last byte's
// time is then the frame's end.
bool shown_after(Pty& p, long long before, const char* text) {
    const double end = now_seconds() + 60;
    for (;;) {
        pty_settle(p, 100, 1000);
        const long long fresh = p.bytes - before;
        const std::size_t from = fresh < static_cast<long long>(p.tail.size())
                                     ? p.tail.size() - static_cast<std::size_t>(fresh)
                                     : 0;
        if (p.tail.find(text, from) != std::string::npos) return true;
        if (now_seconds() > end) return false;
    }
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
    for (const char* f : {"tvl2.txt", "grayexp.hlp", "bwerr.hlp"}) dir.copy_data(f);
    const std::string path = dir.file("NEGS.BWN");
    if (!make_file(path, records)) return false;
    const long bytes = records * REC;
    const int rounds = static_cast<int>(std::clamp(2'000'000L / records, 5L, 41L));
    (void)sequential_read(path.c_str());  // into the page cache

    // The read dialog, named the file: F3 then lists it, Esc leaves the list
    // for the dialog again.
    Pty p;
    if (!pty_start(p, bin + "/grayexp", dir.path)) return false;
    pty_settle(p);
    pty_send(p, "\x1b[15~");  // F5 READ
    pty_settle(p);
    pty_send(p, "\r");  // an empty path: the working directory
    pty_settle(p);
    pty_send(p, "NEGS");
    pty_settle(p);
    std::vector<double> t_list, t_read, r_list, t_csv, t_cat, r_csv;
    for (int k = 0; k < rounds; ++k) {
        double t0 = now_seconds();
        if (sequential_read(path.c_str()) != bytes) return false;
        double tr = now_seconds() - t0;
        t0 = now_seconds();
        const long long before = p.bytes;
        pty_send(p, "\x1bOR");  // F3 LIST
        if (!shown_after(p, before, "Record List")) {
            std::fprintf(stderr, "bench_list: F3 showed no list\n");
            return false;
        }
        double tl = p.last_output - t0;
        pty_send(p, "\x1bOQ");  // F2: back to the dialog
        pty_settle(p, 100, 60'000);
        t_read.push_back(tr);
        t_list.push_back(tl);
        r_list.push_back(tl / tr);

        double tc = run_process({bin + "/grayexp", "--csv", path}, dir.path);
        double tk = run_process({"/bin/cat", path}, dir.path);
        if (tc < 0 || tk < 0) {
            std::fprintf(stderr, "bench_list: --csv or cat failed\n");
            return false;
        }
        t_csv.push_back(tc);
        t_cat.push_back(tk);
        r_csv.push_back(tc / tk);
    }
    kill(p.pid, SIGTERM);
    pty_wait(p);
    Spread read = spread(t_read), list = spread(t_list), ql = spread(r_list), cat = spread(t_cat),
           csv = spread(t_csv), qc = spread(r_csv);
    std::printf(
        "| %9ld | %7.1f | %8.3f | %9.3f | %5.1f / %5.1f / %5.1f | %8.3f | %9.3f | %5.1f / %5.1f / %5.1f |\n",
        records, bytes / 1e6, read.median * 1e3, list.median * 1e3, ql.min, ql.median, ql.max,
        cat.median * 1e3, csv.median * 1e3, qc.min, qc.median, qc.max);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::max(1L, std::atol(argv[k])));
    if (sizes.empty()) sizes = {1'000L, 10'000L, 100'000L, 1'000'000L};
    std::printf(
        "\n.BWN files in the page cache, median times, ratios min / median / max over the rounds: F3 LIST\n"
        "in grayexp's read dialog (key to the list's last byte) against a read of the file; grayexp --csv\n"
        "to /dev/null against cat of the file to /dev/null\n\n");
    std::printf(
        "| records | MB | read ms | F3 LIST ms | LIST / read | cat ms | --csv ms | --csv / cat |\n"
        "|---|---|---|---|---|---|---|---|\n");
    for (long records : sizes)
        if (!run(records)) {
            std::fprintf(stderr, "bench_list: %ld records went wrong\n", records);
            return 1;
        }
    return 0;
}
