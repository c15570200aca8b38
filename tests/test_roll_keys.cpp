// A roll of 12 frames saved the short way (F4 NEXT, F4 LAST) and frame 7
// found again after a restart, headless: the records the scripts leave are
// checked, and the keys each script takes are printed for the README.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "grayexp/grayexp.h"
#include "records/recfile.h"
#include "support/form_script.h"
#include "support/harness.h"

namespace {

using form::Form;

long keys_in(const harness::Script& s) {
    long n = 0;
    for (const auto& e : s.events) n += e.kind == script::Event::Key;
    return n;
}

std::string frame(int k) {
    char id[8];
    (void)std::snprintf(id, sizeof id, "R26-%02d", k);
    return id;
}

// The time once, then frame 1 typed and saved into ROLL26; every further
// frame with next_frame (its identifier), then F6, F4 LAST, Enter.
template <typename F>
Form roll(F next_frame) {
    Form f;
    f.time("10").go(form::ID);
    f.open(form::ID).keys(frame(1)).key(ENTER);
    f.key(F6).key(ENTER).keys("ROLL26").key(ENTER);
    for (int k = 2; k <= 12; ++k) {
        f.open(form::ID);
        next_frame(f, k);
        f.key(F6).key(F4).key(ENTER);
    }
    return f;
}

// F4 NEXT takes the next identifier; or every identifier typed.
Form short_roll() {
    return roll([](Form& f, int) { f.key(F4); });
}
Form typed_roll() {
    return roll([](Form& f, int k) { f.keys(frame(k)).key(ENTER); });
}

void expect_roll(const harness::TempDir& dir) {
    std::string file = dir.read("ROLL26.BWN");
    const std::size_t size = 189;
    ASSERT_EQ(file.size(), 12 * size);
    for (int k = 1; k <= 12; ++k) {
        const auto* rec = reinterpret_cast<const unsigned char*>(file.data() + (k - 1) * size);
        char id[REC_ID_BYTES + 1];
        get_text(id, REC_ID_BYTES, rec);
        EXPECT_EQ(std::string(id), frame(k));
        EXPECT_DOUBLE_EQ(get_f64(rec + 30 + 12), 10.0) << frame(k);
    }
}

TEST(RollKeys, TwelveFramesAndFrameSevenAfterARestart) {
    harness::TempDir dir;
    Form roll = short_roll();
    roll.key(F2);
    harness::Run r = harness::run(grayexp::main, roll.s, dir.path);
    EXPECT_EQ(r.signal, 0);
    expect_roll(dir);

    // A new run: F5, F4 LAST, the identifier, Enter.
    harness::Script find;
    find.key(F5).key(F4).keys(frame(7)).key(ENTER).snap();
    harness::Run again = harness::run(grayexp::main, find, dir.path);
    const harness::Screen sc = again.screen(0);
    EXPECT_EQ(form::value(sc, 4, 6), frame(7)) << sc.dump();
    EXPECT_FALSE(form::on_screen(sc, "ERROR CONDITION")) << sc.dump();

    harness::TempDir typed_dir;
    Form typed = typed_roll();
    typed.key(F2);
    (void)harness::run(grayexp::main, typed.s, typed_dir.path);
    expect_roll(typed_dir);

    // F2 that ends the roll's run is no key of the roll.
    long roll_keys = keys_in(roll.s) - 1, typed_keys = keys_in(typed.s) - 1;
    std::printf("keys: roll of 12 frames %ld (every identifier typed: %ld); frame 7 after a restart %ld\n",
                roll_keys, typed_keys, keys_in(find));
    RecordProperty("roll_keys", static_cast<int>(roll_keys));
    RecordProperty("typed_roll_keys", static_cast<int>(typed_keys));
    RecordProperty("find_keys", static_cast<int>(keys_in(find)));
}

}  // namespace
