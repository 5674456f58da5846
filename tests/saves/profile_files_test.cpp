/*
 * Pins the exact bytes of the profile list and of a single profile, and checks how both are read
 * when short, damaged or out of range. The golden-byte tests write through GameProperties, compare
 * the raw file with words placed by hand and load it into a second object; the other tests hand a
 * payload straight to readProfileListFrom or readProfileFrom, without file or header. These
 * readers return 0 on success and 1 on failure. Destroying an object that still lists profiles
 * saves them, so a list that a test has filled is emptied first.
 */
#include "player/game_properties.h"
#include "player/save_file.h"

#include <bit>
#include <cmath>
#include <limits>

#include "achievement_table.h"
#include "temp_user_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the word a float is stored as: 1.0f becomes 0x3F800000, where a numeric conversion would
// give 1.
std::uint32_t floatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Builds the complete file for a payload: checksum in bytes 0 to 3, version 19 in bytes 4 to 7,
// payload from byte 8. The checksum covers the payload alone. It is computed by SaveFile, so the
// sum itself is pinned elsewhere, by the literal 0xEB in the list test.
Bytes fileWithHeader(const Bytes& payload)
{
    Bytes bytes(8);
    putWordAt(bytes, 0, SaveFile::checksum(payload.data(), payload.size()));
    putWordAt(bytes, 4, 19);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Forgets the profiles so that destroying the object saves nothing.
void discard(GameProperties& properties)
{
    properties.mProfiles.clear();
}

class ProfileFilesTest : public TempUserFolder {};

} // namespace

// The list is a count, then for each profile its id, its name length and one 32-bit slot per
// UTF-16 unit, then the current and next ids. The checksum adds the payload bytes: 2 + 1 + 0x20 +
// 3 + 2 + 0x41 + 0x2D + 0x4E + 3 + 4 = 235, which is 0xEB.
TEST_F(ProfileFilesTest, ProfileListGoldenBytes)
{
    GameProperties properties;
    properties.mProfiles = {{u" ", 0}, {u"A\u4e2d", 3}};
    properties.mCurrentProfileId = 3;
    properties.mNextProfileId = 4;
    properties.writeProfileList();
    const Bytes expected = {
        0xEB, 0, 0, 0,  19, 0, 0, 0,        // checksum, version
        2, 0, 0, 0,                         // two profiles
        0, 0, 0, 0,     1, 0, 0, 0,         // id 0, one unit
        0x20, 0, 0, 0,                      // " "
        3, 0, 0, 0,     2, 0, 0, 0,         // id 3, two units
        0x41, 0, 0, 0,  0x2D, 0x4E, 0, 0,   // "A", U+4E2D
        3, 0, 0, 0,                         // current id
        4, 0, 0, 0,                         // next id
    };
    EXPECT_EQ(rawFile("profiles.dat"), expected);
    discard(properties);

    GameProperties back;
    ASSERT_EQ(back.readProfileList(false), 0);
    // Asserted rather than expected, because the next lines index both entries.
    ASSERT_EQ(back.mProfiles.size(), 2u);
    EXPECT_EQ(back.mProfiles[0].mName, u" ");
    EXPECT_EQ(back.mProfiles[1].mName, u"A\u4e2d");
    EXPECT_EQ(back.mProfiles[1].mId, 3);
    EXPECT_EQ(back.mCurrentProfileId, 3);
    EXPECT_EQ(back.mNextProfileId, 4);
    discard(back);
}

// The words describe one profile with id 5 and two name units, then current id 5 and next id 6. A
// unit is the low 16 bits of its slot, so 0xFFFF0041 reads as A and 0x12340042 as B instead of
// failing the read.
TEST_F(ProfileFilesTest, TheHighHalfOfANameSlotIsIgnored)
{
    const Bytes payload = words({1, 5, 2, 0xFFFF0041, 0x12340042, 5, 6});
    GameProperties properties;
    ASSERT_EQ(properties.readProfileListFrom(payload.data(), payload.size(), false), 0);
    EXPECT_EQ(properties.mProfiles[0].mName, u"AB");
    discard(properties);
}

// The payload holds 20 bytes of settings, 50 campaign records of 8 bytes from offset 20, 49 puzzle
// records from 420, three 36-byte statistics blocks from 812, three single words from 920, the
// achievement count at 932 and the pairs from 936. The offsets are spelled out so that a moved
// field fails here even when writer and reader agree on the move.
TEST_F(ProfileFilesTest, ProfileGoldenBytes)
{
    GameProperties properties;
    properties.mProfiles = {{u"P", 7}};
    properties.mCurrentProfileId = 7;
    properties.mFullscreen = 1;
    properties.mHideSystemCursor = 0;
    properties.mMusicVolume = 0.25f;
    properties.mSoundVolume = 1.0f;
    properties.mProfileNameSet = 0;
    ProfileRecord& record = properties.mCurrentRecord;
    // Episode 2 level 1 comes after the eight levels of episode 1, so it is campaign record 8, at
    // offset 20 + 8 * 8 = 84.
    record.getLevelRecord({GAME_TYPE_CAMPAIGN, 0, 2, 1, 1, -1})->mStars = 3;
    record.getLevelRecord({GAME_TYPE_CAMPAIGN, 0, 2, 1, 1, -1})->mOpened = 1;
    // Episode 7 level 7 is the last puzzle record, 6 * 7 + 6 = 48, and ends at 812, where the
    // statistics begin.
    record.getLevelRecord({GAME_TYPE_PUZZLE, 1, 7, 7, 1, -1})->mStars = 2;
    record.getLevelRecord({GAME_TYPE_PUZZLE, 1, 7, 7, 1, -1})->mOpened = 1;
    record.getGameTypeStats(GAME_TYPE_PUZZLE).mScore = 1234;
    record.getGameTypeStats(GAME_TYPE_PUZZLE).mTotalTime = 2.5f;
    record.getGameTypeStats(GAME_TYPE_UNLIMITED).mSlowestLevel = 10.0f;
    record.getGameTypeStats(GAME_TYPE_UNLIMITED).mClicks = -5;
    record.mRelaxMode = 1;
    record.mShowHints = 0;
    record.mComboHintMarker = 255;
    // Each entry gives a name, an id and a value; only the id and the value reach the file.
    defineAchievements(record.mAchievements, {{"A", 7, 42}, {"B", 0xFFFFFFFF, 3}});
    properties.writeProfile();

    // The size is the 936 fixed bytes plus two pairs of 8. Starting from zero means that words not
    // set below also check that untouched fields are stored as 0.
    Bytes expected(936 + 16, 0);
    putWordAt(expected, 0, 0);                     // hide system cursor
    putWordAt(expected, 4, 1);                     // fullscreen
    putWordAt(expected, 8, floatBits(0.25f));      // music
    putWordAt(expected, 12, floatBits(1.0f));      // sound
    putWordAt(expected, 16, 0);                    // name set
    putWordAt(expected, 20 + 8 * 8, 3);            // campaign record 8: stars
    putWordAt(expected, 20 + 8 * 8 + 4, 1);        //                    opened
    putWordAt(expected, 420 + 48 * 8, 2);          // puzzle record 48
    putWordAt(expected, 420 + 48 * 8 + 4, 1);
    // A game type that was never played still stores 1e-10f here, so these words differ from the
    // zero fill.
    for (std::size_t block : {812u, 848u, 884u})
        putWordAt(expected, block + 28, floatBits(1e-10f)); // fastest level
    putWordAt(expected, 848, 1234);                // puzzle score
    putWordAt(expected, 852, floatBits(2.5f));     // puzzle total time
    putWordAt(expected, 884 + 24, 0xFFFFFFFB);     // unlimited clicks
    putWordAt(expected, 884 + 32, floatBits(10.0f)); // unlimited slowest level
    putWordAt(expected, 920, 1);                   // relax
    putWordAt(expected, 924, 0);                   // hints
    putWordAt(expected, 928, 255);                 // combo-hint marker
    putWordAt(expected, 932, 2);                   // achievement pairs
    putWordAt(expected, 936, 7);
    putWordAt(expected, 940, 42);
    putWordAt(expected, 944, 0xFFFFFFFF);
    putWordAt(expected, 948, 3);
    EXPECT_EQ(rawFile("profile7.dat"), fileWithHeader(expected));

    GameProperties back;
    // The same ids are defined without values, so 42 and 3 have to come from the file.
    defineAchievements(back.mCurrentRecord.mAchievements, {{"A", 7}, {"B", 0xFFFFFFFF}});
    // The current id selects the file, profile7.dat; no list has to be read first.
    back.mCurrentProfileId = 7;
    ASSERT_EQ(back.readProfile(true), 0);
    EXPECT_EQ(back.profilePayload(), expected);
    discard(properties);
}

// Fills the record with varying values, so that a field read from the wrong offset changes the
// payload written afterwards. The puzzle pattern runs one step ahead of the campaign pattern:
// record 0 is {0, 0} in the campaign and {1, 1} in the puzzles.
TEST_F(ProfileFilesTest, ARecordWithEveryFieldSetRoundTrips)
{
    GameProperties properties;
    properties.mFullscreen = 0;
    properties.mMusicVolume = 0.125f;
    ProfileRecord& record = properties.mCurrentRecord;
    for (int i = 0; i < ProfileRecord::CAMPAIGN_LEVELS; ++i)
        record.mCampaignRecords[std::size_t(i)] = {i % 4, i % 2};
    for (int i = 0; i < ProfileRecord::PUZZLE_LEVELS; ++i)
        record.mPuzzleRecords[std::size_t(i)] = {(i + 1) % 4, (i + 1) % 2};
    for (int t = 0; t < 3; ++t) {
        GameTypeStats& s = record.mStats[std::size_t(t)];
        // Block t adds t to each field, so swapped blocks show up as well as swapped fields. For t
        // = 2 the fastest level is 8.25 + 2 = 10.25, the value checked at the end.
        s = {100 + t, 1.5f + float(t), 3 + t, 4 + t, 5 + t, 6 + t, 7 + t, 8.25f + float(t), 9.5f + float(t)};
    }
    defineAchievements(record.mAchievements, {{"A", 1, 2}, {"B", 3, 4}, {"C", 5, 6}});
    const Bytes payload = properties.profilePayload();
    ASSERT_EQ(payload.size(), 936u + 24u);

    GameProperties back;
    defineAchievements(back.mCurrentRecord.mAchievements, {{"A", 1}, {"B", 3}, {"C", 5}});
    ASSERT_EQ(back.readProfileFrom(payload.data(), payload.size(), true), 0);
    EXPECT_EQ(back.profilePayload(), payload);
    EXPECT_EQ(back.mFullscreen, 0);
    EXPECT_EQ(back.mCurrentRecord.mStats[2].mFastestLevel, 10.25f);
}

// Bad values do not fail the read; they are brought into range. Flags such as 7 or -1 become 1,
// volumes end between 0 and 1, and stars between 0 and 3.
TEST_F(ProfileFilesTest, ValuesReadAreClampedToTheirRanges)
{
    GameProperties source;
    Bytes payload = source.profilePayload();
    putWordAt(payload, 0, 7);                                                   // hide cursor
    putWordAt(payload, 4, 0xFFFFFFFF);                                          // fullscreen
    // NaN compares false with both bounds, so comparing alone cannot clamp it. It has to come back
    // as 0.5, while 3.0 is cut to 1.0.
    putWordAt(payload, 8, floatBits(std::numeric_limits<float>::quiet_NaN())); // music
    putWordAt(payload, 12, floatBits(3.0f));                                    // sound
    putWordAt(payload, 16, 2);                                                  // name set
    putWordAt(payload, 20, 9);                                                  // stars
    putWordAt(payload, 24, 5);                                                  // opened
    // Offset 28 is the stars word of campaign record 1, 20 + 8. Taken as signed it is -2 and goes
    // to 0; taken as unsigned it would go to 3.
    putWordAt(payload, 28, 0xFFFFFFFE);                                         // stars -2
    putWordAt(payload, 920, 3);
    putWordAt(payload, 924, 3);
    // A stored 1 has to come back as 255, unlike the two flags before it, which become 1.
    putWordAt(payload, 928, 1);
    GameProperties properties;
    ASSERT_EQ(properties.readProfileFrom(payload.data(), payload.size(), true), 0);
    EXPECT_EQ(properties.mHideSystemCursor, 1);
    EXPECT_EQ(properties.mFullscreen, 1);
    EXPECT_EQ(properties.mMusicVolume, 0.5f);
    EXPECT_EQ(properties.mSoundVolume, 1.0f);
    EXPECT_EQ(properties.mProfileNameSet, 1);
    EXPECT_EQ(properties.mCurrentRecord.mCampaignRecords[0].mStars, 3);
    EXPECT_EQ(properties.mCurrentRecord.mCampaignRecords[0].mOpened, 1);
    EXPECT_EQ(properties.mCurrentRecord.mCampaignRecords[1].mStars, 0);
    EXPECT_EQ(properties.mCurrentRecord.mRelaxMode, 1);
    EXPECT_EQ(properties.mCurrentRecord.mShowHints, 1);
    EXPECT_EQ(properties.mCurrentRecord.mComboHintMarker, 255);

    // Checks the lower bound of a volume. Passing false is enough, because the settings are read
    // without the record.
    putWordAt(payload, 12, floatBits(-0.5f));
    ASSERT_EQ(properties.readProfileFrom(payload.data(), payload.size(), false), 0);
    EXPECT_EQ(properties.mSoundVolume, 0.0f);
}

// The number of pairs taken is the smaller of the stored count and the whole pairs present after
// byte 936. The full payload is 936 + 24 = 960 bytes; without its last 4 bytes, 20 remain for
// pairs, which makes two. A count of 0xFFFFFFFF must not lead past the end.
TEST_F(ProfileFilesTest, AchievementPairsAreBoundedByTheBytesPresent)
{
    GameProperties source;
    defineAchievements(source.mCurrentRecord.mAchievements, {{"A", 1, 10}, {"B", 2, 20}, {"C", 3, 30}});
    const Bytes full = source.profilePayload();
    const struct {
        const char* what;
        std::size_t size;
        std::uint32_t storedCount;
        std::size_t expectedPairs;
    } cases[] = {
        {"count matches", full.size(), 3, 3},
        {"count claims more than present", full.size(), 0xFFFFFFFF, 3},
        {"count below the pairs present", full.size(), 1, 1},
        {"last pair cut in half", full.size() - 4, 3, 2},
        {"no pairs at all", 936, 3, 0},
        {"count word missing", 932, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes payload(full.begin(), full.begin() + std::ptrdiff_t(c.size));
        if (payload.size() >= 936)
            putWordAt(payload, 932, c.storedCount);
        GameProperties properties;
        // The value 99 occurs in no pair, so it tells an achievement that was reset to 0 from one
        // that was left alone.
        defineAchievements(properties.mCurrentRecord.mAchievements, {{"A", 1, 99}, {"B", 2, 99}, {"C", 3, 99}});
        // Missing pairs are not a failure, but the count word belongs to the fixed 936 bytes, so a
        // payload without it is.
        ASSERT_EQ(properties.readProfileFrom(payload.data(), payload.size(), true), c.size >= 936 ? 0 : 1);
        if (c.size < 936)
            continue;
        // A pair that is not there leaves its achievement at the reset value.
        const char* const names[] = {"A", "B", "C"};
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(properties.mCurrentRecord.mAchievements.find(names[i])->mValue,
                      i < c.expectedPairs ? 10 * (i + 1) : 0u) << names[i];
    }
}

// A profile file too short for its settings changes nothing in memory; one whose record is cut
// short gives its settings and leaves the record alone.
TEST_F(ProfileFilesTest, ShortProfileFilesKeepWhatTheyHold)
{
    GameProperties source;
    source.mFullscreen = 0;
    source.mCurrentRecord.mRelaxMode = 1;
    const Bytes full = source.profilePayload();
    // Settings alone need 20 bytes, settings and record together 936.
    const struct {
        std::size_t size;
        bool loadAll;
        int result;
    } cases[] = {
        {0, false, 1}, {1, false, 1}, {19, false, 1}, {20, false, 0},
        {0, true, 1},  {20, true, 1}, {935, true, 1}, {936, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, load all " << c.loadAll);
        GameProperties properties;
        EXPECT_EQ(properties.readProfileFrom(full.data(), c.size, c.loadAll), c.result);
        // Depends on the size alone: fullscreen starts at 1 and takes the stored 0 once 20 bytes
        // are present, even where the call returns 1, as with 935 bytes and loadAll set.
        EXPECT_EQ(properties.mFullscreen, c.size >= 20 ? 0 : 1);
        EXPECT_EQ(properties.mCurrentRecord.mRelaxMode, c.result == 0 && c.loadAll ? 1 : 0);
    }
}

// A failed read returns 1, drops the list held before, and sets the music volume back from 0.1 to
// 0.5.
TEST_F(ProfileFilesTest, DamagedProfileListsAreInvalidAndLeaveTheListEmpty)
{
    // A name length of 0x40000001 times 4 is 4 in 32 bits, so it would pass for a one-unit name
    // and the rest would parse as a good list. With a count of 2, the trailing ids are taken for a
    // second entry, id 0 with one unit, and that unit is missing.
    const struct {
        const char* what;
        Bytes payload;
    } cases[] = {
        {"empty", {}},
        {"count only", words({1})},
        {"no profiles", words({0, 0, 1})},
        {"count far beyond the bytes", words({0x40000000, 0, 1, 0x41, 0, 1})},
        {"count one too many", words({2, 0, 1, 0x41, 0, 1})},
        {"name length beyond the bytes", words({1, 0, 0x7FFFFFFF, 0x41, 0, 1})},
        {"name length wraps when multiplied", words({1, 0, 0x40000001, 0x41, 0, 1})},
        {"ids missing after the entries", words({1, 0, 1, 0x41})},
        {"next id missing", words({1, 0, 1, 0x41, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameProperties properties;
        properties.mProfiles = {{u"old", 0}};
        properties.mMusicVolume = 0.1f;
        EXPECT_EQ(properties.readProfileListFrom(c.payload.data(), c.payload.size(), false), 1);
        EXPECT_TRUE(properties.mProfiles.empty());
        EXPECT_EQ(properties.mMusicVolume, 0.5f);
    }
}

// The current id is the stored one if listed, else the one in memory if listed, else that of the
// first entry, not the lowest: ids 6 and 4 give 6. A next id above the listed ids is kept;
// otherwise it becomes the highest plus one, so 9 gives 10. After 0x7FFFFFFF there is no higher
// id, so the lowest free one is used: 2 when 0 and 1 are taken.
TEST_F(ProfileFilesTest, ListedIdsAreRepairedWhenTheFileDisagrees)
{
    const struct {
        const char* what;
        Bytes payload;
        std::int32_t currentBefore;
        std::int32_t current;
        std::int32_t next;
    } cases[] = {
        {"consistent", words({2, 0, 1, 0x41, 4, 1, 0x42, 4, 5}), 0, 4, 5},
        {"trailing bytes ignored", words({1, 2, 1, 0x41, 2, 3, 0xDEAD}), 0, 2, 3},
        {"next id equal to a listed id", words({2, 0, 1, 0x41, 4, 1, 0x42, 0, 4}), 0, 0, 5},
        {"next id below every listed id", words({2, 3, 1, 0x41, 9, 1, 0x42, 3, 0xFFFFFFFF}), 0, 3, 10},
        {"current id not listed, the one in memory is", words({2, 0, 1, 0x41, 4, 1, 0x42, 8, 5}), 4, 4, 5},
        {"current id not listed, nor the one in memory", words({2, 6, 1, 0x41, 4, 1, 0x42, 8, 9}), 0, 6, 9},
        {"largest id listed: the lowest free id", words({1, 0x7FFFFFFF, 1, 0x41, 0x7FFFFFFF, 0}), 0, 0x7FFFFFFF, 0},
        {"largest id and low ones listed", words({3, 0, 1, 0x41, 0x7FFFFFFF, 1, 0x42, 1, 1, 0x43, 0, 0x7FFFFFFF}),
         0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameProperties properties;
        // Set before the read, because the fallback looks at the id held in memory.
        properties.mCurrentProfileId = c.currentBefore;
        ASSERT_EQ(properties.readProfileListFrom(c.payload.data(), c.payload.size(), false), 0);
        EXPECT_EQ(properties.mCurrentProfileId, c.current);
        EXPECT_EQ(properties.mNextProfileId, c.next);
        // currentProfile ends the process when no listed profile has the current id, so the
        // repaired id must be a listed one.
        EXPECT_EQ(properties.currentProfile().mId, c.current);
        discard(properties);
    }
}
