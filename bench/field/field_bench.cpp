// The field on a level with all 315 cells of the grid holding chips: one frame of field update
// after a click that takes a group of 150 (without a particle system, so the effect items of
// the destroyed chips are dropped at once, and with one, which plays them), the click itself, a
// frame at rest, the group search of the hover, and loading the level.
// Targets: update at most 0.3 ms, hover search at most 50 us, loading at most 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/random.h"
#include "field/chip_manager.h"
#include "field/game_field.h"
#include "field/standalone_level.h"
#include "player/profile_record.h"
#include "files/file_system.h"
#include "fieldplay/field_player.h"

namespace {

const char* const LEVEL = "level_bench_lua";
constexpr float FRAME = 0.033f;

// Always clickable, the cursor where the benchmark puts it.
class BenchLevel : public StandaloneLevel {
public:
    BenchLevel()
    {
        mInfo.mFreshStart = 1;
        mClickable = true;
        mProfile = &mRecord;
    }
    ProfileRecord mRecord;
};

// A field with a fixed refill sequence, on the game's media and the benchmark's level.
class BenchField {
public:
    explicit BenchField(bool particles) : mEngine(std::string(KX_RUN_DIR) + "/media/", particles)
    {
        KX::FileSystem::instance->setEntry("default", LEVEL, std::string(KX_BENCH_DIR) + "/level_bench.lua");
        mField = std::make_unique<GameField>(&mLevel);
        mField->mChipManager->mSeedSource = [this] { return mRefills++; };
    }

    void load()
    {
        KX::srand(1);
        mRefills = 0;
        mField->loadLevel(LEVEL);
    }

    // The level loaded, its appearances over, the field at rest.
    GameField& ready()
    {
        load();
        for (int frame = 0; frame < 1000 && !(mField->isAppearanceFinished() && !mField->isCellAppearanceRunning());
             ++frame)
            mField->update(FRAME);
        mField->update(FRAME);
        return *mField;
    }

    void pointAt(int column, int row)
    {
        mLevel.mCursor = {mField->mOffsetX + mField->mCellSize * column + mField->mCellSize / 2,
                          mField->mOffsetY + mField->mCellSize * row + mField->mCellSize / 2};
    }

    HeadlessEngine mEngine;
    BenchLevel mLevel;
    std::unique_ptr<GameField> mField;
    unsigned mRefills = 0;
};

void updateAfterLargeClick(benchmark::State& state, bool particles)
{
    BenchField bench(particles);
    size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameField& field = bench.ready();
        bench.pointAt(0, 15);
        field.onClick();
        if (field.mSuccessfulClicks != 1)
            state.SkipWithError("the click took no group");
        items = field.mEffectItems.size();
        state.ResumeTiming();
        field.update(FRAME);
    }
    state.counters["effect_items"] = double(items);
}

void BM_UpdateAfterLargeClick(benchmark::State& state)
{
    updateAfterLargeClick(state, false);
}

void BM_UpdateAfterLargeClickWithParticles(benchmark::State& state)
{
    updateAfterLargeClick(state, true);
}

void hoverSearch(benchmark::State& state, int column, int row)
{
    BenchField bench(false);
    GameField& field = bench.ready();
    bench.pointAt(column, row);
    for (auto _ : state)
        field.updateSelection(false);
    state.counters["group"] = double(field.mSelectedCount);
}

// The red block of 150.
// The click itself: 150 chips destroyed, their behaviours deleted.
void BM_ClickOnLargeGroup(benchmark::State& state)
{
    BenchField bench(false);
    for (auto _ : state) {
        state.PauseTiming();
        GameField& field = bench.ready();
        bench.pointAt(0, 15);
        state.ResumeTiming();
        field.onClick();
    }
}

// A frame of a full field at rest, for comparison.
void BM_SettledFrame(benchmark::State& state)
{
    BenchField bench(false);
    GameField& field = bench.ready();
    for (auto _ : state)
        field.update(FRAME);
}

void BM_HoverSearchLargeGroup(benchmark::State& state)
{
    hoverSearch(state, 4, 8);
}

// Among the random colours.
void BM_HoverSearchSmallGroup(benchmark::State& state)
{
    hoverSearch(state, 15, 8);
}

void BM_LoadLevel(benchmark::State& state)
{
    BenchField bench(false);
    for (auto _ : state)
        bench.load();
    state.counters["chips"] = double(bench.mField->mChipManager->mChips.size());
}

} // namespace

BENCHMARK(BM_UpdateAfterLargeClick)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_UpdateAfterLargeClickWithParticles)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_ClickOnLargeGroup)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_SettledFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverSearchLargeGroup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverSearchSmallGroup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
