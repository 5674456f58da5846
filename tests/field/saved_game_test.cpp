// The saved level in progress: its bytes, the restore, when it is written and when it is not,
// and files that cannot be continued.
#include "field_rules_fixture.h"

#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "field/saved_level.h"
#include "field/sprite_drawable.h"
#include "player/save_file.h"
#include "render/sprite.h"
#include "saves/temp_user_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Floats are stored as their 32-bit patterns, so the expected words compare exactly and not within
// a tolerance.
std::uint32_t bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// Fills the fields that a save carries in its header. The colour count of -1 outside the unlimited
// game shows up in the file as 0xFFFFFFFF.
LevelInfo levelOf(std::int32_t gameType, std::int32_t episode, std::int32_t level)
{
    LevelInfo info;
    info.mGameType = gameType;
    info.mMovieMode = gameType == GAME_TYPE_CAMPAIGN ? 0 : 1;
    info.mEpisode = episode;
    info.mLevel = level;
    info.mFreshStart = 1;
    info.mColorCount = gameType == GAME_TYPE_UNLIMITED ? 3 : -1;
    return info;
}

// Rows 1 to 6 of the 8 x 6 grid: a goal cell in each bottom corner, a hole at the top, and a
// chip of every kind among the plain ones.
const char* const LEVEL = R"({
    LevelTime = 100,
    Grid = { Cells = { { PosX = 0, PosY = 6, Solidity = 3 }, { PosX = 7, PosY = 6, Solidity = 2 },
                       { PosX = 4, PosY = 1, Solidity = 0 } } },
    AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B' },
    Chips = {
        { Type = 'Specials_B', PosX = 0, PosY = 1 }, { Type = 'Overlays', PosX = 7, PosY = 1 },
        { Type = 'Blocks', PosX = 0, PosY = 3, Radius = 4 }, { Type = 'More', PosX = 7, PosY = 3 },
        { Type = 'Wide_G', PosX = 3, PosY = 3 },
        { Type = 'Simple_R', PosX = 1, PosY = 6 }, { Type = 'Simple_R', PosX = 2, PosY = 6 },
        { Type = 'Simple_R', PosX = 3, PosY = 6 }, { Type = 'Simple_G', PosX = 4, PosY = 6 },
        { Type = 'Simple_B', PosX = 1, PosY = 5 }, { Type = 'Simple_G', PosX = 2, PosY = 5 },
        { Type = 'Simple_B', PosX = 3, PosY = 5 }, { Type = 'Simple_G', PosX = 2, PosY = 4 },
    },
})";

// The tests work with two fields: one is played and saved through mLevel, the other reads the file
// back through a level object of its own. Nothing is shared between the two levels, so what the
// second field knows of the first has come through the file.
class SavedGameTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        mFolder = std::make_unique<ScopedUserFolder>();
        addScript("chip_prototypes_lua", readTextFile(fixture("save_prototypes.lua")));
        // Level 1-1 is where a failed continue ends up. It has a single chip, so it cannot be
        // mistaken for the saved level 2-3.
        levelScript("level_c_1_1_lua", "{ LevelTime = 60, AvailableChips = { 'Simple_B' }, "
                                       "Chips = { { Type = 'Simple_B', PosX = 5, PosY = 5 } } }");
        levelScript("level_c_2_3_lua", LEVEL);
        mLevel.mProfileId = 3;
        mLevel.mInfo = levelOf(GAME_TYPE_CAMPAIGN, 2, 3);
    }

    void TearDown() override
    {
        // The fields save as they go, into the folder.
        mContinued.reset();
        RulesTest::TearDown();
        // The folder goes last: a field writes its save when it is destroyed, and that has to land
        // in the folder.
        mFolder.reset();
    }

    std::string path(std::int32_t gameType = GAME_TYPE_CAMPAIGN, std::int32_t profile = 3) const
    {
        // The game type and the profile together choose the file, so both are needed to find a
        // save.
        return mFolder->root() + "/Lumorra2/" + SavedLevel::fileName(gameType, profile);
    }
    bool saved(std::int32_t gameType = GAME_TYPE_CAMPAIGN, std::int32_t profile = 3) const
    {
        return std::filesystem::exists(path(gameType, profile));
    }
    Bytes fileBytes(std::int32_t gameType = GAME_TYPE_CAMPAIGN) const
    {
        // A file that does not exist reads as no bytes. The profile is the default one, 3.
        std::ifstream in(path(gameType), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const Bytes& bytes, std::int32_t gameType = GAME_TYPE_CAMPAIGN) const
    {
        // Tests may write a file before any save has made the folder, and opening a stream does
        // not create folders.
        std::filesystem::create_directories(mFolder->root() + "/Lumorra2");
        std::ofstream out(path(gameType), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The level of mLevel loaded onto a field of its own, played until it has appeared and,
    // unless told otherwise, until it rests.
    GameField& playing(bool toRest = true)
    {
        GameField& field = rules();
        // The level needs its field before it can load into it. The last argument of loadLevel is
        // false to start from the script, where continued() passes true.
        mLevel.mField = &field;
        mLevel.loadLevel(mLevel.mInfo, true, false);
        // Saving is refused until the level has appeared, so every caller gets a field that is
        // past that point.
        appear(field);
        if (toRest)
            settle(field);
        return field;
    }

    // A second field, as a new session makes it, continuing the saved level of the game type.
    GameField& continued(std::int32_t gameType = GAME_TYPE_CAMPAIGN, bool relax = false)
    {
        // The old field holds a pointer to the old level and may save as it goes, so it must be
        // destroyed before that level is replaced.
        mContinued.reset();
        mOther = std::make_unique<FakeLevel>();
        mOther->mProfileId = 3;
        mOther->mRelax = relax;
        mContinued = std::make_unique<GameField>(mOther.get());
        mContinued->setEffects(&mEffects);
        mOther->mField = mContinued.get();
        // The level asked for is 1-1, and a usable save overrides it. Tests can tell the two
        // outcomes apart by the episode and level that mInfo holds afterwards.
        mOther->loadLevel(levelOf(gameType, 1, 1), true, true);
        return *mContinued;
    }

    static SavedLevel captured(const GameField& field)
    {
        // Takes the state straight from memory, so two fields can be compared without going
        // through a file.
        SavedLevel level;
        field.captureSavedLevel(level);
        return level;
    }

    std::unique_ptr<ScopedUserFolder> mFolder;
    std::unique_ptr<FakeLevel> mOther;
    std::unique_ptr<GameField> mContinued;
};

TEST_F(SavedGameTest, TheFileHoldsTheLevelCountersCellsAndLiveChipsWordByWord)
{
    // One row plus the spawn row above it, two columns wide: four cells in all.
    GameField& field = laidOut(2, 1);
    field.mLevelInfo = levelOf(GAME_TYPE_CAMPAIGN, 2, 3);
    field.mProfileId = 3;
    field.mLevelTime = 100.0f;
    field.mGoalTotal = 5;
    field.mGoalCleared = 2;
    field.mPlayTime = 12.5f;
    field.mScore = 340;
    field.mShakeJitterTime = 0.25f;
    field.cell(0, 1)->mSolidity = 3;
    place(field, "Simple_R", 0, 1);
    Chip& dead = place(field, "Simple_B", 0, 0);
    Chip& falling = place(field, "Wide_G", 1, 0);
    dead.mDestroyed = true; // dead records are left out
    // The dead chip leaves its cell but its record stays with the manager, so the save has to drop
    // it by its destroyed flag. The file then counts two live chips out of three records.
    field.cell(0, 0)->mChip = nullptr;
    // Halfway down from the spawn row to its target in row 1. The fractions used here are exact in
    // binary, so their patterns are certain.
    falling.mPosition = {1.5f, 0.75f};
    falling.mState = Chip::FALLING;
    falling.mTarget = {1.5f, 1.5f};
    falling.mShakePush = {0.0f, 0.125f};
    falling.mShakeOffset = {0.25f, -0.5f};
    falling.mFallSpeed = 9.25f;
    falling.mRadius = 4;
    falling.mBehaviors.add(field.mChipManager->mBehaviorPrototypes.create(BT_SINGLE_ICE, 0));
    // The cell a chip is falling to is reserved for it; this is the last cell pair in the expected
    // words.
    field.cell(1, 1)->mReserved = true;
    field.saveGame();

    // The cells run row by row from the spawn row. Each chip is fifteen fixed words, the last
    // being the number of its behaviours, followed by one word for each behaviour. The radius is
    // an integer in the chip but a float in the file: 4 is written as bits(4.0f).
    Bytes expected = words({
        0, 0, 2, 3, 1, 0xFFFFFFFF,               // campaign, movie mode, episode, level, fresh, colours
        5, 2, bits(12.5f), 340, bits(0.25f), 2, 1, // goals, time, score, jitter, width, height
        1, 0, 1, 0, 3, 0, 1, 1,                  // rows 0 and 1: solidity, reserved
        2,                                       // live chips
        bits(0.5f), bits(1.5f), 0, 0, 0, 0, 0, 0, 0, bits(7.5f), 0, bits(1.0f), 0, 10, 1, BT_REGULAR,
        bits(1.5f), bits(0.75f), 1, bits(1.5f), bits(1.5f), 0, bits(0.125f), bits(0.25f), bits(-0.5f),
        bits(9.25f), 1, bits(4.0f), 1, 5, 2, BT_REGULAR, BT_SINGLE_ICE,
    });
    // Guards the expectation itself: the 4 is the chip count and the 12 are the three behaviour
    // words, one for the first chip and two for the second.
    ASSERT_EQ(expected.size(), SavedLevel::HEADER_SIZE + 4 * SavedLevel::CELL_SIZE + 4 + 2 * SavedLevel::CHIP_SIZE + 12);
    // The file starts with the checksum and then the version; the checksum covers only what comes
    // after both. The version is written out as 19, so a change of format has to be made here as
    // well.
    const Bytes header = words({SaveFile::checksum(expected.data(), expected.size()), 19});
    expected.insert(expected.begin(), header.begin(), header.end());
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(SavedGameTest, ContinuingRestoresCellsCountersAndEveryChipFallingOnesIncluded)
{
    // Once the level has appeared, chips fall into its empty cells and new ones come in.
    GameField& field = playing(false);
    for (int frame = 0; frame < 3; ++frame)
        field.update(FRAME);
    field.mPlayTime = 31.25f;
    // Nothing is updated between this capture and the save, so the two hold the same moment.
    const SavedLevel before = captured(field);
    bool falling = false;
    for (const SavedChip& chip : before.mChips) {
        if (chip.mState == Chip::FALLING) {
            falling = true;
            // A falling chip needs its target cell reserved, also after the restore, or another
            // chip could be sent to the same place.
            const GameFieldCell* target = field.getCell(chip.mTarget.x, chip.mTarget.y);
            ASSERT_NE(target, nullptr);
            EXPECT_TRUE(target->mReserved);
        }
    }
    ASSERT_TRUE(falling) << "no chip falls at the save";
    std::set<int> kinds;
    for (const SavedChip& chip : before.mChips)
        for (const BehaviorType type : chip.mBehaviors)
            kinds.insert(type);
    // Makes sure that the level covers each kind of behaviour. A new type fails here until a chip
    // with it is added to the level script.
    for (int type = 0; type < BEHAVIOR_TYPE_COUNT; ++type)
        EXPECT_TRUE(kinds.count(type)) << "no behaviour of type " << type << " is saved";
    field.saveGame();

    GameField& again = continued();
    EXPECT_EQ(mOther->mInfo.mEpisode, 2);
    EXPECT_EQ(mOther->mInfo.mLevel, 3);
    EXPECT_EQ(again.mLevelName, "level_c_2_3_lua");
    // The restored level appears as a loaded one does; the chips fly in to where they were.
    ChipAppearence* appearance = again.mChipAppearences->current();
    ASSERT_NE(appearance, nullptr);
    EXPECT_FALSE(appearance->isFinished());
    // The appearance is moved on directly and not through the field, so no chip falls and no play
    // time passes before the comparison.
    for (int pass = 0; pass < 2; ++pass)
        appearance->update(100.0f);
    EXPECT_EQ(captured(again), before);
    EXPECT_EQ(again.mScore, field.mScore);
    EXPECT_FLOAT_EQ(again.mPlayTime, 31.25f);
    // What a chip is made of comes from its prototypes again.
    for (const auto& chip : again.mChipManager->mChips) {
        ASSERT_NE(chip->mSelector, nullptr);
        // The torch flag is not among the saved words. It follows from the behaviours, and either
        // kind of torch sets it.
        EXPECT_EQ(chip->mHasTorch, chip->mBehaviors.has(BT_TORCH) || chip->mBehaviors.has(BT_FAKE_TORCH));
    }
    // Then it plays on: the falling chips land.
    appear(again);
    settle(again);
    for (const auto& chip : again.mChipManager->mChips)
        EXPECT_EQ(chip->mState, Chip::RESTING);
}

TEST_F(SavedGameTest, NothingIsWrittenWhileTheLevelAppearsOrForAnEpisodeBelowOne)
{
    // Three bytes that no save would produce: both a write and a deletion would show.
    const Bytes earlier = {1, 2, 3};
    writeFile(earlier);
    GameField& field = rules();
    mLevel.mField = &field;
    mLevel.loadLevel(mLevel.mInfo, true, false);
    ASSERT_FALSE(field.isAppearanceFinished());
    field.saveGame();
    EXPECT_EQ(fileBytes(), earlier);

    // Episode 0 and level 0 are each refused on their own, with the other number valid.
    for (const LevelInfo& info : {levelOf(GAME_TYPE_CAMPAIGN, 0, 3), levelOf(GAME_TYPE_CAMPAIGN, 2, 0)}) {
        mLevel.mInfo = info;
        // The script has to exist under the name of this odd level, or playing() would have
        // nothing to load.
        levelScript(GameField::levelScriptName(info, false), LEVEL);
        GameField& other = playing();
        other.saveGame();
        // Deleting follows the same rule as saving: a level outside the numbered episodes leaves
        // the file alone.
        other.deleteSaveGame();
        EXPECT_EQ(fileBytes(), earlier) << info.mEpisode << "-" << info.mLevel;
    }
}

TEST_F(SavedGameTest, EachProfileAndGameTypeHasAFileOfItsOwn)
{
    playing().saveGame();
    // Both the profile and the game type change. The two mixed lookups below must then find
    // nothing, which shows that each of them is part of the key.
    mLevel.mProfileId = 4;
    mLevel.mInfo = levelOf(GAME_TYPE_PUZZLE, 5, 6);
    levelScript("level_p_5_6_lua", LEVEL);
    playing().saveGame();

    EXPECT_TRUE(saved(GAME_TYPE_CAMPAIGN, 3));
    EXPECT_TRUE(saved(GAME_TYPE_PUZZLE, 4));
    EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 3, false).mEpisode, 2);
    // An episode of -1 is the answer when there is nothing to continue.
    EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 4, false).mEpisode, -1);
    EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_PUZZLE, 3, false).mEpisode, -1);
    const LevelInfo puzzle = GameField::readSaveHeader(GAME_TYPE_PUZZLE, 4, false);
    EXPECT_EQ(puzzle.mGameType, GAME_TYPE_PUZZLE);
    EXPECT_EQ(puzzle.mMovieMode, 1);
    EXPECT_EQ(puzzle.mEpisode, 5);
    EXPECT_EQ(puzzle.mLevel, 6);
    EXPECT_EQ(puzzle.mFreshStart, 1);
    EXPECT_EQ(puzzle.mColorCount, -1);
}

TEST_F(SavedGameTest, AFinishedLevelOrALostGameIsNeverSavedAndItsFileGoes)
{
    // Here end brings the played field into its final state, and kept tells whether the file
    // should outlive the next save.
    struct Case {
        const char* what;
        LevelInfo level;
        bool relax;
        std::function<void(GameField&)> end;
        bool kept;
    };
    // With a level time of 100, a play time of 104.5 is lost and 103.5 is not yet, so the grace
    // ends between the two. In relax mode even 104.5 keeps the save.
    const Case cases[] = {
        {"complete", levelOf(GAME_TYPE_CAMPAIGN, 2, 3), false,
         [](GameField& f) { f.mGoalCleared = f.mGoalTotal; }, false},
        {"unlimited out of time", levelOf(GAME_TYPE_UNLIMITED, 2, 3), false,
         [](GameField& f) { f.mPlayTime = f.mLevelTime + 4.5f; }, false},
        {"campaign out of time", levelOf(GAME_TYPE_CAMPAIGN, 2, 3), false,
         [](GameField& f) { f.mPlayTime = f.mLevelTime + 4.5f; }, false},
        {"relax mode has no time limit", levelOf(GAME_TYPE_CAMPAIGN, 2, 3), true,
         [](GameField& f) { f.mPlayTime = f.mLevelTime + 4.5f; }, true},
        {"in the grace after the time", levelOf(GAME_TYPE_CAMPAIGN, 2, 3), false,
         [](GameField& f) { f.mPlayTime = f.mLevelTime + 3.5f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mLevel.mInfo = c.level;
        mLevel.mRelax = c.relax;
        levelScript(GameField::levelScriptName(c.level, false), LEVEL);
        GameField& field = playing();
        // A file must exist before the level ends; otherwise its absence later would not show that
        // it was deleted.
        field.saveGame();
        ASSERT_TRUE(saved(c.level.mGameType));
        c.end(field);
        field.saveGame();
        EXPECT_EQ(saved(c.level.mGameType), c.kept);
        mRules.reset(); // the destructor's save follows the same rule
        EXPECT_EQ(saved(c.level.mGameType), c.kept);
        // The cases that keep their file would leave it for the next one, whose first save has to
        // be seen on its own.
        std::filesystem::remove(path(c.level.mGameType));
    }
}

TEST_F(SavedGameTest, AChipWithMoreThanEightBehavioursSkipsTheSaveAndTheOldFileGoes)
{
    GameField& field = playing();
    field.saveGame();
    ASSERT_TRUE(saved());
    Chip& chip = *field.cell(2, 6)->mChip;
    // Runs until the chip has one behaviour more than the limit, nine in all, whatever number it
    // started with.
    while (chip.mBehaviors.size() <= SavedLevel::MAX_BEHAVIORS)
        chip.mBehaviors.add(field.mChipManager->mBehaviorPrototypes.create(BT_SINGLE_ICE, 0));
    // The refused save also removes the earlier file, so an older state of the level cannot be
    // continued in its place.
    field.saveGame();
    EXPECT_FALSE(saved());
    mRules.reset();
    EXPECT_FALSE(saved());
}

TEST_F(SavedGameTest, TheDestructorSavesTheLevelItPlayedWhateverTheLevelStateSaysThen)
{
    GameField& field = playing();
    field.mScore = 77;
    // The level screen is half torn down when the field goes.
    mLevel.mInfo = LevelInfo();
    mLevel.mProfileId = -1;
    mRules.reset();
    const LevelInfo header = GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 3, false);
    EXPECT_EQ(header.mEpisode, 2);
    EXPECT_EQ(header.mLevel, 3);
    mLevel.mInfo = levelOf(GAME_TYPE_CAMPAIGN, 2, 3);
    // The header alone would not prove that the whole state was written, so the score is read back
    // too.
    EXPECT_EQ(continued().mScore, 77);
}

TEST_F(SavedGameTest, ALogicLevelStaysFinishableAfterContinue)
{
    levelScript("level_c_2_3_lua", R"({
        LevelTime = 100, IsLogicLevel = 1, AvailableChips = { 'Simple_R' },
        Grid = { Cells = { { PosX = 0, PosY = 6, Solidity = 2 } } },
        Chips = {
            { Type = 'Simple_R', PosX = 0, PosY = 6 }, { Type = 'Simple_R', PosX = 1, PosY = 6 },
            { Type = 'Simple_R', PosX = 2, PosY = 6 }, { Type = 'Simple_G', PosX = 5, PosY = 6 },
            { Type = 'Simple_G', PosX = 6, PosY = 6 }, { Type = 'Simple_G', PosX = 7, PosY = 6 },
        },
    })");
    GameField& field = playing();
    ASSERT_EQ(field.mGoalTotal, 7); // six chips and one layer
    clickAt(field, 0, 6);
    settle(field);
    // The click clears the three reds and the layer under the first of them, which leaves the
    // three greens.
    ASSERT_EQ(field.mGoalCleared, 4);
    field.saveGame();

    GameField& again = continued();
    appear(again);
    settle(again);
    EXPECT_EQ(again.mGoalCleared, 4);
    // The total must come from the file. Counted again from the restored level it would be 3, less
    // than the 4 already cleared.
    EXPECT_EQ(again.mGoalTotal, 7);
    // The second field listens to its own level's cursor, so the click is set up by hand: five
    // pixels into column 6 of row 6, on the middle green chip.
    mOther->mCursor = {again.mOffsetX + again.mCellSize * 6 + 5, again.mOffsetY + again.mCellSize * 6 + 5};
    again.onClick();
    settle(again);
    EXPECT_TRUE(again.isLevelComplete()) << again.mGoalCleared << " of " << again.mGoalTotal;
}

TEST_F(SavedGameTest, FilesThatCannotBeContinuedReadAsNoSavedLevel)
{
    GameField& field = playing();
    field.saveGame();
    const Bytes good = fileBytes();
    // Everything after the container's header. The damage is done to this part, so that a matching
    // checksum can be put in front of it again.
    const Bytes payload(good.begin() + SaveFile::HEADER_SIZE, good.end());
    SavedLevel level;
    ASSERT_TRUE(SavedLevel::parse(payload.data(), payload.size(), level));
    // The field saves once more when it is destroyed, so it has to go before the file is removed.
    mRules.reset();
    std::filesystem::remove(path());

    // The offset of the chip count in the payload. The grid has 8 columns and 7 rows with the
    // spawn row, so 56 cells of 8 bytes follow a header of 52: the count is at byte 500.
    const size_t chipsAt = SavedLevel::HEADER_SIZE + level.mCells.size() * SavedLevel::CELL_SIZE;
    auto container = [](const Bytes& p) {
        // A fresh checksum lets the damaged payload pass the container, so that the rejection has
        // to come from reading the level itself.
        Bytes file = words({SaveFile::checksum(p.data(), p.size()), SaveFile::VERSION});
        file.insert(file.end(), p.begin(), p.end());
        return file;
    };
    // This one changes raw bytes and can make a payload that is no level at all. The next helper
    // changes the parsed level and writes it again, so its payload is well formed and can only
    // fail against the game's own data.
    auto damaged = [&](const std::function<void(Bytes&)>& change) {
        Bytes p = payload;
        change(p);
        return container(p);
    };
    auto rewritten = [&](const std::function<void(SavedLevel&)>& change) {
        SavedLevel changed = level;
        change(changed);
        Bytes p;
        EXPECT_TRUE(changed.write(p));
        return container(p);
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    // The first three stop at the container; version 18 does so although the checksum, which
    // leaves the version out, still matches. The nine behaviours go 56 bytes into the first chip,
    // its fifteenth word, after the four bytes of the chip count. The width 0x108 has 8, the true
    // width, as its low byte, so reading just that byte would accept it.
    const Case cases[] = {
        {"checksum", [&] { Bytes f = good; f[40] ^= 0x10; return f; }()},
        {"version", [&] { Bytes f = good; putWordAt(f, 4, 18); return f; }()},
        {"header only", Bytes(good.begin(), good.begin() + SaveFile::HEADER_SIZE)},
        {"chip count past the end", damaged([&](Bytes& p) { putWordAt(p, chipsAt, 0x7FFFFFFF); })},
        {"nine behaviours", damaged([&](Bytes& p) { putWordAt(p, chipsAt + 4 + 56, 9); })},
        {"one word short", damaged([](Bytes& p) { p.resize(p.size() - 4); })},
        {"a word too many", damaged([](Bytes& p) { p.insert(p.end(), 4, 0); })},
        {"width word above a byte", damaged([](Bytes& p) { putWordAt(p, 44, 0x108); })},
        {"position not a number", damaged([&](Bytes& p) { putWordAt(p, chipsAt + 4, 0x7FC00000); })},
        {"another grid", rewritten([](SavedLevel& l) {
             l.mWidth = 7;
             // The cells are resized with the width, seven columns by seven rows, so the file
             // agrees with itself and differs only from the script's grid.
             l.mCells.resize(7 * 7);
         })},
        {"no such level script", rewritten([](SavedLevel& l) { l.mLevel.mEpisode = 9; })},
        {"a puzzle level in the campaign's file", rewritten([](SavedLevel& l) { l.mLevel.mGameType = 1; })},
        {"longer than is ever written, its first 65,536 bytes a whole level", [&] {
             // 1,000 chips with 1,258 behaviours between them fill the limit exactly.
             SavedLevel big = level;
             // The sizes add up to 52 + 448 + 4 bytes before the chips, 60,000 for the chips and
             // 5,032 for their behaviours: 65,536.
             big.mChips.assign(1000, level.mChips.front());
             // The first 258 chips get two behaviours and the other 742 get one, which makes
             // 1,258.
             for (size_t i = 0; i < big.mChips.size(); ++i)
                 big.mChips[i].mBehaviors.assign(i < 258 ? 2 : 1, BT_REGULAR);
             Bytes p;
             EXPECT_TRUE(big.write(p));
             EXPECT_EQ(p.size(), SaveFile::MAX_PAYLOAD_SIZE);
             p.insert(p.end(), 4, 0);
             return container(p);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.file);
        // Reading the header judges the whole file: damage far down in the chips also makes it
        // answer -1.
        EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 3, false).mEpisode, -1);
        EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 3, false).mLevel, -1);
        // Continuing starts the first level from its script instead.
        GameField& again = continued();
        EXPECT_EQ(mOther->mInfo.mEpisode, 1);
        EXPECT_EQ(mOther->mInfo.mLevel, 1);
        EXPECT_EQ(again.mLevelName, "level_c_1_1_lua");
        EXPECT_EQ(again.mChipManager->mChips.size(), 1u);
        // Destroyed before the next case writes its file, since a field may save or delete as it
        // goes.
        mContinued.reset();
    }
    std::filesystem::remove(path());
    EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 3, false).mEpisode, -1);
    EXPECT_EQ(continued().mLevelName, "level_c_1_1_lua");
}

TEST_F(SavedGameTest, ALevelScreenStillBeingBuiltIsLeftTheLevelToStartOrToContinue)
{
    // A level state that is not built yet keeps what it is asked to start.
    class BuildingLevel : public FakeLevel {
    public:
        // A level that says it is not loaded gets the request through setPendingLevel, and the
        // overrides keep it for the checks below.
        bool isLoaded() const override { return false; }
        void setPendingLevel(const LevelInfo& level, bool fromSavedGame) override
        {
            mPending = level;
            mPendingContinues = fromSavedGame;
        }
        LevelInfo mPending;
        bool mPendingContinues = false;
    };
    playing().saveGame();
    // Destroyed now, because its last save would bring the file back after the second round has
    // removed it.
    mRules.reset();
    // The round with the file comes first, since the other one removes it.
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "a saved level" : "no saved level");
        if (!withFile)
            std::filesystem::remove(path());
        BuildingLevel building;
        building.mProfileId = 3;
        building.mInfo = levelOf(GAME_TYPE_CAMPAIGN, 1, 1);
        // Declared after the level it points to, so it is destroyed before it.
        GameField field(&building);
        field.setEffects(&mEffects);
        field.loadGame();
        // Nothing is loaded until the level screen is; then the saved level is continued, or
        // the first level started.
        EXPECT_TRUE(field.mLevelName.empty());
        EXPECT_EQ(building.mPending.mEpisode, withFile ? 2 : 1);
        EXPECT_EQ(building.mPending.mLevel, withFile ? 3 : 1);
        EXPECT_EQ(building.mPendingContinues, withFile);
        // Waiting for the level screen must leave the save as it is, or there would be nothing to
        // continue once the screen is ready.
        EXPECT_EQ(saved(), withFile);
    }
}

TEST_F(SavedGameTest, WallsKeepTheirPictureAfterContinue)
{
    mMedia.add("picture_png", "default", solidPng(30, 20, 0xC86432FF, 0xC86432FF));
    levelScript("level_c_2_3_lua", R"({
        LevelTime = 100, AvailableChips = { 'Simple_R', 'Simple_G' },
        Chips = {
            { Type = 'WallTopLeft', PosX = 1, PosY = 1 }, { Type = 'WallCentral', PosX = 2, PosY = 1 },
            { Type = 'WallBottomLeft', PosX = 1, PosY = 2 }, { Type = 'Simple_R', PosX = 2, PosY = 2 },
        },
        WallImages = { { posx = 12, posy = 9, imagename = 'picture_png' } },
    })");
    // Cell to the pieces of wall picture its chip wears.
    auto wallPieces = [](const GameField& field) {
        // The source rectangle tells which part of the picture a piece shows. Keyed by cell, the
        // two maps are equal only if each wall chip has the same pieces in the same order.
        std::map<std::pair<int, int>, std::vector<KX::Rect>> out;
        for (const GameFieldCell& cell : field.mCells) {
            if (!cell.mChip)
                continue;
            for (const Behavior& behavior : cell.mChip->mBehaviors)
                for (const auto& drawable : behavior.mOnIdleDrawables)
                    if (const auto* sprite = dynamic_cast<const SpriteDrawable*>(drawable.get());
                        sprite && drawable->mLayer == 2)
                        out[{cell.mX, cell.mY}].push_back(sprite->mSprite->getSrcRect());
        }
        return out;
    };
    GameField& field = playing();
    const auto before = wallPieces(field);
    // Three walls and one plain chip were placed. The count shows that the walls did get their
    // pieces, so the comparison below is not one of two empty maps.
    ASSERT_EQ(before.size(), 3u);
    field.saveGame();

    GameField& again = continued();
    EXPECT_EQ(wallPieces(again), before);
}

TEST_F(SavedGameTest, RelaxModeContinuesTheRelaxScriptAndReadsAFileWhoseOnlyScriptIsTheRelaxOne)
{
    levelScript("level_c_2_3_relax_lua", LEVEL);
    // Set before the level is loaded, as the mode decides which of the two scripts is used.
    mLevel.mRelax = true;
    playing().saveGame();
    mRules.reset();
    // Only the relax script is left, as in a relax-only level.
    addScript("level_c_2_3_lua", "this does not run");
    // The last argument chooses the script that the save is held against. The same file is good in
    // relax mode and reads as no save outside it, where the script does not run.
    EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 3, true).mLevel, 3);
    EXPECT_EQ(GameField::readSaveHeader(GAME_TYPE_CAMPAIGN, 3, false).mLevel, -1);
    EXPECT_EQ(continued(GAME_TYPE_CAMPAIGN, true).mLevelName, "level_c_2_3_relax_lua");
}

} // namespace
