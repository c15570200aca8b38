// The parameter-file editor at scale: opening and saving files of 600 lines
// and 1k, 10k, 100k records kept beyond them, each against the floor of the
// same work measured side by side in the same run (a plain read of the file;
// a write of its bytes with fsync), and the bytes that PgDn and PgUp send to
// a real terminal.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pty.h"
#include "support/harness.h"
#include "tvl2.h"

namespace {

const std::string bin = TORVELA_BIN_DIR;
constexpr int RUNS = 21;

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string parameter_file(int kept) {
    std::string out;
    char rec[80];
    for (int k = 0; k < 600 + kept; ++k) {
        std::snprintf(rec, sizeof rec, "%-70s",
                      ("PAPER " + std::to_string(k) + " GRADE 2, SPEED 200").c_str());
        out.append(rec, 70);
    }
    return out;
}

// The floor of opening: every byte of the file read into memory.
void plain_read(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(size) + 1]);
    std::size_t have = 0;
    while (ssize_t n = read(fd, buf.get() + have, static_cast<std::size_t>(size) + 1 - have)) {
        if (n < 0) break;
        have += static_cast<std::size_t>(n);
    }
    close(fd);
}

// The floor of saving: the same bytes written to a file and put on disk.
void plain_write(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    fsync(fd);
    close(fd);
}

template <class F>
double timed(F f) {
    double t0 = seconds();
    f();
    return seconds() - t0;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void open_and_save() {
    std::printf(
        "| parameter file | MB | open ms | read ms | open / read | save ms | write + fsync ms | save / write "
        "|\n"
        "|---|---|---|---|---|---|---|---|\n");
    for (int kept : {1000, 10000, 100000}) {
        harness::TempDir dir;
        std::string bytes = parameter_file(kept);
        std::string file = dir.file("tvl2.txt"), floor_file = dir.file("floor.txt");
        dir.write("tvl2.txt", bytes);
        std::vector<double> load_t, read_t, save_t, write_t, open_r, save_r;
        for (int run = 0; run < RUNS; ++run) {
            // Side by side, in turns, so that neither always goes first.
            double l, r, s, w;
            if (run % 2) {
                r = timed([&] { plain_read(file); });
                l = timed([&] { tvl2::load_file(file.c_str()); });
                w = timed([&] { plain_write(floor_file, bytes); });
                s = timed([&] { tvl2::save_file(file.c_str()); });
            } else {
                l = timed([&] { tvl2::load_file(file.c_str()); });
                r = timed([&] { plain_read(file); });
                s = timed([&] { tvl2::save_file(file.c_str()); });
                w = timed([&] { plain_write(floor_file, bytes); });
            }
            unlink(floor_file.c_str());
            load_t.push_back(l);
            read_t.push_back(r);
            save_t.push_back(s);
            write_t.push_back(w);
            open_r.push_back(l / r);
            save_r.push_back(s / w);
        }
        if (dir.read("tvl2.txt") != bytes) std::printf("  (the saved file differs from the one loaded)\n");
        Spread o = spread(open_r), sv = spread(save_r);
        std::printf(
            "| 600 lines + %dk records kept | %.1f | %.3f | %.3f | %.2f / %.2f / %.2f | %.3f | %.3f | %.2f / "
            "%.2f / %.2f |\n",
            kept / 1000, bytes.size() / 1e6, spread(load_t).median * 1000, spread(read_t).median * 1000,
            o.min, o.median, o.max, spread(save_t).median * 1000, spread(write_t).median * 1000, sv.min,
            sv.median, sv.max);
    }
    std::printf("\n");
}

// Bytes that reach the terminal for one key in the editor over 600 lines.
void page_bytes() {
    struct Step {
        const char* name;
        std::vector<std::string> before;
        const char* key;
    };
    const std::string pgdn = "\x1b[6~";
    std::vector<Step> steps = {
        {"PgDn", {}, pgdn.c_str()},
        {"PgUp", {pgdn, pgdn}, "\x1b[5~"},
    };
    std::printf("| editor key over 600 lines | bytes: min / median / max |\n|---|---|\n");
    for (const auto& st : steps) {
        std::vector<long long> got;
        for (int run = 0; run < 5; ++run) {
            harness::TempDir dir;
            dir.write("tvl2.txt", parameter_file(0));
            Pty p;
            pty_start(p, bin + "/tvl2", dir.path);
            pty_settle(p);
            pty_send(p, "\x1b[A\r");  // the fourth choice: edit the parameter file
            pty_settle(p);
            for (const auto& k : st.before) {
                pty_send(p, k);
                pty_settle(p, 60);
            }
            pty_send(p, st.key);
            got.push_back(pty_settle(p));
            kill(p.pid, SIGTERM);
            pty_wait(p);
        }
        std::sort(got.begin(), got.end());
        std::printf("| %s | %lld / %lld / %lld |\n", st.name, got.front(), got[got.size() / 2], got.back());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "files") open_and_save();
    if (only.empty() || only == "keys") page_bytes();
    std::printf("\n");
}
