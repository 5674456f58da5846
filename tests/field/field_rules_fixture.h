#pragma once

#include <map>
#include <string>
#include <vector>

#include "field/chip_appearence.h"
#include "field/field_effects.h"
#include "field/hint_fx.h"
#include "field/standalone_level.h"
#include "field/task_manager.h"
#include "field_fixture.h"
#include "player/profile_record.h"

// The level state as the field sees it: clickable, a cursor the test moves, a player's record,
// and the time effects counted.
class FakeLevel : public StandaloneLevel {
public:
    FakeLevel()
    {
        mClickable = true;
        mProfile = &mRecord;
    }
    float interactionFactor() const override { return mInteraction; }
    void onTimeAdded() override { ++mTimeAdded; }
    void onTimeReduced() override { ++mTimeReduced; }

    float mInteraction = 1.0f;
    ProfileRecord mRecord;
    int mTimeAdded = 0;
    int mTimeReduced = 0;
};

// Everything the field shows beyond its cells and chips, recorded.
class RecordingEffects : public FieldEffects {
public:
    struct PointText {
        std::int32_t points;
        float x, y, life;
    };
    struct Combo {
        int index;
        float x, y;
    };
    struct Flight {
        KX::Vector2 from, to;
    };

    void addPointText(std::int32_t points, float x, float y, float life) override
    {
        mPointTexts.push_back({points, x, y, life});
    }
    void addDistortion(const FieldDistortion& distortion) override { mDistortions.push_back(distortion); }
    void playComboEffect(int index, float x, float y) override { mCombos.push_back({index, x, y}); }
    void spawnFieldFx(float x, float y) override { mFieldFx.push_back({x, y}); }
    void onNoMoves() override { ++mNoMoves; }
    void clearDrawQueue() override { ++mDrawQueueClears; }
    void clearDistortions() override { mDistortions.clear(); }
    void spawnFlight(const KX::Vector2& from, const KX::Vector2& to) override { mFlights.push_back({from, to}); }
    void spawnFlightToGoal(const KX::Vector2& from) override { mGoalFlights.push_back(from); }
    void spawnCurvedFlight(const KX::Vector2& from, const KX::Vector2& to, float) override
    {
        mCurvedFlights.push_back({from, to});
    }
    void updateFlights(float) override { ++mFlightUpdates; }
    void addFreezingRing(const FreezingRing& ring) override { mRings.push_back(ring); }
    void clearFreezingRings() override { mRings.clear(); }
    int cellSpriteCount() const override { return mCellSprites; }

    std::vector<PointText> mPointTexts;
    std::vector<FieldDistortion> mDistortions;
    std::vector<Combo> mCombos;
    std::vector<KX::Vector2> mFieldFx;
    int mNoMoves = 0;
    int mDrawQueueClears = 0;
    std::vector<Flight> mFlights;
    std::vector<KX::Vector2> mGoalFlights;
    std::vector<Flight> mCurvedFlights;
    int mFlightUpdates = 0;
    std::vector<FreezingRing> mRings;
    int mCellSprites = 3;
};

// A real field played through a fake level state, on the rules prototypes, with level scripts
// written by the test. Grids are laid out with cell size 10 and the origin at (20, 30).
class RulesTest : public FieldTest {
protected:
    static constexpr float FRAME = 0.033f;

    void SetUp() override
    {
        FieldTest::SetUp();
        addScript("chip_prototypes_lua", readTextFile(fixture("rules_prototypes.lua")));
        addScript("gamefield_lua", "Parameters = { gridWidth = 8, gridHeight = 6, cellSize = 10, gridOffsetX = 20,"
                                   " gridOffsetY = 30 }\n");
        mLevel.mInfo.mFreshStart = 1;
    }

    void TearDown() override
    {
        mRules.reset();
        FieldTest::TearDown();
    }

    // A field with the fake level state and the recording effects, no level yet.
    GameField& rules()
    {
        mRules = std::make_unique<GameField>(&mLevel);
        mRules->setEffects(&mEffects);
        // Refills repeat from run to run.
        mRules->mChipManager->mSeedSource = [this] { return mRefills++; };
        return *mRules;
    }

    // A field laid out by hand (width x height playable cells, everything lit), ready to play:
    // no appearance runs.
    GameField& laidOut(int width, int height)
    {
        GameField& field = rules();
        layOut(field, width, height);
        field.mSpawnMap.assign(field.mCells.size(), 0);
        field.computeSpawnMap();
        field.mTorchMap.assign(field.mCells.size(), 0);
        field.mChipAcceleration = 20.0f;
        field.mShakingAttenuation = 1.75f;
        field.mHintPeriod = 5.0f;
        field.mComboTimerAttenuation = 1.0f;
        field.mComboTimerInitialValue = 1.0f;
        field.mChipHotspotPeriod = 5.0f;
        return field;
    }

    // A level script "name_lua" holding the table body as "GameField".
    void levelScript(const std::string& name, const std::string& body) { addScript(name, "GameField = " + body + "\n"); }

    // Loads the script and plays until the appearances are over.
    GameField& loaded(const std::string& name)
    {
        GameField& field = mRules ? *mRules : rules();
        field.loadLevel(name);
        appear(field);
        return field;
    }

    // Frames until the chips and the cells have appeared.
    static void appear(GameField& field)
    {
        for (int frame = 0; frame < 200 && !(field.isAppearanceFinished() && !field.isCellAppearanceRunning());
             ++frame)
            field.update(FRAME);
    }

    // Frames until nothing falls, no task waits and nothing is suspended.
    void settle(GameField& field, int maxFrames = 300)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            field.update(FRAME);
            if (!field.mChipsFalling && field.mTaskManager->size() == 0 && field.mSuspendTime <= 0.0f)
                return;
        }
        ADD_FAILURE() << "the field did not settle";
    }

    // The cursor over the middle of the cell, as the field is drawn now.
    void pointAt(const GameField& field, int column, int row)
    {
        mLevel.mCursor = {field.mOffsetX + field.mCellSize * column + field.mCellSize / 2,
                          field.mOffsetY + field.mCellSize * row + field.mCellSize / 2};
    }

    void clickAt(GameField& field, int column, int row)
    {
        pointAt(field, column, row);
        field.onClick();
    }

    // Rows of prototype letters from row 1 down: R G B Y M plain chips, '.' nothing, others by
    // the map.
    void fill(GameField& field, const std::vector<std::string>& rows,
              const std::map<char, std::string>& others = {})
    {
        static const std::map<char, std::string> plain = {
            {'R', "Simple_R"}, {'G', "Simple_G"}, {'B', "Simple_B"}, {'Y', "Simple_Y"}, {'M', "Simple_M"}};
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const char letter = rows[r][c];
                if (letter == '.')
                    continue;
                const auto& names = plain.count(letter) ? plain : others;
                const auto found = names.find(letter);
                ASSERT_TRUE(found != names.end()) << letter;
                place(field, found->second, int(c), int(r) + 1);
            }
        }
    }

    int liveChips(const GameField& field) const
    {
        int count = 0;
        for (const auto& chip : field.mChipManager->mChips)
            count += chip->mDestroyed ? 0 : 1;
        return count;
    }

    FakeLevel mLevel;
    RecordingEffects mEffects;
    std::unique_ptr<GameField> mRules;
    unsigned mRefills = 0;
};
