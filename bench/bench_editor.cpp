// The parameter-file editor at scale: opening and saving files from 1 KB to
// 50 MB (600 lines, then records kept beyond them), each against the floor of
// the same work measured side by side in the same run (a plain read of the
// file; a write of its bytes with fsync), the peak memory of an open against
// that of the read, and the bytes that PgDn and PgUp send to a real terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A parameter file of n records of 70 characters.
std::string parameter_file(int n) {
    std::string out;
    char rec[80];
    for (int k = 0; k < n; ++k) {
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

// A /proc/self/status figure in kB ("VmRSS", "VmHWM").
long status_kb(const char* field) {
    FILE* fp = std::fopen("/proc/self/status", "r");
    if (!fp) return -1;
    char line[256];
    long kb = -1;
    std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, fp))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(fp);
    return kb;
}

// The memory an open ("open") or a plain read ("read") of a file adds at its
// peak, in bytes, in a process of its own started afresh: the peak is reset
// (clear_refs 5) and compared with what was resident before. -1 where the
// kernel cannot reset the peak.
double peak_in_child(const char* what, const std::string& file) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        execl("/proc/self/exe", "bench_editor", "peak", what, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipefd[1]);
    char out[64] = "";
    ssize_t n = read(pipefd[0], out, sizeof out - 1);
    close(pipefd[0]);
    waitpid(pid, nullptr, 0);
    return n > 0 ? std::atof(out) : -1;
}

// The child's side of peak_in_child.
int peak_here(const std::string& what, const std::string& file) {
    double added = -1;
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0 && write(fd, "5", 1) == 1) {
        long before = status_kb("VmRSS");
        if (what == "open")
            tvl2::load_file(file.c_str());
        else
            plain_read(file);
        added = (status_kb("VmHWM") - before) * 1024.0;
    }
    if (fd >= 0) close(fd);
    std::printf("%.0f\n", added);
    return 0;
}

void open_and_save() {
    std::printf(
        "| parameter file | MB | open ms | read ms | open / read | open ns/byte | peak MB open / read | save "
        "ms "
        "| write + fsync ms | save / write |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n");
    struct Size {
        const char* name;
        int records;
    };
    const Size sizes[] = {{"14 records (1 KB)", 14},
                          {"600 lines", 600},
                          {"600 lines + 10k records kept", 10600},
                          {"600 lines + 100k records kept", 100600},
                          {"600 lines + 713k records kept (50 MB)", 714286}};
    for (const Size& size : sizes) {
        harness::TempDir dir;
        std::string bytes = parameter_file(size.records);
        std::string file = dir.file("tvl2.txt"), floor_file = dir.file("floor.txt");
        dir.write("tvl2.txt", bytes);
        int runs = bytes.size() > 10000000 ? 7 : RUNS;
        std::vector<double> load_t, read_t, save_t, write_t, open_r, save_r;
        for (int run = 0; run < runs; ++run) {
            // Side by side, in turns, so that neither always goes first.
            double l, r, s, w;
            // The editor's buffer changed, so that leaving it saves.
            auto save = [&] {
                tvl2::bf[0] = tvl2::bf[0] == 'P' ? 'Q' : 'P';
                tvl2::save_file(file.c_str(), true);
            };
            // Each open as the first of a run: the records kept beyond the
            // buffer get memory of their own, as the read's buffer does.
            tvl2::overflow = std::string();
            if (run % 2) {
                r = timed([&] { plain_read(file); });
                l = timed([&] { tvl2::load_file(file.c_str()); });
                w = timed([&] { plain_write(floor_file, bytes); });
                s = timed(save);
            } else {
                l = timed([&] { tvl2::load_file(file.c_str()); });
                r = timed([&] { plain_read(file); });
                s = timed(save);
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
        tvl2::load_file(file.c_str());
        std::string saved = dir.read("tvl2.txt");
        if (saved.size() != bytes.size() || saved.compare(1, std::string::npos, bytes, 1) != 0)
            std::printf("  (the saved file differs from the one loaded)\n");
        double peak_open = peak_in_child("open", file), peak_read = peak_in_child("read", file);
        Spread o = spread(open_r), sv = spread(save_r);
        double open_ms = spread(load_t).median * 1000;
        std::printf(
            "| %s | %.3f | %.3f | %.3f | %.2f / %.2f / %.2f | %.2f | %.1f / %.1f | %.3f | %.3f | %.2f / %.2f "
            "/ "
            "%.2f |\n",
            size.name, bytes.size() / 1e6, open_ms, spread(read_t).median * 1000, o.min, o.median, o.max,
            open_ms * 1e6 / static_cast<double>(bytes.size()), peak_open / 1e6, peak_read / 1e6,
            spread(save_t).median * 1000, spread(write_t).median * 1000, sv.min, sv.median, sv.max);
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
            dir.write("tvl2.txt", parameter_file(600));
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
    if (only == "peak" && argc == 4) return peak_here(argv[2], argv[3]);
    if (only.empty() || only == "files") open_and_save();
    if (only.empty() || only == "keys") page_bytes();
    std::printf("\n");
}
