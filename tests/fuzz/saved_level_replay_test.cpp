// Runs the saved-level fuzz target over its stored corpus and a table of damaged payloads, so
// that every finding stays covered in the normal suite.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "field/saved_level.h"
#include "saves/temp_user_folder.h"

// It returns 0 for a refused payload as well as for an accepted one, so the tests below also call
// parse themselves to pin down the verdict.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector and no error here; the parse or size check in
// the calling test reports it.
Bytes corpusFile(const char* name)
{
    std::ifstream in(std::filesystem::path(KX_TEST_SOURCE_DIR) / "tests/fuzz/saved_level_corpus" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Stricter than the fuzz target, which compares only the size and the level read back: here the
// written bytes must equal the stored ones.
TEST(SavedLevelReplayTest, StoredCorpusReadsAndWritesBack)
{
    for (const char* name : {"two_chips", "eight_behaviours", "no_chips"}) {
        SCOPED_TRACE(name);
        const Bytes input = corpusFile(name);
        SavedLevel level;
        EXPECT_TRUE(SavedLevel::parse(input.data(), input.size(), level));
        Bytes written;
        ASSERT_TRUE(level.write(written));
        EXPECT_EQ(written, input);
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}

TEST(SavedLevelReplayTest, DamagedPayloadsAreRefused)
{
    const Bytes good = corpusFile("two_chips");
    // The offsets below fit only this file. If it changes size, the test stops here instead of
    // patching the wrong words.
    ASSERT_EQ(good.size(), 220u);
    // 52 header bytes and 32 bytes of cells put the count at 84, so the first chip record starts
    // at 88. The further 4 in the cases steps over the count.
    const std::size_t chips = 52 + 4 * 8; // the chip count, then the first record
    // Patches a fresh copy, so each case differs from the good payload in one word.
    auto with = [&](std::size_t offset, std::uint32_t value) {
        Bytes b = good;
        putWordAt(b, offset, value);
        return b;
    };
    struct Case {
        const char* what;
        Bytes input;
    };
    // Some values guard against narrowing: a height of 0x101 cut to a byte would pass as 1, and a
    // behaviour count of 0xFFFFFFFF read as signed would be -1, below the upper limit. The float
    // cases are bit patterns, such as 0x44004000 for 513.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 52)},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"one byte over", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"game type 3", with(0, 3)},
        {"episode 0", with(8, 0)},
        {"level -1", with(12, 0xFFFFFFFF)},
        {"negative goal", with(24, 0xFFFFFFFF)},
        {"play time infinite", with(32, 0x7F800000)},
        {"width 0", with(44, 0)},
        {"height word above a byte", with(48, 0x101)},
        {"cells past the end", with(44, 200)},
        {"one chip too many", with(chips, 3)},
        {"chip count near 2^32", with(chips, 0xFFFFFFF0)},
        {"state 2", with(chips + 4 + 8, 2)},
        {"position not a number", with(chips + 4, 0x7FC00000)},
        {"target far away", with(chips + 4 + 12, 0x47800100)}, // 65538
        {"fall speed infinite", with(chips + 4 + 36, 0xFF800000)},
        {"radius 513", with(chips + 4 + 44, 0x44004000)},
        {"radius not a number", with(chips + 4 + 44, 0xFFC00000)},
        {"nine behaviours", with(chips + 4 + 56, 9)},
        {"behaviour count near 2^32", with(chips + 4 + 56, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedLevel level;
        EXPECT_FALSE(SavedLevel::parse(c.input.data(), c.input.size(), level));
        EXPECT_EQ(LLVMFuzzerTestOneInput(c.input.data(), c.input.size()), 0);
    }
}

TEST(SavedLevelReplayTest, WritingRefusesWhatReadingWouldRefuse)
{
    const Bytes good = corpusFile("two_chips");
    SavedLevel level;
    ASSERT_TRUE(SavedLevel::parse(good.data(), good.size(), level));
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // only on the level they are given.
        void (*change)(SavedLevel&);
    };
    const Case cases[] = {
        {"nine behaviours", [](SavedLevel& l) { l.mChips[0].mBehaviors.assign(9, BT_REGULAR); }},
        {"a cell too few", [](SavedLevel& l) { l.mCells.pop_back(); }},
        {"radius 600", [](SavedLevel& l) { l.mChips[1].mRadius = 600; }},
        {"position infinite", [](SavedLevel& l) { l.mChips[1].mPosition.y = INFINITY; }},
        {"episode 0", [](SavedLevel& l) { l.mLevel.mEpisode = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedLevel changed = level;
        c.change(changed);
        // Bytes put in beforehand show that a refused write neither clears the output nor appends
        // to it.
        Bytes out = {1, 2};
        EXPECT_FALSE(changed.write(out));
        EXPECT_EQ(out, (Bytes{1, 2}));
    }
}
