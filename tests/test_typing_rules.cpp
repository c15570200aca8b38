// The numbers stored from natural typing in the numeric dialogs of the
// printing modules: a number typed is the number meant, a wrong key leaves
// the field as it was, and an Enter after a field that filled up confirms
// that field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grayexp/grayexp.h"
#include "negaexp/negaexp.h"
#include "support/form_script.h"
#include "support/harness.h"

namespace {

using form::Form;
using harness::Screen;

std::string trimmed(std::string v) {
    while (!v.empty() && v.back() == ' ') v.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    return v;
}

struct TypingCase {
    const char* what;
    int dialog;       // marker position of the dialog
    const char* old;  // five digits entered first, "" for a new record
    std::vector<int> keys;
    const char* stored;  // as the main screen shows it, "" when nothing is stored
};

std::vector<int> text(const std::string& s, std::vector<int> then = {ENTER}) {
    std::vector<int> k(s.begin(), s.end());
    k.insert(k.end(), then.begin(), then.end());
    return k;
}

// Each case types into a fresh grayexp; the main form's row shows the value stored.
TEST(TypedNumbers, TimeSizeAndMagnificationTable) {
    using form::MAG;
    using form::NEG;
    using form::PROJ;
    using form::TIME;
    const std::vector<TypingCase> cases = {
        // time, row 6
        {"time new: 12", TIME, "", text("12"), "12.00"},
        {"time new: 5", TIME, "", text("5"), "5.00"},
        {"time new: 12.5", TIME, "", text("12.5"), "12.50"},
        {"time new: all five digits", TIME, "", text("01250"), "12.50"},
        {"time over 28.41: 12", TIME, "02841", text("12"), "12.00"},
        {"time over 28.41: 35", TIME, "02841", text("35"), "35.00"},
        {"time over 28.41: 12 Tab closes with Enter", TIME, "02841", text("12", {TAB, ENTER}), "12.00"},
        {"time over 28.41: 250", TIME, "02841", text("250"), "250.00"},
        {"time over 28.41: 2.5", TIME, "02841", text("2.5"), "2.50"},
        {"time over 28.41: Enter keeps it", TIME, "02841", text(""), "28.41"},
        {"time over 28.41: one decimal corrected", TIME, "02841", {RIGHT, RIGHT, RIGHT, '9', ENTER}, "28.91"},
        {"time over 28.41: the tens corrected", TIME, "02841", {RIGHT, '3', ENTER}, "38.41"},
        {"time over 28.41: identifier typed by mistake", TIME, "02841", text("R26-021"), "28.41"},
        {"time over 28.41: a letter between digits", TIME, "02841", text("1x2"), "28.41"},
        {"time over 28.41: letter, Backspace, 12", TIME, "02841", {'x', BS, '1', '2', ENTER}, "12.00"},
        // negative size, row 10
        {"negative size new: 1", NEG, "", text("1"), "1.00"},
        {"negative size over 1.50: 2", NEG, "00150", text("2"), "2.00"},
        {"negative size over 1.50: .94", NEG, "00150", text(".94"), "0.94"},
        {"negative size over 1.50: first decimal", NEG, "00150", {RIGHT, RIGHT, RIGHT, '2', ENTER}, "1.20"},
        {"negative size over 1.50: letter", NEG, "00150", text("q"), "1.50"},
        // projection size, row 12
        {"projection size new: 8", PROJ, "", text("8"), "8.00"},
        {"projection size over 10.00: 11", PROJ, "01000", text("11"), "11.00"},
        {"projection size over 10.00: 1-1", PROJ, "01000", text("1-1"), "10.00"},
        // magnification, row 14
        {"magnification new: 11", MAG, "", text("11"), "11.00"},
        {"magnification over 7.98: 11", MAG, "00798", text("11"), "11.00"},
        {"magnification over 7.98: 8", MAG, "00798", text("8"), "8.00"},
        {"magnification over 7.98: units corrected", MAG, "00798", {RIGHT, RIGHT, '9', ENTER}, "9.98"},
        {"magnification over 7.98: x then 11", MAG, "00798", text("x11"), "7.98"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Form f;
        if (*c.old) f.number(c.dialog, c.old);
        f.open(c.dialog);
        for (int k : c.keys) f.key(k);
        f.snap();
        harness::TempDir dir;
        harness::Run r = harness::run(grayexp::main, f.s, dir.path);
        ASSERT_GE(r.snaps(), 1u);
        const Screen sc = r.screen(0);
        int row = c.dialog == TIME ? 6 : c.dialog == NEG ? 10 : c.dialog == PROJ ? 12 : 14;
        EXPECT_EQ(trimmed(form::value(sc, row, 7)), c.stored) << sc.dump();
        EXPECT_FALSE(form::on_screen(sc, " Entry ")) << "the dialog closed\n" << sc.dump();
    }
}

// The filter pack of negaexp, typed the natural ways; the pack window shows
// yellow/magenta/cyan.
TEST(TypedNumbers, PackTable) {
    struct {
        const char* what;
        const char* old;  // typed first with Enter after each value, "" for none
        std::string keys;
        const char* shown;
    } cases[] = {
        {"three digits each, Enter after each", "", "060\r050\r000\r", " 60/ 50/  0"},
        {"short values, Enter after each", "", "60\r50\r0\r", " 60/ 50/  0"},
        {"typed through without Enter, then Enter", "", "060050000\r", " 60/ 50/  0"},
        {"short values, Tab between", "", "60\t50\t0\r", " 60/ 50/  0"},
        {"three digits each, Tab between", "", "060\t050\t000\r", " 60/ 50/  0"},
        {"one digit and Tab is one", "", "1\t\t\r", "  1/  0/  0"},
        {"over 60/50/0: a new magenta only", "60\r50\r0\r", "\r45\r\r", " 60/ 45/  0"},
        {"over 60/50/0: a letter in yellow keeps it", "60\r50\r0\r", "7x5\r\r\r", " 60/ 50/  0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Form f;
        auto type = [&f](const std::string& ks) {
            f.open(form::LAST);
            for (char ch : ks)
                f.key(ch == '\r' ? static_cast<int>(ENTER) : ch == '\t' ? static_cast<int>(TAB) : ch);
        };
        if (*c.old) type(c.old);
        type(c.keys);
        f.snap();
        harness::TempDir dir;
        harness::Run r = harness::run(negaexp::main, f.s, dir.path);
        ASSERT_GE(r.snaps(), 1u);
        const Screen sc = r.screen(0);
        std::string pack = sc.text(50, 15, 3) + "/" + sc.text(50, 16, 3) + "/" + sc.text(50, 17, 3);
        EXPECT_EQ(pack, c.shown) << sc.dump();
        EXPECT_FALSE(form::on_screen(sc, " Filter Pack Entry ")) << "the dialog closed\n" << sc.dump();
    }
}

}  // namespace
