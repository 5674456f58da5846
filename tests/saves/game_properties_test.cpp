/*
 * Tests how GameProperties keeps the profile list in profiles.dat and each profile's settings and
 * progress in its own numbered file. A typical test starts the properties, changes fields in
 * memory, then saves by an explicit write or by destroying the object, and reads the files back
 * with a second object. The destructor saves only while mProfiles has entries. Objects that must
 * not touch the files therefore keep that list empty or clear it before they go.
 */
#include "player/game_properties.h"
#include "player/save_file.h"

#include <filesystem>
#include <memory>

#include "achievement_table.h"
#include "temp_user_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Works in the temporary user folder of its base class, with helpers that start the game, place
// files and read back what was stored.
class GamePropertiesTest : public TempUserFolder {
protected:
    // A fresh start of the game: construct and read as the entry code and the application do.
    std::unique_ptr<GameProperties> start(bool loadAll = true)
    {
        // The first init() takes the list and the settings, the second the whole profile. With
        // loadAll false the record stays at its defaults.
        auto properties = std::make_unique<GameProperties>();
        properties->init(false);
        if (loadAll)
            properties->init(true);
        return properties;
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

    // One byte is enough, as the tests that use it look only at whether the file exists.
    void touch(const std::string& name) const { writeRaw(name, {1}); }

    // What the file holds, read by an object that saves nothing when it goes.
    GameTypeStats storedCampaignStats(std::int32_t id)
    {
        GameProperties reader;
        // The id chooses the file that readProfile() opens, so it is set first. The list stays
        // empty, which keeps the destructor from saving.
        reader.mCurrentProfileId = id;
        EXPECT_EQ(reader.readProfile(true), 0) << "profile " << id;
        return reader.mCurrentRecord.mStats[0];
    }
};

} // namespace

TEST_F(GamePropertiesTest, ConstructionDefaults)
{
    GameProperties properties;
    EXPECT_EQ(properties.mFullscreen, 1);
    EXPECT_EQ(properties.mHideSystemCursor, 1);
    EXPECT_EQ(properties.mMusicVolume, 0.5f);
    EXPECT_EQ(properties.mSoundVolume, 0.7f);
    EXPECT_EQ(properties.mProfileNameSet, 1);
    EXPECT_EQ(properties.mCurrentRecord.mShowHints, 1);
    EXPECT_EQ(properties.mCurrentRecord.mRelaxMode, 0);
    for (const GameTypeStats& s : properties.mCurrentRecord.mStats) {
        EXPECT_EQ(s.mFastestLevel, 1e-10f);
        EXPECT_EQ(s.mScore, 0);
    }
    // Nothing is listed before init(), so an object that goes away at this point writes no files.
    EXPECT_TRUE(properties.mProfiles.empty());
    EXPECT_EQ(properties.mNextProfileId, 0);
    EXPECT_EQ(properties.mCurrentRecord.mAchievements.loadedCount(), 0u);
}

TEST_F(GamePropertiesTest, FirstRunCreatesTheFolderAndTheDefaultProfile)
{
    // The folder must be missing at first, or the test would not show that init() creates it.
    ASSERT_FALSE(std::filesystem::exists(gameFolder()));
    auto properties = std::make_unique<GameProperties>();
    properties->init(false);
    EXPECT_TRUE(exists("profiles.dat"));
    EXPECT_TRUE(exists("profile0.dat"));
    ASSERT_EQ(properties->mProfiles.size(), 1u);
    EXPECT_EQ(properties->mProfiles[0].mName, u" ");
    EXPECT_EQ(properties->mProfiles[0].mId, 0);
    EXPECT_EQ(properties->mProfileNameSet, 0);
    EXPECT_EQ(properties->mNextProfileId, 1);
    // currentProfile() returns a reference to the list's own entry, so a change made through it
    // changes the list.
    EXPECT_EQ(&properties->currentProfile(), &properties->mProfiles[0]);

    // The settings and the progress survive the exit.
    properties->init(true);
    // Changed after the full load, which would otherwise overwrite both values.
    properties->mSoundVolume = 0.25f;
    properties->mCurrentRecord.mStats[1].mClicks = 17;
    // The destructor does the saving here; no write is called.
    properties.reset();
    ASSERT_EQ(countTemporaryFiles(), 0);

    auto settingsOnly = start(false);
    EXPECT_EQ(settingsOnly->mSoundVolume, 0.25f);
    EXPECT_EQ(settingsOnly->mCurrentRecord.mStats[1].mClicks, 0);
    EXPECT_EQ(settingsOnly->mProfileNameSet, 0);
    // This object still holds an empty record. Clearing the list keeps its destructor from writing
    // that over the 17 clicks.
    settingsOnly->mProfiles.clear();
    auto again = start();
    EXPECT_EQ(again->mCurrentRecord.mStats[1].mClicks, 17);
    EXPECT_EQ(again->mProfiles.size(), 1u);
    EXPECT_EQ(again->mNextProfileId, 1);
}

TEST_F(GamePropertiesTest, ReadingTheSettingsOnlyLeavesTheRecordAlone)
{
    auto properties = start();
    properties->mMusicVolume = 0.9f;
    properties->mCurrentRecord.mRelaxMode = 1;
    // The file now holds 0.9 and relax mode 1, while the lines below put other values in memory.
    // Each field then shows whether it came from the file or was left alone.
    properties->writeProfile();
    properties->mMusicVolume = 0.1f;
    properties->mCurrentRecord.mRelaxMode = 0;
    properties->mCurrentRecord.mCampaignRecords[3].mStars = 2;
    // With false, the volume comes back from the file, but relax mode and the stars keep what
    // memory held.
    ASSERT_EQ(properties->readProfile(false), 0);
    EXPECT_EQ(properties->mMusicVolume, 0.9f);
    EXPECT_EQ(properties->mCurrentRecord.mRelaxMode, 0);
    EXPECT_EQ(properties->mCurrentRecord.mCampaignRecords[3].mStars, 2);
}

TEST_F(GamePropertiesTest, ProfileIdsAreNeverReused)
{
    auto properties = start();
    // The default profile has id 0, so A gets 1 and B gets 2. After A is deleted, C gets 3 and not
    // the freed 1, so a new profile cannot pick up files left under an old id.
    properties->createProfile(u"A", 1);
    properties->createProfile(u"B", 1);
    EXPECT_EQ(properties->mProfiles[1].mId, 1);
    EXPECT_EQ(properties->mProfiles[2].mId, 2);
    EXPECT_EQ(properties->mCurrentProfileId, 2);
    EXPECT_EQ(properties->mProfileNameSet, 1);
    properties->deleteProfile(u"A");
    properties->createProfile(u"C", 1);
    EXPECT_EQ(properties->currentProfile().mName, u"C");
    EXPECT_EQ(properties->mCurrentProfileId, 3);
    properties.reset();

    auto again = start();
    EXPECT_EQ(again->mCurrentProfileId, 3);
    // The counter comes back after the restart too, so ids are not handed out again in a later
    // session.
    EXPECT_EQ(again->mNextProfileId, 4);
    ASSERT_EQ(again->mProfiles.size(), 3u);
    EXPECT_EQ(again->mProfiles[1].mName, u"B");
}

// A list whose largest id is the largest there is: nothing above it is free, and new profiles
// must not take it over.
TEST_F(GamePropertiesTest, NewProfilesNeverTakeAListedIdAtTheTopOfTheRange)
{
    constexpr std::int32_t TOP = 0x7FFFFFFF;
    {
        GameProperties writer;
        // Written by hand to reach a state that would take billions of new profiles. One more than
        // TOP does not fit in 32 bits.
        writer.mProfiles = {{u"low", 0}, {u"top", TOP}};
        writer.mCurrentProfileId = TOP;
        writer.mNextProfileId = TOP;
        writer.mCurrentRecord.mStats[0].mScore = 99;
        writer.writeProfileList();
        writer.writeProfile();
        // Keeps the writer's destructor from saving again over the files just prepared.
        writer.mProfiles.clear();
    }
    auto properties = start();
    EXPECT_EQ(properties->mCurrentProfileId, TOP);
    properties->createProfile(u"A", 1);
    properties->createProfile(u"B", 1);
    ASSERT_EQ(properties->mProfiles.size(), 4u);
    // The search falls back to the lowest ids that are not listed: 0 is taken, so A gets 1 and B
    // gets 2, and the counter goes on from 3.
    EXPECT_EQ(properties->mProfiles[2].mId, 1);
    EXPECT_EQ(properties->mProfiles[3].mId, 2);
    EXPECT_EQ(properties->mNextProfileId, 3);
    properties.reset();
    // Had a new profile taken over the id TOP, its empty record would have replaced the 99.
    EXPECT_EQ(storedCampaignStats(TOP).mScore, 99);
}

TEST_F(GamePropertiesTest, CreatingAProfileSavesTheOneBeingLeftFirst)
{
    auto properties = start();
    properties->mCurrentRecord.mStats[0].mScore = 500;
    properties->mCurrentRecord.mShowHints = 0;
    properties->createProfile(u"New", 1);
    // Progress starts again from zero, but the hint setting is carried over: its default is 1, and
    // it stays at the 0 chosen before.
    EXPECT_EQ(properties->mCurrentRecord.mStats[0].mScore, 0);
    EXPECT_EQ(properties->mCurrentRecord.mShowHints, 0);
    // No write was called after the score was set, so the 500 got into the file through
    // createProfile() itself.
    EXPECT_EQ(storedCampaignStats(0).mScore, 500);
    EXPECT_EQ(storedCampaignStats(1).mScore, 0);
}

TEST_F(GamePropertiesTest, DeletingAnotherProfileKeepsTheCurrentOneAndItsHints)
{
    auto properties = start();
    properties->createProfile(u"A", 1);
    properties->createProfile(u"B", 1);
    properties->mCurrentRecord.mStats[0].mScore = 77;
    // Four files belong to A, whose id is 1, and one to B, whose id is 2. Deleting A must match
    // the id and leave B's save in place.
    for (const char* name : {"savegame_campaign1.sav", "savegame_puzzle1.sav", "savegame_unlimited1.sav",
                             "hints1.sav", "savegame_campaign2.sav"})
        touch(name);
    properties->deleteProfile(u"A");
    EXPECT_EQ(properties->mCurrentProfileId, 2);
    EXPECT_EQ(properties->mCurrentRecord.mStats[0].mScore, 77);
    // The test does not write the 77 itself, so deleteProfile() must have saved the current
    // record.
    EXPECT_EQ(storedCampaignStats(2).mScore, 77);
    for (const char* gone : {"profile1.dat", "savegame_campaign1.sav", "savegame_puzzle1.sav", "savegame_unlimited1.sav"})
        EXPECT_FALSE(exists(gone)) << gone;
    // The hints file of the deleted profile stays, although its three save games go.
    for (const char* kept : {"hints1.sav", "savegame_campaign2.sav", "profile0.dat", "profile2.dat"})
        EXPECT_TRUE(exists(kept)) << kept;
    // An unknown name changes nothing: the default profile and B remain.
    properties->deleteProfile(u"nobody");
    EXPECT_EQ(properties->mProfiles.size(), 2u);
}

TEST_F(GamePropertiesTest, DeletingTheCurrentProfileFallsBackWithoutCopyingItsProgress)
{
    auto properties = start();
    properties->mCurrentRecord.mStats[0].mScore = 10;
    properties->writeProfile();
    properties->createProfile(u"A", 1);
    properties->createProfile(u"B", 1);
    // Values that exist only in B's memory. If they turned up in profile 0 after the deletion, B's
    // progress would have been copied there.
    properties->mCurrentRecord.mStats[0].mScore = 30;
    properties->mSoundVolume = 0.0f;

    // Profile 0 is still there: it becomes current and is loaded.
    properties->deleteProfile(u"B");
    EXPECT_EQ(properties->mCurrentProfileId, 0);
    EXPECT_EQ(properties->mCurrentRecord.mStats[0].mScore, 10);
    // 0.7 is the default volume that profile 0 was saved with, so the settings are loaded along
    // with the score.
    EXPECT_EQ(properties->mSoundVolume, 0.7f);
    EXPECT_EQ(storedCampaignStats(0).mScore, 10);

    // Without profile 0 the first listed one is taken; its file is unreadable here, so it
    // starts from the defaults rather than from the deleted profile's values.
    properties->changeProfile(u"A");
    properties->deleteProfile(u" ");
    // Creating C saves A with 99, and then A's file is removed. A later score of 99 would come
    // from A's old file and 55 from C; the expected 0 can only be the default.
    properties->mCurrentRecord.mStats[0].mScore = 99;
    properties->createProfile(u"C", 1);
    SaveFile::remove("profile1.dat");
    properties->mCurrentRecord.mStats[0].mScore = 55;
    properties->deleteProfile(u"C");
    EXPECT_EQ(properties->currentProfile().mName, u"A");
    EXPECT_EQ(properties->mCurrentRecord.mStats[0].mScore, 0);
    // The defaults are also written out, so profile 1 has a readable file again.
    EXPECT_EQ(storedCampaignStats(1).mScore, 0);

    // Deleting the last profile leaves a fresh default one, under a new id.
    properties->deleteProfile(u"A");
    ASSERT_EQ(properties->mProfiles.size(), 1u);
    EXPECT_EQ(properties->mProfiles[0].mName, u" ");
    // Ids 0 to 3 have been used by now, so the replacement gets 4 and does not go back to 0.
    EXPECT_EQ(properties->mProfiles[0].mId, 4);
    EXPECT_EQ(properties->mProfileNameSet, 0);
    EXPECT_TRUE(exists("profile4.dat"));
}

TEST_F(GamePropertiesTest, ChangingProfileLoadsItsOwnValuesOnly)
{
    auto properties = start();
    properties->createProfile(u"A", 1);
    properties->mCurrentRecord.mCampaignRecords[0] = {3, 1};
    properties->mCurrentRecord.mStats[0].mScore = 5;
    properties->mFullscreen = 0;
    properties->writeProfileList();
    properties->writeProfile();

    properties->changeProfile(u" ");
    EXPECT_EQ(properties->mCurrentProfileId, 0);
    EXPECT_EQ(properties->mCurrentRecord.mCampaignRecords[0].mStars, 0);
    // Settings belong to a profile, not to the game as a whole: A's windowed mode does not follow
    // into the default profile.
    EXPECT_EQ(properties->mFullscreen, 1);
    EXPECT_EQ(properties->mProfileNameSet, 0);
    properties->changeProfile(u"A");
    EXPECT_EQ(properties->mCurrentRecord.mCampaignRecords[0].mStars, 3);
    EXPECT_EQ(properties->mFullscreen, 0);

    // A profile whose file is damaged starts from the defaults; the next save then cannot
    // carry A's progress into it.
    writeRaw("profile0.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    properties->changeProfile(u" ");
    EXPECT_EQ(properties->mCurrentRecord.mCampaignRecords[0].mStars, 0);
    EXPECT_EQ(properties->mFullscreen, 1);
    properties->writeProfile();
    // A's score was 5; finding that here would mean its values had stayed in memory through the
    // failed load.
    EXPECT_EQ(storedCampaignStats(0).mScore, 0);
    properties->changeProfile(u"A");
    EXPECT_EQ(properties->mCurrentRecord.mCampaignRecords[0].mStars, 3);

    // An unknown name leaves the current profile as it is.
    properties->changeProfile(u"missing");
    EXPECT_EQ(properties->currentProfile().mName, u"A");
}

TEST_F(GamePropertiesTest, RenamingTheCurrentProfileIsSaved)
{
    auto properties = start();
    // Renames the entry inside mProfiles through the reference. The id stays the same, so the
    // profile keeps its file.
    properties->currentProfile().mName = u"Player";
    properties->mProfileNameSet = 1;
    properties->writeProfileList();
    properties->writeProfile();
    properties.reset();
    auto again = start();
    EXPECT_EQ(again->currentProfile().mName, u"Player");
    EXPECT_EQ(again->mProfileNameSet, 1);
}

TEST_F(GamePropertiesTest, DamagedFilesFallBackToDefaultsAndTheGameGoesOn)
{
    // Creates a complete set of files first, so that each case damages an existing installation
    // and not a first run.
    start().reset();
    Bytes oversized(SaveFile::MAX_PAYLOAD_SIZE + 100, 0);
    const struct {
        const char* what;
        Bytes profiles;
    } cases[] = {
        {"garbage", {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"empty", {}},
        {"over 64 KiB", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw("profiles.dat", c.profiles);
        // Both files are damaged, so neither the list nor the record can supply values.
        writeRaw("profile0.dat", {0, 0, 0, 0, 19, 0, 0, 0});
        auto properties = start();
        ASSERT_EQ(properties->mProfiles.size(), 1u);
        EXPECT_EQ(properties->currentProfile().mName, u" ");
        EXPECT_EQ(properties->mMusicVolume, 0.5f);
        properties.reset();
        GameProperties reader;
        // A result of 0 means success: the exit save has replaced the damaged list with a readable
        // one. The reader now has entries, so they are cleared before its destructor runs.
        EXPECT_EQ(reader.readProfileList(false), 0);
        reader.mProfiles.clear();
    }
}

// A profile file cut short after its settings: the start-up keeps them, and so does the save
// at exit.
TEST_F(GamePropertiesTest, ACutRecordKeepsTheSettingsThroughTheExitSave)
{
    auto first = start();
    first->mMusicVolume = 0.125f;
    first->mFullscreen = 0;
    first->mCurrentRecord.mStats[0].mScore = 5;
    first.reset();
    Bytes payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read("profile0.dat", payload.data(), payload.size());
    // Makes sure that keeping 100 bytes really shortens the payload.
    ASSERT_GT(size, 100);
    // Written through SaveFile, so the file itself is well formed and just its payload ends early.
    // Damaging the raw bytes would test a different failure.
    ASSERT_EQ(SaveFile::write("profile0.dat", payload.data(), 100), 0);

    auto properties = start();
    EXPECT_EQ(properties->mMusicVolume, 0.125f);
    EXPECT_EQ(properties->mFullscreen, 0);
    EXPECT_EQ(properties->mCurrentRecord.mStats[0].mScore, 0);
    // The exit save writes the file anew; the next start shows that it stored the loaded settings
    // and not the defaults.
    properties.reset();
    auto again = start();
    EXPECT_EQ(again->mMusicVolume, 0.125f);
    EXPECT_EQ(again->mFullscreen, 0);
}

// The application's order: settings, then the definitions, then the whole profile.
TEST_F(GamePropertiesTest, AchievementValuesFollowTheProfileInTheSameObjects)
{
    const auto startWithAchievements = [] {
        auto properties = std::make_unique<GameProperties>();
        properties->init(false);
        // The definitions must exist before the full load, which needs objects to put the stored
        // values into. Their starting values 12 and 40 differ from zero, so a value that was not
        // replaced by the load would be noticed.
        defineAchievements(properties->mCurrentRecord.mAchievements, {{"EXPERT", 12}, {"STAMINA", 40}});
        properties->init(true);
        return properties;
    };
    auto properties = startWithAchievements();
    properties->mCurrentRecord.mAchievements.find("STAMINA")->setValue(1000);
    properties.reset();

    auto again = startWithAchievements();
    // This pointer is used through all the profile changes below. Loading must set values in the
    // existing objects; replacing them would leave it dangling.
    Achievement* stamina = again->mCurrentRecord.mAchievements.find("STAMINA");
    EXPECT_EQ(stamina->mValue, 1000u);
    // Levels count the thresholds reached: 1000 reaches 10, 100 and 1000, so the level is 3, while
    // the 20 set later reaches only the first.
    EXPECT_EQ(stamina->mLevel, 3u);
    EXPECT_EQ(again->mCurrentRecord.mAchievements.find("EXPERT")->mValue, 0u);

    // A new profile starts from nothing, and the first one's values come back on a change.
    again->createProfile(u"B", 1);
    EXPECT_EQ(stamina->mValue, 0u);
    EXPECT_EQ(stamina->mLevel, 0u);
    stamina->setValue(20);
    // Stores B's 20 before the change, so that it can be told apart from the 1000 of the first
    // profile when both are loaded in turn.
    again->writeProfile();
    again->changeProfile(u" ");
    EXPECT_EQ(again->mCurrentRecord.mAchievements.find("STAMINA"), stamina);
    EXPECT_EQ(stamina->mValue, 1000u);
    EXPECT_EQ(stamina->mLevel, 3u);
    again->changeProfile(u"B");
    EXPECT_EQ(stamina->mValue, 20u);
    EXPECT_EQ(stamina->mLevel, 1u);
}

TEST_F(GamePropertiesTest, NothingIsSavedWithoutAProfileList)
{
    start().reset();
    // The unread object below has default values and an empty list. Comparing the raw bytes shows
    // that its destructor did not write them over the stored list.
    const Bytes before = rawFile("profiles.dat");
    { GameProperties unread; }
    EXPECT_EQ(rawFile("profiles.dat"), before);
}
