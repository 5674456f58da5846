// The level loader builds the field on its worker; the main thread plays on it afterwards.
#include "field_fixture.h"

#include <thread>

#include "field/chip_selector.h"

namespace {

TEST_F(FieldTest, AFieldBuiltOnAWorkerIsPlayedOnTheMainThread)
{
    std::unique_ptr<RecordingField> field;
    std::thread worker([&] {
        field = std::make_unique<RecordingField>();
        layOut(*field, 6, 6);
        for (int row = 1; row <= 6; ++row)
            for (int column = 0; column < 6; ++column)
                place(*field, column < 3 ? "Simple_R" : "Simple_B", column, row);
    });
    worker.join();

    ChipManager& manager = *field->mChipManager;
    manager.mAvailablePrototypes["Simple_G"] = manager.mPrototypes.at("Simple_G").get();
    manager.buildSimpleList();
    Chip& refill = *manager.createRandomChip(0.5f, 0.5f);
    EXPECT_EQ(refill.mColorGroup, 1);
    field->mLightMap->update(0.033f);
    Chip& corner = *field->cell(0, 1)->mChip;
    corner.mSelector->select(*field, corner, true);
    int selected = 0;
    for (const auto& chip : manager.mChips)
        selected += chip->mSelected;
    EXPECT_EQ(selected, 18);
}

} // namespace

#include "core/function.h"
#include "core/job_manager.h"
#include "field_rules_fixture.h"
#include "particles/particle_fx.h"

namespace {

// What the level state's job does: build the field and load the first level.
class LevelLoader {
public:
    LevelLoader(LevelContext& level, FieldEffects& effects) : mLevel(level), mEffects(effects) {}
    void run()
    {
        mField = std::make_unique<GameField>(&mLevel);
        mField->setEffects(&mEffects);
        mField->loadLevel("level_c_1_1_lua");
    }

    LevelContext& mLevel;
    FieldEffects& mEffects;
    std::unique_ptr<GameField> mField;
};

class FieldLoadThreadTest : public RulesTest {};

TEST_F(FieldLoadThreadTest, TheFirstLevelLoadsOnAWorkerWhileTheLoadingScreenTicks)
{
    levelScript("level_c_1_1_lua", R"({ LevelTime = 60,
        AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B' },
        Chips = (function()
            local chips = {}
            for y = 1, 6 do for x = 0, 7 do chips[#chips + 1] = { Type = 'Random', PosX = x, PosY = y } end end
            return chips
        end)() })");
    // An effect of the loading screen that its tick advances meanwhile.
    KX::ParticleFX* spinner = mParticles->createParticleFX("glow_fx");
    ASSERT_NE(spinner, nullptr);
    mParticles->attachParticleFX(spinner, 0);

    KX::JobManager jobs;
    LevelLoader loader(mLevel, mEffects);
    jobs.addJob(new KX::Function<LevelLoader>(&loader, &LevelLoader::run));
    while (jobs.update() > 0) {
        mParticles->update();
        mRenderSystem->beginFrame();
        mParticles->renderAttached(0, 1.0f);
        mRenderSystem->endFrame();
        mDevice->clearLog();
        std::this_thread::yield();
    }
    ASSERT_NE(loader.mField, nullptr);

    // Handed over: the main thread plays the level.
    GameField& field = *loader.mField;
    EXPECT_EQ(liveChips(field), 48);
    for (int frame = 0; frame < 200 && !(field.isAppearanceFinished() && !field.isCellAppearanceRunning()); ++frame)
        field.update(FRAME);
    mLevel.mCursor = {0, 0};
    for (int row = 1; row <= 6 && field.mSuccessfulClicks == 0; ++row)
        for (int column = 0; column < 8 && field.mSuccessfulClicks == 0; ++column)
            if (field.selectGroup(field.cell(column, row), true) >= 3)
                clickAt(field, column, row);
    EXPECT_EQ(field.mSuccessfulClicks, 1);
    settle(field);
    EXPECT_EQ(liveChips(field), 48) << "refilled";
    loader.mField.reset();
}

} // namespace

#include "field_renderer_fixture.h"

namespace {

class RendererLoadThreadTest : public RendererTest {};

// The level loader builds the field and its renderer, with every sprite, font and effect of the
// looks, while the loading screen ticks and hands queued textures to the device; the main thread
// then plays and draws the level.
TEST_F(RendererLoadThreadTest, TheRendererIsBuiltOnTheLoaderAndDrawsOnTheMainThread)
{
    levelScript("level_c_1_1_lua", R"({ LevelTime = 60,
        AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B' },
        Chips = { { Type = 'Random', PosX = 0, PosY = 1 }, { Type = 'Random', PosX = 7, PosY = 6 } } })");
    // As in the game, which updates the effects it owns itself: the system's own pass over every
    // live effect would read the ones the loader is still setting up.
    mParticles->mAutoUpdate = false;
    KX::ParticleFX* spinner = mParticles->createParticleFX("combo3_fx");
    ASSERT_NE(spinner, nullptr);
    mParticles->attachParticleFX(spinner, 0);

    struct Loader {
        LevelContext& level;
        std::unique_ptr<GameField> field;
        std::unique_ptr<GameFieldRenderer> renderer;
        void run()
        {
            field = std::make_unique<GameField>(&level);
            renderer = std::make_unique<GameFieldRenderer>(*field);
            field->loadLevel("level_c_1_1_lua");
        }
    } loader{mLevel, nullptr, nullptr};
    KX::JobManager jobs;
    jobs.addJob(new KX::Function<Loader>(&loader, &Loader::run));
    while (jobs.update() > 0) {
        mParticles->update();
        mRenderSystem->beginFrame();
        mParticles->renderAttached(0, 1.0f);
        mRenderSystem->endFrame();
        mDevice->clearLog();
        std::this_thread::yield();
    }
    ASSERT_NE(loader.renderer, nullptr);

    GameField& field = *loader.field;
    GameFieldRenderer& renderer = *loader.renderer;
    for (int frame = 0; frame < 200 && field.isCellAppearanceRunning(); ++frame) {
        field.update(FRAME);
        renderer.update(FRAME);
    }
    renderer.addPointText(30, 40, 40, 1.0f);
    const std::vector<DrawnQuad> drawn = quads([&] { renderer.render(); });
    EXPECT_EQ(only(drawn, "glass_png").size(), 48u);
    EXPECT_FALSE(only(drawn, "borders_png").empty());
    EXPECT_EQ(only(drawn, "points_png").size(), 4u);
    loader.renderer.reset();
    loader.field.reset();
}

} // namespace
