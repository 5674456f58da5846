// Runs the fuzz target over the stored corpus and a table of damaged inputs, so that every
// finding stays covered in the normal suite.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "player/game_properties.h"
#include "player/save_file.h"
#include "saves/achievement_table.h"
#include "saves/temp_user_folder.h"

// The tests call the target directly, with no fuzzing engine. A broken invariant ends the process
// through std::abort, so a result of 0 only says that the call came back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// The ids 7 and 9 are the ones the fuzz target defines, so its reader can match both pairs. The
// writer makes these bytes, so the offsets patched in DamagedInputs must follow any change to the
// profile layout.
Bytes validProfile()
{
    GameProperties properties;
    defineAchievements(properties.mCurrentRecord.mAchievements, {{"A", 7, 2}, {"B", 9, 4}});
    properties.mCurrentRecord.mCampaignRecords[5] = {3, 1};
    return properties.profilePayload();
}

} // namespace

TEST(ProfileReadersReplayTest, StoredCorpus)
{
    const std::filesystem::path folder = std::filesystem::path(KX_TEST_SOURCE_DIR) / "tests/fuzz/corpus";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
        ++replayed;
    }
    // Without this an empty folder would pass with nothing run.
    EXPECT_GT(replayed, 0);
}

TEST(ProfileReadersReplayTest, DamagedInputs)
{
    Bytes profile = validProfile();
    Bytes lyingPairs = profile;
    // The pair count now claims far more than the two pairs that follow.
    lyingPairs[932] = 0xFF;
    lyingPairs[935] = 0x7F;
    Bytes idTwice = profile; // the level of the first value stays
    // A pair is an id, then its value: 7 first gets 42, past the threshold of 10, and then the
    // second pair turns from id 9 into id 7 with value 1.
    putWordAt(idTwice, 940, 42);
    putWordAt(idTwice, 944, 7);
    putWordAt(idTwice, 948, 1);
    Bytes nanVolume = profile;
    // All exponent bits and a low mantissa bit make a NaN, which fails both volume range checks.
    nanVolume[8] = 0x01;
    nanVolume[11] = 0x7F;
    nanVolume[10] = 0x80;
    const Bytes cases[] = {
        {},
        {0},
        words({0xFFFFFFFF}),
        words({1, 0, 0xFFFFFFFF, 0x41}),
        words({1, 0, 0x40000000, 0x41, 0, 0}),
        words({3, 0, 0, 1, 0, 2, 0, 0, 7}),
        words({1, 0x7FFFFFFF, 0, 0x7FFFFFFF, 0x7FFFFFFF}),
        words({1, 0x80000000, 0, 0x80000000, 0x80000000}),
        Bytes(profile.begin(), profile.begin() + 19),
        Bytes(profile.begin(), profile.begin() + 935),
        Bytes(profile.begin(), profile.end() - 3),
        lyingPairs,
        idTwice,
        nanVolume,
        Bytes(SaveFile::MAX_PAYLOAD_SIZE + 9, 0xFF),
        profile,
    };
    for (const Bytes& input : cases)
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}
