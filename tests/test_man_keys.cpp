// The manual pages against the programs' own screens: every function-key box
// that a main screen shows is a key of its program's page, under the label
// the box gives it, so a key added to a screen cannot go undocumented.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "launcher/tvl2.h"
#include "negaexp/negaexp.h"
#include "slidexp/slidexp.h"
#include "support/harness.h"

namespace {

using harness::Screen;
using harness::Script;

struct Box {
    std::string key;    // "F7"
    std::string label;  // "STRIP"
};

std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The boxes on rows 22 to 24: a double frame whose top line holds " Fk ".
std::vector<Box> fkey_boxes(const Screen& s) {
    std::vector<Box> boxes;
    for (int x = 0; x + 9 < 80; ++x) {
        if (s.ch(x, 22) != 0xC9 || s.ch(x + 9, 22) != 0xBB) continue;
        std::string title = s.text(x + 1, 22, 8);
        std::size_t at = title.find(" F");
        if (at == std::string::npos) continue;
        std::size_t end = title.find(' ', at + 1);
        boxes.push_back({title.substr(at + 1, end - at - 1), trimmed(s.text(x + 1, 23, 8))});
    }
    return boxes;
}

std::vector<std::string> page_lines(const std::string& name) {
    std::ifstream in(std::string(TORVELA_MAN_DIR) + "/" + name + ".1");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A tagged paragraph ".B Fk" whose text begins with the label ("HELP" also
// as "Help on ...").
bool page_has_key(const std::vector<std::string>& lines, const Box& b) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == ".B " + b.key && upper(lines[i + 1]).rfind(b.label, 0) == 0) return true;
    return false;
}

struct Program {
    const char* name;
    int (*main)();
    std::size_t boxes;  // how many the main screen shows
};

const Program programs[] = {
    {"tvl2", tvl2::main, 2},
    {"grayexp", grayexp::main, 7},
    {"slidexp", slidexp::main, 7},
    {"negaexp", negaexp::main, 7},
};

class ManKeys : public ::testing::TestWithParam<Program> {};

TEST_P(ManKeys, EveryBoxOfTheMainScreenIsAKeyOfThePage) {
    const Program& p = GetParam();
    std::vector<std::string> lines = page_lines(p.name);
    ASSERT_FALSE(lines.empty()) << "no page " << TORVELA_MAN_DIR << "/" << p.name << ".1";
    harness::TempDir dir;
    dir.copy_data("tvl2.txt");
    harness::Run r = harness::run(p.main, Script().snap(), dir.path);
    ASSERT_EQ(r.signal, 0);
    ASSERT_GE(r.snaps(), 1u);
    Screen s = r.screen(0);
    std::vector<Box> boxes = fkey_boxes(s);
    ASSERT_EQ(boxes.size(), p.boxes) << s.dump();
    for (const Box& b : boxes)
        EXPECT_TRUE(page_has_key(lines, b)) << p.name << "(1) lacks " << b.key << " " << b.label;
}

INSTANTIATE_TEST_SUITE_P(Programs, ManKeys, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
