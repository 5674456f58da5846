// Building a level from its script: names, cells, chips, the maps, the goal and the appearance.
#include "field_rules_fixture.h"

#include <cmath>
#include <set>

#include "animation/animation.h"

namespace {

// Builds levels from small Lua tables and checks the field that results: cells, chips, goal
// counters, spawn and torch maps, and the opening animation. Most tests register a script under a
// name, take a field from rules(), load the script and then read the field's members directly.
// mLevel carries what the script does not say, such as game type, colour count and relax mode, so
// it is set before the load it should affect. The map tests use no script: they lay out a grid,
// change it by hand and call the compute method afterwards.
class FieldLevelTest : public RulesTest {};

TEST_F(FieldLevelTest, ScriptNamesFollowTheGameType)
{
    struct Case {
        int gameType, episode, level;
        bool relax;
        const char* name;
    };
    const Case cases[] = {
        {GAME_TYPE_CAMPAIGN, 1, 2, false, "level_c_1_2_lua"},
        {GAME_TYPE_PUZZLE, 3, 4, false, "level_p_3_4_lua"},
        {GAME_TYPE_UNLIMITED, 1, 5, true, "level_u_1_5_relax_lua"},
        {5, 2, 1, false, "level_c_2_1_lua"}, // any other type plays the campaign's scripts
    };
    for (const Case& c : cases) {
        LevelInfo level;
        level.mGameType = c.gameType;
        level.mEpisode = c.episode;
        level.mLevel = c.level;
        // The name is built from the arguments alone, with no field and no registered script.
        // Relax adds its part before the ending: type U, episode 1, level 5 gives
        // level_u_1_5_relax_lua.
        EXPECT_EQ(GameField::levelScriptName(level, c.relax), c.name);
    }
}

TEST_F(FieldLevelTest, RelaxModeTakesTheRelaxScriptWhenThereIsOne)
{
    // The three scripts share this part and differ in LevelTime, so the loaded time shows which
    // script was really read, independently of the name the field reports.
    const std::string grid = "Grid = {}, AvailableChips = { 'Simple_R' }";
    levelScript("level_c_1_1_lua", "{ LevelTime = 10, " + grid + " }");
    levelScript("level_c_1_1_relax_lua", "{ LevelTime = 20, " + grid + " }");
    levelScript("level_c_1_2_lua", "{ LevelTime = 30, " + grid + " }");
    GameField& field = rules();
    LevelInfo level;
    level.mEpisode = 1;
    struct Case {
        bool relax;
        int level;
        const char* script;
        float time;
    };
    const Case cases[] = {
        {true, 1, "level_c_1_1_relax_lua", 20.0f},
        {true, 2, "level_c_1_2_lua", 30.0f},
        {false, 1, "level_c_1_1_lua", 10.0f},
    };
    for (const Case& c : cases) {
        // One field serves all three loads, so each load has to replace the name and time of the
        // one before. Level 2 has no relax script, and relax mode then falls back to the plain one
        // with its 30 seconds.
        mLevel.mRelax = c.relax;
        level.mLevel = c.level;
        field.loadCurrentLevel(level);
        EXPECT_EQ(field.mLevelName, c.script);
        EXPECT_FLOAT_EQ(field.mLevelTime, c.time);
    }
}

TEST_F(FieldLevelTest, CellsChipsAndCountersComeFromTheScript)
{
    // Numbers may be given as strings, as in LevelTime and the fifth cell. Entries that are not
    // tables, the bare 7 among the cells and the string among the chips, are skipped without
    // ending the load.
    levelScript("level_c_1_1_lua", R"({
        LevelTime = '90',
        Grid = { Cells = {
            { PosX = 3, PosY = 4, Solidity = 3 },
            { PosX = 3, PosY = 0, Solidity = 5 },    -- the spawn row stays as it is
            { PosX = 3, PosY = 4 },                  -- back to 1
            { PosX = 1, PosY = 2, Solidity = 3.9 },  -- truncated
            { PosX = 2, PosY = '2', Solidity = '2' },
            7,
            { PosY = 3, Solidity = 0 },              -- column 0
            { PosX = 2, Solidity = 4 },              -- no row: nothing
            { PosX = 8, PosY = 1, Solidity = 2 },    -- outside the 8 columns
        } },
        AvailableChips = { 'Simple_R', 'Nothing_R' },
        Chips = {
            { Type = 'Simple_G', PosX = 0, PosY = 1 },
            { Type = 'Simple_B', PosX = 7, PosY = 6 },
            { Type = 'Simple_B', PosX = 9, PosY = 1 },
            { Type = 'NoSuchChip', PosX = 5, PosY = 5 },
            'not a chip',
        },
    })");
    GameField& field = rules();
    field.loadLevel("level_c_1_1_lua");

    EXPECT_FLOAT_EQ(field.mLevelTime, 90.0f);
    EXPECT_FALSE(field.mIsLogicLevel);
    ASSERT_EQ(field.mCells.size(), 8u * 7u);
    // Entries apply in order, so cell (3, 4) goes to 3 and then back to 1 and is not listed here.
    // 3.9 becomes 3, the string '2' becomes 2, and a missing PosX means column 0.
    std::map<std::pair<int, int>, int> expected = {{{1, 2}, 3}, {{2, 2}, 2}, {{0, 3}, 0}};
    // This walks the spawn row and the untouched cells too, so an entry that was wrongly applied
    // to row 0 or wrapped in from column 8 would show up as a solidity other than 1.
    for (const GameFieldCell& cell : field.mCells) {
        const auto found = expected.find({cell.mX, cell.mY});
        EXPECT_EQ(cell.mSolidity, found == expected.end() ? 1 : found->second) << int(cell.mX) << "," << int(cell.mY);
    }
    // Each cell adds its layers above the first: 2 for solidity 3 at (1, 2) and 1 for solidity 2
    // at (2, 2). The hole at (0, 3) adds nothing rather than taking one away.
    EXPECT_EQ(field.mGoalTotal, 3);
    EXPECT_EQ(field.mGoalCleared, 0);
    EXPECT_EQ(field.mChipManager->mAvailablePrototypes.size(), 1u) << "a name without a prototype is left out";
    EXPECT_EQ(field.mChipManager->mSimplePrototypes.size(), 1u);

    // Chips inside the grid are in their cells, the bottom row's too; the one outside waits in
    // the pool, and the unknown one is a placeholder.
    ASSERT_EQ(field.mChipManager->mChips.size(), 4u);
    ASSERT_NE(field.cell(0, 1)->mChip, nullptr);
    // The colour suffix becomes a group number: _G is group 1 and _B, checked below, is group 2.
    EXPECT_EQ(field.cell(0, 1)->mChip->mColorGroup, 1);
    ASSERT_NE(field.cell(7, 6)->mChip, nullptr);
    EXPECT_EQ(field.cell(7, 6)->mChip->mColorGroup, 2);
    Chip* placeholder = field.cell(5, 5)->mChip;
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->mBehaviors.empty());

    // Once the field plays, the placeholder goes (its record may serve a new chip).
    for (int frame = 0; frame < 100; ++frame)
        field.update(FRAME);
    // Destroyed chips may stay in the list as records, so an empty behaviour list is accepted on
    // those and on no others.
    for (const auto& chip : field.mChipManager->mChips)
        EXPECT_TRUE(chip->mDestroyed || !chip->mBehaviors.empty());
    // The placeholder must not block its cell for good: after the frames above, a chip stands
    // there again.
    EXPECT_NE(field.cell(5, 5)->mChip, nullptr);
}

TEST_F(FieldLevelTest, ALogicLevelCountsEveryPlacedBehaviour)
{
    levelScript("level_c_1_1_lua", R"({ IsLogicLevel = 1,
        Grid = { Cells = { { PosX = 0, PosY = 6, Solidity = 3 } } },
        Chips = { { Type = 'Simple_R', PosX = 0, PosY = 6 }, { Type = 'ChainSingle_R', PosX = 1, PosY = 6 } } })");
    GameField& field = rules();
    field.loadLevel("level_c_1_1_lua");
    EXPECT_TRUE(field.mIsLogicLevel);
    // In a logic level placed chips count as well as cell layers: solidity 3 gives 2, Simple_R has
    // one behaviour and ChainSingle_R has two, 5 in all.
    EXPECT_EQ(field.mGoalTotal, 2 + 1 + 2) << "two layers, then one behaviour and two";
    // The total alone would not show which behaviours were counted, so the flag is checked on each
    // one.
    for (const auto& chip : field.mChipManager->mChips)
        for (const Behavior& behavior : chip->mBehaviors)
            EXPECT_TRUE(behavior.mLevelGoal);
}

TEST_F(FieldLevelTest, UnlimitedGamesMakeTheFirstColoursAvailable)
{
    struct Case {
        int gameType;
        int colors;
        const char* names;
        std::set<std::string> available;
    };
    // Colours are taken in the order R, G, B, Y, M. With a count of 2, Bomb_G brings in Bomb_R,
    // while Simple_Y stays the single chip it was. A count of 0 or -1 adds nothing, and a campaign
    // ignores the count.
    const Case cases[] = {
        {GAME_TYPE_UNLIMITED, 3, "'Simple_G'", {"Simple_G", "Simple_R", "Simple_B"}},
        {GAME_TYPE_UNLIMITED, 0, "'Simple_G'", {"Simple_G"}},
        {GAME_TYPE_UNLIMITED, 5, "'Simple_G'", {"Simple_G", "Simple_R", "Simple_B", "Simple_Y", "Simple_M"}},
        {GAME_TYPE_UNLIMITED, 2, "'Bomb_G', 'Simple_Y'", {"Bomb_G", "Bomb_R", "Simple_Y"}},
        {GAME_TYPE_UNLIMITED, -1, "'Simple_G'", {"Simple_G"}},
        {GAME_TYPE_CAMPAIGN, 3, "'Simple_G'", {"Simple_G"}},
    };
    GameField& field = rules();
    for (const Case& c : cases) {
        // The script is registered again under the same name in every round, so each load has to
        // see the newest text.
        levelScript("level_u_1_1_lua", std::string("{ Grid = {}, AvailableChips = { ") + c.names + " } }");
        // The campaign case loads the level_u script as well: the game type comes from the level
        // info and not from the script's name.
        mLevel.mInfo.mGameType = c.gameType;
        mLevel.mInfo.mColorCount = c.colors;
        field.loadLevel("level_u_1_1_lua");
        std::set<std::string> available;
        for (const auto& [name, prototype] : field.mChipManager->mAvailablePrototypes)
            available.insert(name);
        EXPECT_EQ(available, c.available) << c.names << " with " << c.colors;
    }
}

TEST_F(FieldLevelTest, SpawnPointsAreTopCellsAndMetalComesBelowBlocks)
{
    // The grid has 5 columns and 4 rows below the spawn row. In the table 1 is playable, 0 a hole
    // and -1 a block.
    GameField& field = laidOut(5, 4);
    const int solidity[4][5] = {
        {1, -1, -1, -1, 0},
        {1, 1, 1, 1, 0},
        {0, 0, 1, 1, 1},
        {1, 1, 1, 1, 1},
    };
    // Playable rows start at 1, because row 0 is the spawn row. The map has slots for row 0 too,
    // hence the index column + row * 5 further down.
    for (int row = 1; row <= 4; ++row)
        for (int column = 0; column < 5; ++column)
            field.cell(column, row)->mSolidity = solidity[row - 1][column];
    field.computeSpawnMap();
    // Cell (2, 2) has blocks above and on both upper diagonals and gets 2. Cell (1, 2) also lies
    // below a block, but (0, 1) is playable and can feed it diagonally, so it gets 0.
    const int expected[4][5] = {
        {1, 0, 0, 0, 0}, // only playable cells of the top row
        {0, 0, 2, 2, 0}, // below blocks with nothing playable above or diagonally above
        {0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0}, // below a hole, nothing playable diagonally above
    };
    for (int row = 1; row <= 4; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(field.mSpawnMap[size_t(column + row * 5)], expected[row - 1][column]) << column << "," << row;
}

TEST_F(FieldLevelTest, TheLaterTorchCoversACellAndNoTorchItsOwnCell)
{
    GameField& field = laidOut(8, 4);
    // A chip that is no torch must not enter mTorches, which is why the size below is 2 and not 3.
    place(field, "Simple_R", 0, 4);
    place(field, "Torch", 0, 2);
    place(field, "Torch", 4, 2);
    // The map holds 1-based indices into mTorches, with 0 for a cell no torch covers. For (5, 3),
    // the second torch's shifted point is at (5, 3) in cell units and the cell's centre at (5.5,
    // 3.5), about 0.7 of a cell away.
    field.computeTorchMap();
    ASSERT_EQ(field.mTorches.size(), 2u);
    struct Case {
        int column, row, index;
    };
    // Measured from a cell's centre to the torch's centre moved by half a cell.
    const Case cases[] = {
        {1, 1, 1}, // the first torch only
        {3, 2, 2}, // both; the later one wins
        {7, 4, 2}, // the second only
        {0, 2, 0}, // a torch's own cell
        {4, 2, 0},
        {5, 3, 0}, // below and right of a torch: too close to its centre
    };
    for (const Case& c : cases)
        EXPECT_EQ(field.mTorchMap[size_t(c.column + c.row * 8)], c.index) << c.column << "," << c.row;
}

TEST_F(FieldLevelTest, TheLandingBounceFollowsTheFastestFall)
{
    // maxChipOffset / (2V + sqrt(V^2 + 2aH)) with a = 20 and H = 6; V is 5 until a chip is made.
    levelScript("level_c_1_1_lua", "{ Grid = {} }");
    levelScript("level_c_1_2_lua", "{ Grid = {}, Chips = { { Type = 'Simple_R', PosX = 1, PosY = 1 } } }");
    GameField& field = rules();
    field.loadLevel("level_c_1_1_lua");
    // With V = 5 this is 0.5 / (10 + 16.28), about 0.0190.
    EXPECT_NEAR(field.mLandingBounce, 0.5f / (10.0f + std::sqrt(25.0f + 240.0f)), 1e-6f);
    field.loadLevel("level_c_1_2_lua");
    // The chip raises V to 7.5, giving 0.5 / (15 + 17.21), about 0.0155. The second load must
    // recompute the value rather than keep the first.
    EXPECT_NEAR(field.mLandingBounce, 0.5f / (15.0f + std::sqrt(56.25f + 240.0f)), 1e-6f);
}

TEST_F(FieldLevelTest, BrokenLevelScriptsAreFatalAndNameTheScript)
{
    answerFatalWithCancel();
    levelScript("level_c_1_2_lua", "{ Grid = { Cells = { { PosX = 1, PosY = 1, Solidity = 4 } } } }");
    // addScript takes the whole script text, so this one can define a table of the wrong name.
    addScript("level_c_1_3_lua", "Field = {}\n");
    GameField& field = rules();
    // EXPECT_EXIT runs the load in a child process, so the fatal exit leaves this process and its
    // field usable for the checks that follow. The message is a regular expression, hence the
    // escaped brackets around the cell below.
    EXPECT_EXIT(field.loadLevel("level_c_9_9_lua"), ::testing::ExitedWithCode(255),
                "Failed to load level script level_c_9_9_lua");
    EXPECT_EXIT(field.loadLevel("level_c_1_3_lua"), ::testing::ExitedWithCode(255),
                "level_c_1_3_lua has no table GameField");
    // Three cell pictures draw solidities up to 3.
    EXPECT_EXIT(field.loadLevel("level_c_1_2_lua"), ::testing::ExitedWithCode(255),
                "level_c_1_2_lua: cell \\(1, 1\\) has solidity 4, above the 3 cell pictures");
    // The limit follows the number of cell pictures: with a fourth one, the script refused above
    // loads and keeps its solidity of 4.
    mEffects.mCellSprites = 4;
    field.loadLevel("level_c_1_2_lua");
    EXPECT_EQ(field.cell(1, 1)->mSolidity, 4);
}

TEST_F(FieldLevelTest, ALevelWithoutGridPlaysOnPlainCells)
{
    // The Grid key is missing altogether here, not just empty. The chip must still find its cell.
    levelScript("level_c_1_1_lua", "{ LevelTime = 5, Chips = { { Type = 'Simple_R', PosX = 2, PosY = 3 } } }");
    GameField& field = rules();
    field.loadLevel("level_c_1_1_lua");
    ASSERT_EQ(field.mCells.size(), 8u * 7u);
    for (const GameFieldCell& cell : field.mCells)
        EXPECT_EQ(cell.mSolidity, 1);
    EXPECT_NE(field.cell(2, 3)->mChip, nullptr);
}

TEST_F(FieldLevelTest, CellsSwingInFromTheBottomRightAndHoldTheFieldUpMeanwhile)
{
    levelScript("level_c_1_1_lua", "{ LevelTime = 60, Grid = {} }");
    GameField& field = rules();
    field.loadLevel("level_c_1_1_lua");
    // The wait before each cell's swing: 1 - (column + row) / (W + H).
    for (const auto& [column, row] : {std::pair{0, 1}, {7, 6}, {3, 2}}) {
        // With W + H = 14, cell (0, 1) waits 13/14 of a second, (3, 2) waits 9/14 and (7, 6) only
        // 1/14. The swing after the wait takes half a second for each of them.
        const KX::Animation& animation = *field.cell(column, row)->mAnimation;
        ASSERT_EQ(animation.mDurations.size(), 4u);
        EXPECT_FLOAT_EQ(animation.mDurations[0], 1.0f - float(column + row) / 14.0f);
        EXPECT_FLOAT_EQ(animation.mTotalTime, animation.mDurations[0] + 0.5f);
    }
    EXPECT_EQ(field.cell(3, 0)->mAnimation, nullptr) << "the spawn row does not appear";

    // Nothing else moves while the top-left cell (the last to arrive) is on its way.
    field.addAddTimeTask(0.0f, 1.0f);
    // The task has no delay, so a field that was not held up would run it in the first frame. The
    // limit of 100 ends the loop if the appearance never finishes.
    int frames = 0;
    while (field.isCellAppearanceRunning() && frames < 100) {
        field.update(FRAME);
        ++frames;
        // Asked again after the update, because the frame that ends the appearance also runs the
        // waiting task.
        if (field.isCellAppearanceRunning()) {
            EXPECT_EQ(field.mTaskManager->size(), 1u);
        }
    }
    // Cell (0, 1) finishes at 1.5 - 1/14, about 1.43 seconds; rounding down and adding one gives
    // the first frame that passes this time.
    EXPECT_EQ(frames, int((1.5f - 1.0f / 14.0f) / FRAME) + 1);
    EXPECT_EQ(field.mTaskManager->size(), 0u);
    EXPECT_FLOAT_EQ(field.cellAppearanceProgress(), 1.0f);
}

TEST_F(FieldLevelTest, ARaisedTopLeftCellDoesNotStopTheField)
{
    levelScript("level_c_1_1_lua", "{ LevelTime = 60, Grid = { Cells = { { PosX = 0, PosY = 1, Solidity = 0 } } } }");
    GameField& field = loaded("level_c_1_1_lua");
    // Cell (0, 1) is also the last to arrive when a level opens, so its later fade-in must not be
    // taken for the opening, which would hold up the whole field.
    field.addSetFieldCellSolidityTask(0.0f, 0, 1, 1);
    field.update(FRAME);
    ASSERT_EQ(field.cell(0, 1)->mSolidity, 1);
    ASSERT_NE(field.cell(0, 1)->mAnimation, nullptr) << "the raised cell fades in";

    // Its fade-in lasts half a second; tasks and play time run on meanwhile.
    const float before = field.mPlayTime;
    // This task adds zero seconds, so running it leaves the play time comparison below
    // undisturbed.
    field.addAddTimeTask(0.1f, 0.0f);
    for (int frame = 0; frame < 5; ++frame)
        field.update(FRAME);
    EXPECT_EQ(field.mTaskManager->size(), 0u);
    EXPECT_NEAR(field.mPlayTime, before + 5 * FRAME, 1e-4f);
    EXPECT_FALSE(field.isCellAppearanceRunning());
}

TEST_F(FieldLevelTest, OnlyAFreshStartResetsPlayTimeAndScore)
{
    levelScript("level_c_1_1_lua", "{ LevelTime = 60, Grid = {} }");
    GameField& field = rules();
    field.loadLevel("level_c_1_1_lua");
    // Values other than zero are set by hand, so that a kept value and a reset one can be told
    // apart.
    field.mPlayTime = 12.0f;
    field.mScore = 340;
    field.mTotalScore = 500;
    mLevel.mInfo.mFreshStart = 0;
    field.loadLevel("level_c_1_1_lua");
    EXPECT_FLOAT_EQ(field.mPlayTime, 12.0f);
    EXPECT_EQ(field.mScore, 340);
    mLevel.mInfo.mFreshStart = 1;
    field.loadLevel("level_c_1_1_lua");
    EXPECT_FLOAT_EQ(field.mPlayTime, 0.0f);
    EXPECT_EQ(field.mScore, 0);
    EXPECT_EQ(field.mTotalScore, 500) << "never reset";
    // Each of the three loads clears the draw queue at least once; further clears are allowed.
    EXPECT_GE(mEffects.mDrawQueueClears, 3);
}

} // namespace
