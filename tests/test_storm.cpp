// Key storms: each program fed long random key and mouse sequences from fixed
// seeds. Nothing may crash or hang, and the data files may change only by
// whole records.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/harness.h"
#include "tvl2.h"

using harness::Script;

namespace {

// Keys a user can press. Path separators, the drive colon and the dot are
// left out of the typed characters so that a random path stays inside the
// working directory.
std::vector<int> storm_keys() {
    std::vector<int> k;
    for (int c = 'A'; c <= 'Z'; ++c) k.push_back(c);
    for (int c = 'a'; c <= 'z'; c += 3) k.push_back(c);
    for (int c = '0'; c <= '9'; ++c) k.push_back(c);
    for (unsigned char c : {' ', '-', '(', '+', '*', ','}) k.push_back(c);
    for (int c = F1; c <= F10; ++c) k.push_back(c);
    for (int c : {HOME,   UP,     PGUP,      LEFT,       RIGHT,    END,       DOWN,      PGDN,
                  INS,    DEL,    CTRL_LEFT, CTRL_RIGHT, CTRL_END, CTRL_HOME, SHIFT_TAB, ALT_D,
                  CTRL_B, CTRL_D, CTRL_T,    BS,         TAB,      LF,        ESC})
        k.push_back(c);
    return k;
}

Script storm(unsigned seed, int n) {
    std::mt19937 rng(seed);
    auto keys = storm_keys();
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    std::uniform_int_distribution<int> roll(0, 99), col(0, 79), row(0, 24), btn(0, 3);
    Script s;
    for (int k = 0; k < n; ++k) {
        int r = roll(rng);
        if (r < 20)
            s.key(ENTER);
        else if (r < 24)
            s.key(UP);
        else if (r < 28)
            s.key(DOWN);
        else if (r < 30)
            s.mouse(col(rng), row(rng), btn(rng));
        else
            s.key(keys[pick(rng)]);
    }
    return s;
}

// Record files in the working directory hold whole records only.
void expect_whole_records(const std::string& dir) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        for (auto& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        auto size = e.file_size();
        if (ext == ".BWN") {
            EXPECT_EQ(size % 189, 0u) << e.path();
        }
        if (ext == ".COS") {
            EXPECT_EQ(size % 100, 0u) << e.path();
        }
        if (ext == ".CNG") {
            EXPECT_EQ(size % 88, 0u) << e.path();
        }
        if (e.path().filename() == "tvl2.txt") {
            EXPECT_EQ(size % 70, 0u) << e.path();
        }
    }
}

struct StormCase {
    const char* name;
    int (*program)();
};

class Storm : public ::testing::TestWithParam<std::tuple<StormCase, unsigned>> {};

TEST_P(Storm, EndsCleanlyAndKeepsRecordsWhole) {
    auto [pc, seed] = GetParam();
    harness::TempDir dir;
    for (const char* f : {"tvl2.txt", "tvl2.hlp", "grayexp.hlp", "slidexp.hlp", "negaexp.hlp", "bwerr.hlp"})
        if (std::filesystem::exists(harness::data_dir() + "/" + f)) dir.copy_data(f);
    // The programs can start each other.
    for (const char* prog : {"tvl2", "grayexp", "slidexp", "negaexp"}) dir.program(prog);
    constexpr int kKeys = 10000;
    Script all = storm(seed, kKeys);
    // A storm that starts another program goes on in that program with the
    // keys it has not used, and one that ends goes on at the launcher, until
    // the keys are spent.
    int (*program)() = pc.program;
    std::size_t used = 0;
    for (int hop = 0; hop < 5000 && used < all.events.size(); ++hop) {
        Script rest;
        rest.events.assign(all.events.begin() + static_cast<long>(used), all.events.end());
        auto run = harness::run(program, rest, dir.path, script::Options{}, 120);
        ASSERT_EQ(run.signal, 0) << pc.name << " seed " << seed << " hop " << hop << "\n"
                                 << run.final_screen().dump();
        ASSERT_TRUE(run.r.ran_out || run.r.status == 0 || run.r.status == 1) << "status " << run.r.status;
        expect_whole_records(dir.path);
        if (run.r.ran_out || run.r.events_used == 0) break;
        used += static_cast<std::size_t>(run.r.events_used);
        const std::string& next = run.r.next_program;
        if (next.empty() || next == "tvl2")
            program = tvl2::main;  // the user starts again
        else if (next == "grayexp")
            program = grayexp::main;
        else if (next == "slidexp")
            program = slidexp::main;
        else if (next == "negaexp")
            program = negaexp::main;
        else
            break;
    }
}

std::string name_of(const ::testing::TestParamInfo<Storm::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Programs, Storm,
                         ::testing::Combine(::testing::Values(StormCase{"tvl2", tvl2::main},
                                                              StormCase{"grayexp", grayexp::main},
                                                              StormCase{"slidexp", slidexp::main},
                                                              StormCase{"negaexp", negaexp::main}),
                                            ::testing::Values(1u, 2u, 3u, 4u, 5u)),
                         name_of);

}  // namespace
