// The search by identifier reads whole records in blocks: matches on either
// side of a block boundary, equal identifiers across it, and records cut off
// by the end of the file where a block begins or ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "records/recfile.h"
#include "support/harness.h"
#include "support/record_fixtures.h"

using harness::TempDir;

namespace {

// A record position as block b, record k of it (k may be -1: the last
// record of the block before).
struct At {
    int b, k;
    long index(int per_block) const { return static_cast<long>(b) * per_block + k; }
};

struct BlockCase {
    const char* what;
    At records;               // whole records in the file
    std::vector<At> targets;  // records that carry the identifier T
    int piece;                // bytes of one more T record cut off by the end of the file
    bool found;               // the search finds T ...
    At expect;                // ... at this record
    bool whole;               // ... and it lies whole in the file (a read gets it)
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.what; }

const BlockCase cases[] = {
    {"last record of the first block", {2, 0}, {{1, -1}}, 0, true, {1, -1}, true},
    {"first record of the second block", {2, 0}, {{1, 0}}, 0, true, {1, 0}, true},
    {"equal identifiers on both sides of a boundary: the first wins",
     {3, 0},
     {{1, -1}, {1, 0}},
     0,
     true,
     {1, -1},
     true},
    {"equal identifiers at two block starts: the first wins",
     {3, 0},
     {{2, 0}, {1, 0}},
     0,
     true,
     {1, 0},
     true},
    {"last record of a file that ends on a boundary", {2, 0}, {{2, -1}}, 0, true, {2, -1}, true},
    {"nowhere in several full blocks", {3, 0}, {}, 0, false, {0, 0}, false},
    {"cut-off record at a block start", {1, 0}, {}, 40, true, {1, 0}, false},
    {"cut-off record just before a block end", {1, -1}, {}, 40, true, {1, -1}, false},
    {"cut-off piece shorter than an identifier at a block start", {1, 0}, {}, 29, false, {0, 0}, false},
    {"whole match before a cut-off one: the whole one wins", {2, 0}, {{1, -1}}, 40, true, {1, -1}, true},
};

// Filler records F<n>, the targets T with the time 100 + their index, and the
// cut-off piece a T record with the time 999.
std::string record(int recsize, const std::string& id, double time) {
    fix::Cs r;
    r.id = id;
    r.time = time;
    std::string s = fix::cos(r);  // 100 bytes; a .BWN record goes on with zeros
    s.resize(static_cast<std::size_t>(recsize), '\0');
    return s;
}

std::string build(const BlockCase& c, int recsize, int per_block) {
    long n = c.records.index(per_block);
    std::string file;
    file.reserve(static_cast<std::size_t>((n + 1) * recsize));
    for (long k = 0; k < n; ++k) {
        bool target = false;
        for (const At& t : c.targets) target = target || t.index(per_block) == k;
        file += target ? record(recsize, "T", 100.0 + static_cast<double>(k))
                       : record(recsize, "F" + std::to_string(k), 1);
    }
    file += record(recsize, "T", 999).substr(0, static_cast<std::size_t>(c.piece));
    return file;
}

// (case, record size, records per block; 0 = the search's own block)
class BlockSearch : public ::testing::TestWithParam<std::tuple<BlockCase, int, int>> {};

TEST_P(BlockSearch, FirstWholeIdentifierWinsAcrossBlockBoundaries) {
    const auto& [c, recsize, small] = GetParam();
    const int per_block = small ? small : search_block_records(recsize);
    TempDir dir;
    const std::string file = build(c, recsize, per_block);
    dir.write("F.BWN", file);
    const long expect = c.found ? c.expect.index(per_block) * recsize : -1;

    int fd = ::open(dir.file("F.BWN").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(search_records(fd, "T", recsize, per_block), expect) << c.what;
    ::close(fd);

    // The reads of F5 and the FILE* search use the search's own block size.
    if (small) return;
    FILE* fp = std::fopen(dir.file("F.BWN").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(find_record(fp, "T", recsize), expect) << c.what;
    EXPECT_EQ(std::fclose(fp), 0);

    std::vector<unsigned char> rec(static_cast<std::size_t>(recsize), 0xAA);
    int err = read_record_file(dir.file("F.BWN").c_str(), "T", rec.data(), recsize);
    if (c.whole) {
        ASSERT_EQ(err, 0) << c.what;
        EXPECT_EQ(std::string(rec.begin(), rec.end()), file.substr(static_cast<std::size_t>(expect), recsize))
            << c.what;
    } else {
        EXPECT_EQ(err, 5) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockSearch,
                         ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values(189, 100),
                                            ::testing::Values(0, 1, 3)));

}  // namespace
