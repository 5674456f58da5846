/*
 * Lets field tests build a small board by hand and check which operations the game logic asked
 * for. The fixture's setup registers textures, scripts and effects under the names a field loads,
 * so it has to finish before a field is created. A test then calls newField for an empty lit
 * board, fills cells through place, runs the code under test and reads the recording vectors.
 * Teardown runs in the opposite direction: field, particle system, then the sprite fixture
 * underneath.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "field/chip.h"
#include "field/chip_manager.h"
#include "field/chip_prototype.h"
#include "field/game_field.h"
#include "archives/object_factory.h"
#include "field/light_map.h"
#include "fxgen/fx_generator.h"
#include "particles/particle_system.h"
#include "sprites/sprite_fixture.h"

// A field whose operations are recorded instead of carried out. Destroying a chip marks it
// dead; the other operations only record.
class RecordingField : public GameField {
public:
    // Shared by several lists, so a field that an operation has no argument for is stored as 0.
    struct CellCall {
        int column;
        int row;
        float delay;
        float value; // solidity, strength, seconds or 0
    };
    struct CrossEffect {
        float delay;
        int column;
        int row;
        bool horizontal;
    };
    struct Destroyed {
        Chip* chip;
        bool hitNeighbours;
        bool force;
    };
    struct Curve {
        KX::Vector2 from;
        KX::Vector2 to;
        float duration;
    };

    void addDestroyChipInCellTask(int column, int row, float delay) override
    {
        mDestroyTasks.push_back({column, row, delay, 0.0f});
    }
    // Only dx is kept, in value; the last argument is dropped, so a test cannot check it through
    // this record.
    void addShakeChipsTask(float delay, int column, int row, float dx, float) override
    {
        mShakeTasks.push_back({column, row, delay, dx});
    }
    void addSetFieldCellSolidityTask(float delay, int column, int row, int solidity) override
    {
        mSolidityTasks.push_back({column, row, delay, float(solidity)});
    }
    void addFreezeChipInCellTask(float delay, int column, int row, float strength) override
    {
        mFreezeTasks.push_back({column, row, delay, strength});
    }
    // The operation has no cell, so column and row are placeholders and seconds goes into value.
    void addAddTimeTask(float delay, float seconds) override { mTimeTasks.push_back({0, 0, delay, seconds}); }
    // Copies the coordinates instead of keeping the pointer, so the record stays valid after the
    // cells are gone. The cell must not be null.
    void addSpawnCrossEffectsTask(float delay, GameFieldCell* cell, bool horizontal) override
    {
        mCrossEffects.push_back({delay, cell->mX, cell->mY, horizontal});
    }
    void addSingleIce(int column, int row) override { mSingleIce.push_back({column, row, 0.0f, 0.0f}); }
    // The record is added before the hook runs, so a callback already finds its own call at the
    // back of mDoubleIce. An empty std::function would throw when called, hence the test.
    void addDoubleIce(int column, int row) override
    {
        mDoubleIce.push_back({column, row, 0.0f, 0.0f});
        if (mOnDoubleIce)
            mOnDoubleIce(column, row);
    }
    // Each entry holds four floats in the order radius, strength, x, y.
    void shakeWave(float radius, float strength, float x, float y) override
    {
        mShakeWaves.push_back({radius, strength, x, y});
    }
    // Unlike its neighbours this one also forwards to GameField, so the real lighting code runs as
    // well as being recorded.
    void addLight(int column, int row, float amount) override
    {
        mLights.push_back({column, row, 0.0f, amount});
        GameField::addLight(column, row, amount);
    }
    void spawnCurved(const KX::Vector2& from, const KX::Vector2& to, float duration) override
    {
        mCurves.push_back({from, to, duration});
    }
    void spawnToGoal(const KX::Vector2& from) override { mGoalFlights.push_back(from); }
    void spawnGroupDestroyerEffect(Chip& chip) override { mGroupDestroyerEffects.push_back(&chip); }
    void addFreezingRing(const FreezingRing& ring) override { mRings.push_back(ring); }
    // A chip that is already dead is recorded again, so duplicate destructions show up as extra
    // entries.
    void destroyChip(Chip& chip, bool hitNeighbours, bool force) override
    {
        mDestroyed.push_back({&chip, hitNeighbours, force});
        chip.mDestroyed = true;
    }
    void onBehaviorDestroyed(BehaviorType type) override { mBehaviorsDestroyed.push_back(type); }

    // Entries stay in call order and are not cleared here between steps, so a test that needs a
    // fresh count must clear the list or make a new field.
    std::vector<CellCall> mDestroyTasks, mShakeTasks, mSolidityTasks, mFreezeTasks, mTimeTasks;
    std::vector<CrossEffect> mCrossEffects;
    std::vector<CellCall> mSingleIce, mDoubleIce, mLights;
    std::vector<std::vector<float>> mShakeWaves;
    std::vector<Curve> mCurves;
    std::vector<KX::Vector2> mGoalFlights;
    // Borrowed pointers, good for comparing identity while the chips still exist.
    std::vector<Chip*> mGroupDestroyerEffects;
    std::vector<FreezingRing> mRings;
    std::vector<Destroyed> mDestroyed;
    std::vector<BehaviorType> mBehaviorsDestroyed;
    std::function<void(int, int)> mOnDoubleIce;
};

// Binary mode keeps line endings as stored. A file that cannot be opened gives an empty string,
// not an error.
inline std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A chip of the prototype resting in the cell.
inline Chip& placeChip(GameField& field, const std::string& prototype, int column, int row)
{
    ChipManager& manager = *field.mChipManager;
    Chip* chip = manager.allocateChip();
    const auto found = manager.mPrototypes.find(prototype);
    // An ASSERT cannot be used in a function that returns a value, so an unknown prototype fails
    // the test but execution goes on. The next check keeps the end iterator from being
    // dereferenced, and the chip is returned without initChip.
    EXPECT_NE(found, manager.mPrototypes.end()) << prototype;
    if (found != manager.mPrototypes.end())
        manager.initChip(*chip, found->second.get());
    // Positions are in cell units and point to the middle of the cell: column 2, row 3 gives (2.5,
    // 3.5).
    chip->mPosition = {float(column) + 0.5f, float(row) + 0.5f};
    // When the lookup yields null the chip is still returned, but no cell refers to it. A chip
    // already in the cell is replaced without being destroyed.
    if (GameFieldCell* cell = field.cell(column, row))
        cell->mChip = chip;
    return *chip;
}

// A looped glow and a burst that is over after half a second, drawn with one 8 x 8 sprite.
inline const char* const FIXTURE_EFFECTS[][2] = {
    {"glow_fx", "effect\n  emitter ParticlePointEmitter\n    mMaxParticlesCount 4\n    mEmitRate 20\n"
                "    mInitialLifeTime 0.5\n    mSpriteFileName spark_lua\n    mSpriteTableName spark\n"
                "  end\nend\n"},
    {"burst_fx", "effect\n  emitter ParticlePointEmitter\n    mMaxParticlesCount 4\n    mLooped false\n"
                 "    mEmitterLifeTime 0.25\n    mEmitRate 20\n    mInitialLifeTime 0.25\n"
                 "    mSpriteFileName spark_lua\n    mSpriteTableName spark\n  end\nend\n"},
};

// The media managers on a recording device, a particle system, the fixture prototypes with
// their sprites and effects, and a helper to lay out a level by hand.
class FieldTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        mParticles = std::make_unique<KX::ParticleSystem>();
        mMedia.add("spark_png", "default", solidPng(8, 8, 0xFFFFFFFF, 0xFFFFFFFF));
        addScript("spark_lua", "spark = { Image0 = 'spark_png', Size = {8, 8} }\n");
        for (const auto& [name, description] : FIXTURE_EFFECTS) {
            FxGenerator generator;
            // A fatal failure here leaves SetUp early and the test body is skipped, though
            // TearDown still runs; resetting the empty pointers there is harmless.
            ASSERT_TRUE(generator.parse(description)) << generator.error();
            addScript(name, generator.xml());
        }
        // The effects every field opens.
        for (const char* name : {"hint_fx", "group_destroyer_fx", "cross_hor_fx", "cross_ver_fx", "time_destroyed_fx"}) {
            FxGenerator generator;
            // Index [1][1] is the description of the burst, so these effects end by themselves:
            // 0.25 of emitting plus 0.25 of particle life.
            ASSERT_TRUE(generator.parse(FIXTURE_EFFECTS[1][1])) << generator.error();
            addScript(name, generator.xml());
        }
        mMedia.add("chips_png", "default", solidPng(8, 8, 0xFFFFFFFF, 0xFFFFFFFF));
        std::string sprites;
        // Only the tables the prototypes name, so a wrong colour suffix fails to load.
        sprites += "ice = { Image0 = 'chips_png', Size = {10, 10} }\n";
        for (const char* suffix : {"_R", "_G", "_B", "_Y", "_M"}) {
            for (const char* name : {"chip", "selected", "grouped"})
                sprites += std::string(name) + suffix + " = { Image0 = 'chips_png', Size = {10, 10} }\n";
            sprites += std::string("shine") + suffix +
                       " = { Image0 = 'chips_png', Size = {10, 10}, Animation = { loop = 0, Frames = {"
                       " { duration = 1, angle = 0 }, { duration = 1, angle = 90 } } } }\n";
        }
        addScript("chips_sprites", sprites);
        addScript("chip_prototypes_lua", readTextFile(fixture("prototypes.lua")));
        // Every field loads the wall masks: 16 x 16, a red of its own each (250, 240, ... 210).
        std::string masks = "config = {\n";
        const char* const tables[] = {"central", "top_left", "top_right", "bottom_left", "bottom_right"};
        for (int i = 0; i < 5; ++i) {
            // Red sits in the top byte and 0xFF in the lowest, so i = 0 gives 0xFA0000FF and i = 4
            // has red 210. The distinct values let a test tell which mask was sampled.
            const std::uint32_t red = std::uint32_t(250 - 10 * i);
            const std::string name = "mask" + std::to_string(i) + "_png";
            mMedia.add(name, "default", solidPng(16, 16, red << 24 | 0xFF, red << 24 | 0xFF));
            masks += std::string("  ") + tables[i] + " = { image = '" + name + "', package = 'default' },\n";
        }
        addScript("wallmask_lua", masks + "}\n");
    }

    void TearDown() override
    {
        // Drawables give their sprites and effects back first.
        mField.reset();
        mParticles.reset();
        SpriteTest::TearDown();
    }

    // A new field laid out as layOut does.
    RecordingField& newField(int width, int height)
    {
        // The new field is constructed before the previous one is released, and references from an
        // earlier call dangle afterwards.
        mField = std::make_unique<RecordingField>();
        layOut(*mField, width, height);
        return *mField;
    }

    static std::string fixture(const std::string& name)
    {
        return std::string(KX_TEST_SOURCE_DIR) + "/tests/field/fixtures/" + name;
    }

    // An empty level of width x height playable cells (plus the spawn row), with cell size 10
    // and the grid origin at (20, 30); everything lit.
    void layOut(GameField& field, int width, int height)
    {
        // The size is narrowed to eight bits, so keep both dimensions at 255 or below; 256 would
        // become 0. It is set before allocateCells, which takes no size arguments.
        field.mGridWidth = std::uint8_t(width);
        field.mGridHeight = std::uint8_t(height);
        field.mCellSize = 10;
        field.mGridOffsetX = field.mOffsetX = 20;
        field.mGridOffsetY = field.mOffsetY = 30;
        field.allocateCells();
        // The extra row covers the spawn row: a board 8 high gets a light map of 9 rows.
        field.mLightMap = std::make_unique<LightMap>(field, width, height + 1);
        field.mLightMap->update(0.0f);
    }

    Chip& place(GameField& field, const std::string& prototype, int column, int row)
    {
        return placeChip(field, prototype, column, row);
    }

    // Members are destroyed in reverse order, so the field goes before the particle system and the
    // factory goes last.
    KX::ObjectFactory mFactory; // made before the particle system, which registers its classes
    std::unique_ptr<KX::ParticleSystem> mParticles;
    std::unique_ptr<RecordingField> mField;
};
