#include "support/harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codec_cp437.h"

namespace harness {

Script& Script::key(int k, int times) {
    for (int n = 0; n < times; ++n) events.push_back({script::Event::Key, k});
    return *this;
}

Script& Script::keys(const std::string& text) {
    for (unsigned char ch : text) key(ch);
    return *this;
}

Script& Script::snap() {
    events.push_back({script::Event::Snap});
    return *this;
}

Script& Script::mouse(int x, int y, int buttons) {
    events.push_back({script::Event::Mouse, x, y, buttons});
    last_x = x;
    last_y = y;
    return *this;
}

Script& Script::click(int buttons) {
    mouse(last_x, last_y, buttons);
    return mouse(last_x, last_y, 0);
}

Script& Script::printer(int status) {
    events.push_back({script::Event::Printer, status});
    return *this;
}

Script& Script::wait(int ms) {
    events.push_back({script::Event::Wait, ms});
    return *this;
}

std::string Screen::row(int y) const { return text(0, y, 80); }

std::string Screen::text(int x, int y, int n) const {
    std::string out;
    for (int k = 0; k < n && x + k < 80; ++k) out += static_cast<char>(ch(x + k, y));
    return out;
}

std::string Screen::dump() const {
    std::string out;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            char buf[4];
            int n = cp437_utf8(static_cast<unsigned char>(ch(x, y)), buf);
            out.append(buf, n);
        }
        out += '\n';
    }
    return out;
}

Run run(int (*program_main)(), const Script& s, const std::string& workdir, script::Options opt,
        int timeout_s) {
    TempDir results;
    // Open to every user: a program under test may drop its privileges.
    std::filesystem::permissions(results.path, std::filesystem::perms::all);
    opt.results_path = results.file("results");
    (void)std::fflush(nullptr);  // the child must not write the parent's buffers again
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workdir.c_str()) != 0) _exit(126);
        // What a program keeps in the suite directory stays in the test's own.
        setenv("TORVELA_HOME", workdir.c_str(), 1);
        alarm(static_cast<unsigned>(timeout_s));
        script::setup(opt, s.events);
        run_program(program_main);
    }
    Run out;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    if (!script::read_results(opt.results_path, out.r)) {
        out.r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (out.r.snaps.empty()) out.r.snaps.push_back(script::Snapshot{});
    }
    return out;
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/torvela-test-XXXXXX";
    char* p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ec;
    if (path != "/tmp") std::filesystem::remove_all(path, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
}

void TempDir::program(const std::string& name) const {
    write(name, "");
    std::filesystem::permissions(file(name), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec);
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

void TempDir::copy_data(const std::string& name) const {
    std::filesystem::copy_file(data_dir() + "/" + name, file(name),
                               std::filesystem::copy_options::overwrite_existing);
}

std::string data_dir() { return TORVELA_SOURCE_DIR "/data"; }

std::string cp437(const std::string& utf8) {
    std::string out;
    for (std::size_t k = 0; k < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[k]);
        char32_t u;
        int len;
        if (b < 0x80) {
            u = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            u = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            u = b & 0x0F;
            len = 3;
        } else {
            u = b & 0x07;
            len = 4;
        }
        for (int m = 1; m < len && k + m < utf8.size(); ++m) u = (u << 6) | (utf8[k + m] & 0x3F);
        k += len;
        int code = '?';
        if (u < 0x80)
            code = static_cast<int>(u);
        else
            for (int c = 128; c < 256; ++c)
                if (cp437_unicode[c] == u) {
                    code = c;
                    break;
                }
        out += static_cast<char>(code);
    }
    return out;
}

}  // namespace harness
