// The field renderer on the recording device: the border pieces, the fog, the cell pictures, the
// chips in the dark, the draw queue, the point texts, the distortions and the torch heat, and
// that a frame makes no sprite.
#include "field_renderer_fixture.h"

#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "field/drawable.h"
#include "field/flying_effects_manager.h"
#include "field/hint_fx.h"
#include "field/light_map.h"
#include "particles/particle_fx.h"

namespace {

class FieldRendererTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Plain chips that draw a sprite of their own texture.
        addScript("chip_prototypes_lua", readTextFile(fixture("prototypes.lua")));
        mTextureNames.push_back("chips_png");
    }

    // Rows from row 1 down: '.' a plain cell, ' ' a hole, '#' blocked, digits the solidity.
    GameFieldRenderer& shaped(const std::vector<std::string>& rows)
    {
        GameFieldRenderer& renderer = rendererOn(int(rows[0].size()), int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const char letter = rows[r][c];
                mRules->cell(int(c), int(r) + 1)->mSolidity = letter == '.' ? 1 : letter == ' ' ? 0 : letter == '#' ? -1 : letter - '0';
            }
        }
        return renderer;
    }

    struct Piece {
        int piece;
        int column, row; // grid position it is drawn at
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    std::vector<Piece> borderPieces()
    {
        std::vector<Piece> pieces;
        for (const DrawnQuad& quad : only(frame(), "borders_png"))
            pieces.push_back({int(quad.texels.mLeft) / 10, int(std::lround((quad.topLeft().x - 20) / S)),
                              int(std::lround((quad.topLeft().y - 30) / S))});
        return pieces;
    }

    static std::vector<DrawnQuad> at(const std::vector<DrawnQuad>& all, int column, int row)
    {
        std::vector<DrawnQuad> out;
        for (const DrawnQuad& quad : all)
            if (quad.topLeft() == cellPixel(column, row))
                out.push_back(quad);
        return out;
    }
};

TEST_F(FieldRendererTest, BorderPiecesFollowThePlayableNeighbours)
{
    // A single cell: the four edge pieces round it and the four outer corners.
    shaped({"   ", " . ", "   "});
    const std::vector<Piece> single = {{8, 1, 1},  {11, 0, 2}, {13, 0, 1}, {14, 2, 1},
                                       {15, 0, 3}, {16, 2, 3}, {10, 2, 2}, {9, 1, 3}};
    EXPECT_EQ(borderPieces(), single);

    // A gap of one cell between two cells of the top row takes both side pieces, 10 then 11;
    // the spawn row above, though solid, never counts as playable.
    mRenderer.reset();
    shaped({". ."});
    const std::vector<Piece> pieces = borderPieces();
    std::vector<Piece> gap, above;
    for (const Piece& p : pieces) {
        if (p.column == 1 && p.row == 1)
            gap.push_back(p);
        if (p.row == 0 && (p.piece == 8))
            above.push_back(p);
    }
    EXPECT_EQ(gap, (std::vector<Piece>{{10, 1, 1}, {11, 1, 1}}));
    EXPECT_EQ(above, (std::vector<Piece>{{8, 0, 0}, {8, 2, 0}}));
}

// The border sweeps in from the bottom-right corner with the cells' appearance, and only with
// it: a cell raised later, even the first of the top row, leaves it alone.
TEST_F(FieldRendererTest, TheBorderGrowsWithTheCellsAppearanceOnly)
{
    shaped({"....", "....", "...."});
    GameField& field = *mRules;
    field.startCellAppearance();
    const auto corners = [&] {
        const std::vector<DrawnQuad> border = only(frame(), "borders_png");
        int topLeft = -1, bottomRight = -1;
        for (const DrawnQuad& quad : border) {
            if (quad.topLeft() == cellPixel(-1, 0))
                topLeft = quad.alpha(0);
            if (quad.topLeft() == cellPixel(4, 4))
                bottomRight = quad.alpha(0);
        }
        return std::pair{topLeft, bottomRight};
    };
    EXPECT_EQ(corners(), std::pair(0, 0));
    field.updateCellAnimations(field.mCellAppearanceLength / 2);
    const auto [far, near] = corners();
    EXPECT_LT(far, 40);
    EXPECT_GT(near, 200);

    field.updateCellAnimations(field.mCellAppearanceLength);
    ASSERT_FALSE(field.isCellAppearanceRunning());
    field.animateCellSolidityChange(*field.cell(0, 1));
    EXPECT_EQ(corners(), std::pair(255, 255));
}

TEST_F(FieldRendererTest, FogLiesOnlyOverATorchLevelAndThickensOverTwoSeconds)
{
    shaped({"... ", "..#."});
    GameField& field = *mRules;
    mRenderer->update(0.0f);
    EXPECT_TRUE(only(frame(), "fog_png").empty()) << "no torch";

    Chip& torch = place(field, "Torch", 3, 2);
    field.mLightMap->update(0.0f);
    struct Case {
        float playTime;
        float visibility;
        float thickness; // layers 0 and 1; layer 2 has 0.4 of it
    };
    for (const Case& c : {Case{0.0f, 1.0f, 0.0f}, Case{1.0f, 1.0f, 0.5f}, Case{2.0f, 1.0f, 1.0f}, Case{5.0f, 1.0f, 1.0f},
                          Case{1.0f, 0.5f, 0.25f}}) {
        SCOPED_TRACE(c.playTime);
        field.mPlayTime = c.playTime;
        mLevel.mVisibility = c.visibility;
        const std::vector<DrawnQuad> fog = only(frame(), "fog_png");
        // Every cell but the hole, the blocked one and the torch's own included, three layers each.
        ASSERT_EQ(fog.size(), 7u * 3u);
        EXPECT_NEAR(fog[0].alpha(0), int(c.thickness * 255.0f), 1);
        EXPECT_NEAR(fog[1].alpha(3), int(c.thickness * 255.0f), 1);
        EXPECT_NEAR(fog[2].alpha(0), int(0.4f * c.thickness * 255.0f), 1);
    }

    // Layers 1 and 2 drift and wave; layer 0 stays.
    mLevel.mVisibility = 1.0f;
    mRenderer->update(2.0f);
    const std::vector<DrawnQuad> fog = only(frame(), "fog_png");
    const KX::Vector2 cell = cellPixel(1, 1);
    const float wave = 0.5f * 180.0f / 3.14159265f;
    ASSERT_EQ(fog[3].topLeft(), cell);
    EXPECT_FLOAT_EQ(fog[3].texels.mLeft, cell.x);
    EXPECT_FLOAT_EQ(fog[3].texels.mTop, cell.y);
    EXPECT_NEAR(fog[4].texels.mLeft, cell.x - 15.0f, 1e-3f);
    EXPECT_NEAR(fog[4].texels.mTop, cell.y + wave * std::sin(2.25f), 1e-3f);
    EXPECT_NEAR(fog[5].texels.mLeft, cell.x + 11.0f, 1e-3f);
    EXPECT_NEAR(fog[5].texels.mTop, cell.y - 5.5f + wave * std::sin(2.25f + 3.0f), 1e-3f);

    // A level whose torches are gone loses its fog.
    torch.mDestroyed = true;
    torch.mBehaviors.clear();
    field.mLightMap->update(0.0f);
    EXPECT_TRUE(only(frame(), "fog_png").empty());
}

TEST_F(FieldRendererTest, EachCellDrawsThePictureOfItsSolidity)
{
    shaped({"#0123456"});
    GameField& field = *mRules;
    for (int column = 0; column < 8; ++column)
        field.mTorchMap[size_t(column) + size_t(field.mGridWidth)] = 1;
    for (GameFieldRenderer::CellHotspot& hotspot : mRenderer->mCellHotspots)
        hotspot.mAnimation->mPlaying = false;
    // The cell's own pictures, without the border and the chips.
    const auto pictures = [&](int column) {
        std::vector<std::string> names;
        for (const DrawnQuad& quad : at(frame(), column, 1))
            if (quad.texture != "borders_png" && quad.texture != "chips_png")
                names.push_back(quad.texture);
        return names;
    };
    using Names = std::vector<std::string>;
    // Blocked and hole cells show nothing; solidity 4 and above has no picture, only the torch's
    // warmth.
    const Names expected[8] = {{}, {}, {"glass_png", "torch_cell_png"}, {"pane2_png", "torch_cell_png"},
                               {"pane3_png", "torch_cell_png"}, {"torch_cell_png"}, {"torch_cell_png"},
                               {"torch_cell_png"}};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(pictures(column), expected[column]) << "solidity " << field.cell(column, 1)->mSolidity;
    // A plain cell shows its own window of the glass, from the glass's first rectangle.
    EXPECT_EQ(at(frame(), 2, 1)[0].texels, KX::Rect(2 + 2 * S, 2, 2 + 3 * S, 2 + S));

    // The running hotspot of a solidity stands in for its pane, but not on a cell that runs an
    // animation of its own.
    mRenderer->mCellHotspots[0].mAnimation->mPlaying = true;
    mRenderer->mCellHotspots[0].mAnimation->mTime = 0.0f;
    EXPECT_EQ(pictures(3), (Names{"hotspot_png", "torch_cell_png"}));
    EXPECT_EQ(pictures(4), (Names{"pane3_png", "torch_cell_png"}));
    field.animateCellSolidityChange(*field.cell(3, 1));
    field.cell(3, 1)->mAnimation->update(0.5f);
    EXPECT_EQ(pictures(3), (Names{"pane2_png", "torch_cell_png"}));

    // A torch's own cell is not drawn at all.
    place(field, "Torch", 2, 1);
    EXPECT_EQ(pictures(2), Names{});

    // With only two pictures, a cell of solidity 3 draws none and the frame goes on.
    mRenderer.reset();
    cellSprites(2);
    mRenderer = std::make_unique<GameFieldRenderer>(field);
    for (GameFieldRenderer::CellHotspot& hotspot : mRenderer->mCellHotspots)
        hotspot.mAnimation->mPlaying = false;
    EXPECT_EQ(mRenderer->cellSpriteCount(), 2);
    EXPECT_EQ(pictures(4), Names{"torch_cell_png"});
}

// Cells fade in as they appear with the level and when a hole is raised, by the alpha of the
// animation's colour.
TEST_F(FieldRendererTest, CellsFadeInByTheirAnimationsAlpha)
{
    shaped({". ."});
    GameField& field = *mRules;
    field.startCellAppearance();
    field.updateCellAnimations(0.0f);
    std::vector<DrawnQuad> glass = only(frame(), "glass_png");
    ASSERT_EQ(glass.size(), 2u);
    EXPECT_EQ(glass[0].alpha(0), 0) << "the appearance starts clear";
    field.updateCellAnimations(2.0f);
    glass = only(frame(), "glass_png");
    ASSERT_EQ(glass.size(), 2u);
    EXPECT_EQ(glass[1].alpha(3), 255);
    EXPECT_EQ(glass[1].topLeft(), cellPixel(2, 1));

    GameFieldCell& raised = *field.cell(1, 1);
    raised.mSolidity = 1;
    field.animateCellSolidityChange(raised);
    raised.mAnimation->update(0.25f);
    const std::vector<DrawnQuad> half = at(only(frame(), "glass_png"), 1, 1);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_NEAR(half[0].alpha(0), 127, 2);
    EXPECT_NEAR(half[0].alpha(3), 127, 2);
}

TEST_F(FieldRendererTest, ChipsInTotalDarknessAreNotDrawn)
{
    rendererOn(8, 6);
    GameField& field = *mRules;
    place(field, "Torch", 1, 3);
    place(field, "Simple_R", 2, 3);
    place(field, "Simple_G", 7, 6);
    field.mLightMap->update(0.0f);
    field.mPlayTime = 10.0f; // the first seconds' ambient light is over
    const std::vector<DrawnQuad> quads = frame();
    const std::vector<DrawnQuad> chips = only(quads, "chips_png");
    const auto chipAt = [&](int column, int row) {
        return std::count_if(chips.begin(), chips.end(), [&](const DrawnQuad& q) { return q.topLeft() == cellPixel(column, row); });
    };
    EXPECT_GT(chipAt(1, 3), 0) << "the torch";
    EXPECT_GT(chipAt(2, 3), 0) << "beside it";
    EXPECT_EQ(chipAt(7, 6), 0) << "far away";
    EXPECT_TRUE(at(only(quads, "glass_png"), 7, 6).empty()) << "nor its cell";
    const Chip& far = *field.cell(7, 6)->mChip;
    EXPECT_EQ(std::count(far.mCornerLight, far.mCornerLight + 4, 0.0f), 4);

    // In the first seconds of play everything is lit.
    field.mPlayTime = 0.0f;
    const std::vector<DrawnQuad> early = only(frame(), "chips_png");
    EXPECT_TRUE(std::any_of(early.begin(), early.end(), [](const DrawnQuad& q) { return q.topLeft() == cellPixel(7, 6); }));
}

// Drawables of one layer keep the order they were queued in.
TEST_F(FieldRendererTest, TheDrawQueueSortsByLayerKeepingTheQueueOrder)
{
    struct Traced : Drawable {
        Traced(int layer, int id, std::vector<int>& log) : Drawable(layer), mId(id), mLog(log) {}
        void render(int, int) override { mLog.push_back(mId); }
        std::unique_ptr<Drawable> clone() const override { return nullptr; }
        bool isAlive() override { return true; }
        void update(float) override {}
        int mId;
        std::vector<int>& mLog;
    };
    GameFieldRenderer& renderer = rendererOn(2, 2);
    std::vector<int> log;
    std::vector<std::unique_ptr<Traced>> drawables;
    const int layers[] = {2, 1, 2, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        drawables.push_back(std::make_unique<Traced>(layers[i], i, log));
        renderer.addDrawItem(drawables.back().get(), 0, 0);
    }
    renderer.flushDrawQueue();
    EXPECT_EQ(log, (std::vector<int>{3, 1, 4, 0, 2, 5}));
    EXPECT_TRUE(renderer.mDrawQueue.empty());
    EXPECT_GE(renderer.mDrawQueue.capacity(), 1000u);
}

TEST_F(FieldRendererTest, PointTextsRiseSixteenPixelsAndFadeOutInTheirSecond)
{
    GameFieldRenderer& renderer = rendererOn(2, 2);
    renderer.addPointText(25, 100, 200, 1.0f);
    renderer.addPointText(-1, 300, 200, 1.0f);
    const auto text = [&] { return only(frame(), "points_png"); };
    std::vector<DrawnQuad> glyphs = text();
    ASSERT_EQ(glyphs.size(), 4u) << "\"+ 25\"; the text of -1 is empty";
    EXPECT_EQ(glyphs[0].topLeft(), KX::Vector2(100, 200));
    EXPECT_EQ(glyphs[0].alpha(0), 255);

    renderer.update(0.5f);
    mLevel.mVisibility = 0.5f;
    glyphs = text();
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].topLeft(), KX::Vector2(100, 192));
    EXPECT_EQ(glyphs[0].alpha(0), 63);

    renderer.update(0.49f);
    EXPECT_EQ(renderer.mPointTexts.size(), 2u);
    EXPECT_NEAR(renderer.mPointTexts[0].mY, 184.16f, 1e-3f);
    renderer.update(0.02f);
    EXPECT_TRUE(renderer.mPointTexts.empty());
    EXPECT_TRUE(text().empty());
}

TEST_F(FieldRendererTest, DistortionsGrowFadeAndExpireAndDrawOnlyWithTheShader)
{
    GameFieldRenderer& renderer = rendererOn(2, 2);
    const platform::TextureHandle normalMap = mRenderSystem->deviceState()->mNormalMapTexture->mDeviceTexture;
    renderer.addDistortion({200, 150, 0.1f, 0.1f, 0.5f, 0.5f, 0});
    renderer.addDistortion({400, 300, 0.25f, 0.25f, 1.5f, 1.5f, 1});
    renderer.update(0.25f);
    renderer.update(0.25f);
    ASSERT_EQ(renderer.mDistortions.size(), 2u);
    EXPECT_FLOAT_EQ(renderer.mDistortions[0].mScaleX, 2.1f);
    EXPECT_FLOAT_EQ(renderer.mDistortions[1].mScaleY, 0.375f);
    EXPECT_FLOAT_EQ(renderer.mDistortions[1].mRemaining, 1.0f);

    renderer.mDistortionFactor = 0.8f;
    std::vector<DrawnQuad> maps;
    for (const DrawnQuad& quad : frame())
        if (quad.target == normalMap)
            maps.push_back(quad);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1].texture, "normals_png");
    EXPECT_EQ(maps[0].alpha(0), 0) << "the blast at the end of its time";
    // The torch's heat, halfway faded in and two thirds left: 0.8 x 0.5 x (1 / 1.5).
    EXPECT_NEAR(maps[1].alpha(0), int(0.8f * 0.5f / 1.5f * 255.0f), 1);
    const float side = 8 * 0.375f;
    EXPECT_FLOAT_EQ(maps[1].corner[0].x, 400 - side / 2);
    EXPECT_FLOAT_EQ(maps[1].corner[3].y, 300 + side / 2);

    // Without the distortion program the list ages the same and nothing is drawn.
    mRenderSystem->mPixelShaderSupported = false;
    renderer.addDistortion({200, 150, 0.1f, 0.1f, 0.5f, 0.5f, 0});
    renderer.update(0.25f);
    EXPECT_EQ(renderer.mDistortions.size(), 2u);
    for (const DrawnQuad& quad : frame())
        EXPECT_NE(quad.target, normalMap);
    renderer.update(0.3f);
    ASSERT_EQ(renderer.mDistortions.size(), 1u);
    EXPECT_NEAR(renderer.mDistortions[0].mRemaining, 0.45f, 1e-5f);

    renderer.addDistortion({0, 0, 1, 1, 1, 1, 2});
    EXPECT_DEATH(renderer.update(0.0f), "Bad distortion strategy specified");
}

// Live torches send up their heat; the torch list still names records that have died or been
// reused by other chips since the level loaded, and those send nothing.
TEST_F(FieldRendererTest, OnlyLiveTorchesSendUpHeat)
{
    enum Fate { LIVE, DEAD, REUSED };
    for (Fate fate : {LIVE, DEAD, REUSED}) {
        SCOPED_TRACE(fate);
        mRenderer.reset();
        mRules.reset();
        GameFieldRenderer& renderer = rendererOn(6, 6);
        GameField& field = *mRules;
        Chip& torch = place(field, "Torch", 2, 4);
        field.mTorches = {&torch};
        if (fate != LIVE) {
            torch.mDestroyed = true;
            torch.mBehaviors.clear();
        }
        if (fate == REUSED)
            field.mChipManager->initChip(torch, field.mChipManager->mPrototypes.at("Simple_R").get());
        renderer.spawnTorchHeat(0.8f); // past any wait
        if (fate != LIVE) {
            EXPECT_TRUE(renderer.mDistortions.empty());
            continue;
        }
        ASSERT_EQ(renderer.mDistortions.size(), 1u);
        const FieldDistortion& heat = renderer.mDistortions[0];
        EXPECT_EQ(heat.mStrategy, 1);
        EXPECT_FLOAT_EQ(heat.mY, 30 + S * 4.5f);
        EXPECT_GE(heat.mX, 20 + S * 2.5f);
        EXPECT_LE(heat.mX, 20 + S * 3.5f);
        EXPECT_GE(heat.mLife, 1.0f);
        EXPECT_LE(heat.mLife, 1.5f);
        EXPECT_EQ(heat.mLife, heat.mRemaining);
        EXPECT_GE(heat.mScaleX, 0.25f);
        EXPECT_LE(heat.mScaleY, 0.45f);
        // The clock starts again: the next shimmer waits at least half a second.
        renderer.spawnTorchHeat(0.45f);
        EXPECT_EQ(renderer.mDistortions.size(), 1u);
    }
}

TEST_F(FieldRendererTest, TheHintMarksEachCellOfItsGroup)
{
    // One update drops what the effects hold before their first.
    rendererOn(6, 6).update(0.016f);
    GameField& field = *mRules;
    HintFx& hint = *field.mHintFx;
    hint.mCells = {{1.5f, 2.5f}, {4.5f, 5.5f}};
    hint.mVisible = true;
    hint.mEffect->restart();
    hint.mEffect->update(0.2f);
    const auto near = [&](const std::vector<DrawnQuad>& sparks, KX::Vector2 centre) {
        return std::count_if(sparks.begin(), sparks.end(), [&](const DrawnQuad& q) {
            const KX::Vector2 middle = (q.corner[0] + q.corner[3]) * 0.5f;
            return (middle - centre).length() < 10.0f;
        });
    };
    const std::vector<DrawnQuad> sparks = only(frame(), "?");
    EXPECT_GT(near(sparks, field.gridPixel({1.5f, 2.5f})), 0);
    EXPECT_GT(near(sparks, field.gridPixel({4.5f, 5.5f})), 0);
    hint.mVisible = false;
    EXPECT_TRUE(only(frame(), "?").empty());
}

// Every sprite of the field's looks is made with the renderer, so a busy frame makes none.
TEST_F(FieldRendererTest, AFrameCreatesNoSprite)
{
    GameFieldRenderer& renderer = rendererOn(8, 6);
    GameField& field = *mRules;
    for (int row = 1; row <= 6; ++row)
        for (int column = 0; column < 8; ++column)
            if (column != 4 || row != 3)
                place(field, column == 0 && row == 6 ? "Torch" : "Simple_B", column, row);
    field.mTorches = {field.cell(0, 6)->mChip};
    field.mLightMap->update(0.0f);
    field.cell(2, 2)->mSolidity = 3;
    renderer.addPointText(120, 50, 50, 1.0f);
    renderer.addDistortion({100, 100, 0.1f, 0.1f, 0.5f, 0.5f, 0});
    renderer.playComboEffect(4, 60, 60);
    renderer.onNoMoves();
    renderer.addFreezingRing({60, 60, 0.45f, 0.0f, 20.0f});
    renderer.spawnFlightToGoal({60, 60});
    renderer.spawnCurvedFlight({60, 60}, {90, 90}, 1.0f);
    renderer.spawnFieldFx(70, 70);
    // The field's own update may make chips, and their drawables; the renderer's part of a frame
    // makes nothing.
    for (int frame = 0; frame < 10; ++frame) {
        field.update(FRAME);
        const size_t sprites = mSprites->spriteCount();
        renderer.update(FRAME);
        quads([&] {
            renderer.render();
            renderer.mFlyingEffects->render();
        });
        EXPECT_EQ(mSprites->spriteCount(), sprites) << frame;
    }
    EXPECT_FALSE(renderer.mFlyingEffects->mFlights.empty());
}

} // namespace
