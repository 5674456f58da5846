// The field's pictures from the runnable tree: every sprite script the field's drawing reads
// loads, its pictures lie inside their atlases and are not empty, and a sample field made from
// them is drawn on a real OpenGL context (SDL's offscreen driver) into PNGs kept in the build
// tree (field-art/), to be looked at.
#include "field_fixture.h"
#include "sprites/sprite_gl_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "animation/animation.h"
#include "field/drawable.h"
#include "field/draw_item_sink.h"
#include "field/sprite_drawable.h"
#include "files/file_system.h"
#include "render/trail_renderer.h"
#include "script/config_manager.h"
#include "script/custom_parameters.h"
#include "script/lua_script.h"
#include "textures/png_image.h"

namespace {

constexpr int S = 43;
constexpr float PI = 3.14159265f;

// The decoded atlas of a texture resource, to look at the pixels a sprite shows.
struct Atlas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    uint8_t alpha(int x, int y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// What a behaviour queues for the frame, drawn by layer as the field renderer does.
class Queue : public DrawItemSink {
public:
    struct Item {
        Drawable* drawable;
        int x, y, layer;
    };
    void addDrawItem(Drawable* drawable, float x, float y) override
    {
        mItems.push_back({drawable, int(x), int(y), drawable->mLayer});
    }
    void flush(bool draw)
    {
        std::stable_sort(mItems.begin(), mItems.end(), [](const Item& a, const Item& b) { return a.layer < b.layer; });
        for (const Item& item : mItems)
            if (draw)
                item.drawable->render(item.x, item.y);
        mItems.clear();
    }
    std::vector<Item> mItems;
};

// A sample level: '.' a plain cell, '2' and '3' cells with one and two solidity layers, ' ' a
// hole, '#' a blocked cell.
const char* const SHAPE[15] = {
    "   .....22222.....   ", //
    "  ......23332......  ", //
    " .......22222....... ", //
    ".....................", //
    "....#.........#......", //
    "......... .........  ", //
    "......   ..........  ", //
    "......   ...22.......", //
    "...........2332......", //
    "22.........2332......", //
    "33.........22........", //
    ".......... ........ .", //
    ".....................", //
    " ................... ", //
    "  .....  .....  ...  ", //
};

// The media managers on OpenGL, reading the runnable tree's media.
class FieldArtTest : public SpriteGLTest {
protected:
    void SetUp() override
    {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        mSavedRoot = gDataRootPath;
        gDataRootPath = std::string(KX_RUN_DIR) + "/media/";
        mFiles = std::make_unique<KX::FileSystem>();
        mConfig = std::make_unique<KX::ConfigManager>();
        mFiles->loadFileLists();
        mParticles = std::make_unique<KX::ParticleSystem>();
    }

    void TearDown() override
    {
        mField.reset();
        mParticles.reset();
        SpriteGLTest::TearDown();
        mConfig.reset();
        mFiles.reset();
        if (!mSavedRoot.empty())
            gDataRootPath = mSavedRoot;
    }

    KX::Sprite* sprite(const std::string& script, const std::string& table)
    {
        return mSprites->createSprite(script, table, "default");
    }

    // The atlases the field's pictures come from, decoded.
    const Atlas& atlas(const KX::Texture* texture)
    {
        auto found = mAtlases.find(texture);
        if (found != mAtlases.end())
            return found->second;
        Atlas& out = mAtlases[texture];
        std::string name;
        for (const char* atlas : {"field_png", "fog_png", "freezing_ring_png"})
            if (mTextures->findTexture(atlas, "default") == texture)
                name = atlas;
        EXPECT_FALSE(name.empty()) << "a field picture in another texture";
        KX::PngImage image;
        if (name.empty() || image.load(name, "default") == 0)
            return out;
        out.width = image.width();
        out.height = image.height();
        if (image.data())
            out.rgba.assign(image.data(), image.data() + size_t(image.pitch()) * size_t(image.height()));
        return out;
    }

    // The rectangle lies inside the sprite's texture and shows something there.
    void expectShown(const KX::Sprite& sprite, const KX::Rect& rect, const std::string& what)
    {
        SCOPED_TRACE(what);
        const KX::Texture* texture = sprite.firstTexture();
        ASSERT_NE(texture, nullptr);
        const Atlas& pixels = atlas(texture);
        ASSERT_EQ(pixels.width, texture->mWidth);
        ASSERT_GT(rect.width(), 0.0f);
        ASSERT_GT(rect.height(), 0.0f);
        ASSERT_GE(rect.mLeft, 0.0f);
        ASSERT_GE(rect.mTop, 0.0f);
        ASSERT_LE(rect.mRight, float(pixels.width));
        ASSERT_LE(rect.mBottom, float(pixels.height));
        int opaque = 0;
        for (int y = int(rect.mTop); y < int(rect.mBottom); ++y)
            for (int x = int(rect.mLeft); x < int(rect.mRight); ++x)
                opaque += pixels.alpha(x, y) > 0;
        EXPECT_GT(opaque, 0);
    }

    Chip& place(const std::string& prototype, int column, int row)
    {
        Chip& chip = placeChip(*mField, prototype, column, row);
        mChips.push_back(&chip);
        return chip;
    }

    void newField()
    {
        mField = std::make_unique<RecordingField>();
        mField->loadConfig();
        mField->allocateCells();
        mField->mDrawBehaviors = true;
        mField->mOffsetX = mField->mGridOffsetX;
        mField->mOffsetY = mField->mGridOffsetY;
        mField->mLevelAge = 3.0f; // torches have faded in
        mTextures->uploadPending();
    }

    int solidity(int column, int row) const
    {
        if (column < 0 || column >= 21 || row < 1 || row > 15)
            return 0;
        switch (SHAPE[row - 1][column]) {
        case '.':
            return 1;
        case '2':
            return 2;
        case '3':
            return 3;
        case '#':
            return -1;
        default:
            return 0;
        }
    }
    bool playable(int column, int row) const { return solidity(column, row) >= 1; }

    void drawQuad(KX::Sprite& sprite, float x, float y, const KX::Rect* source, const uint32_t corners[4])
    {
        if (source)
            sprite.setSrcRect(0, *source, true);
        sprite.setPosition(x, y);
        for (int i = 0; i < 4 && i < int(sprite.mVertexColors.size()); ++i)
            *sprite.mVertexColors[size_t(i)] = KX::Color(corners[i]);
        sprite.draw();
    }

    static uint32_t white(float alpha)
    {
        return (uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24) | 0xFFFFFFu;
    }

    // The light at a cell corner: everywhere, or only near the torches.
    float light(float x, float y) const
    {
        if (!mDark)
            return 1.0f;
        float best = 0.0f;
        for (const auto& [column, row] : mTorchCells) {
            const float d = std::hypot(x - float(column) - 0.5f, y - float(row) - 0.5f);
            best = std::max(best, std::clamp(1.6f - d / 2.6f, 0.0f, 1.0f));
        }
        return best;
    }

    void drawBackdrop()
    {
        KX::Sprite* backdrop = mSprites->createSpriteFromTexture(nullptr);
        backdrop->setSize({1024.0f, 768.0f});
        const uint32_t colors[4] = {0xFF2A2070, 0xFF1A1650, 0xFF120E38, 0xFF0A0822};
        drawQuad(*backdrop, 0, 0, nullptr, colors);
    }

    // Three drifting layers over every cell that is not a hole, after a few seconds of drift.
    // The sprites the field renderer makes, made before the frame so that their textures are
    // on the device when it draws.
    void makeFieldSprites()
    {
        KX::LuaScript script;
        ASSERT_TRUE(script.load("cells_sprites", "default"));
        ASSERT_TRUE(script.openTable("CellSprites"));
        for (KX::LuaTableIterator entry(script); entry; entry.next()) {
            ASSERT_TRUE(script.openCurrentTable());
            mPanes.push_back(mSprites->createSpriteFromTable(script));
            script.closeTable();
        }
        script.closeTable();
        mFieldSprite = sprite("cells_sprites", "Field");
        mFieldOrigin = mFieldSprite->getSrcRect();
        mTorchCellSprite = sprite("cells_sprites", "TorchCell");
        mBorderSprite = sprite("borders_sprites", "Borders");
        for (int k = 0; k < 3; ++k)
            mFog[k] = sprite("fog_sprites", "s_layer" + std::to_string(k) + "_png");
        mTextures->uploadPending();
    }

    void drawFog(float time)
    {
        KX::Sprite* const* layers = mFog;
        const KX::Vector2 offsets[3] = {{0, 0}, {7.5f * time, 0}, {-5.5f * time, 2.75f * time}};
        const float wave = 0.5f * 180.0f / PI;
        for (int row = 1; row <= 15; ++row) {
            for (int column = 0; column < 21; ++column) {
                if (solidity(column, row) == 0)
                    continue;
                const float x = float(S * column + mField->mGridOffsetX), y = float(S * row + mField->mGridOffsetY);
                for (int k = 0; k < 3; ++k) {
                    KX::Sprite& layer = *layers[k];
                    layer.setSize({float(S), float(S)});
                    const float u = float(int(x) % 512) - offsets[k].x, v = float(int(y) % 512) - offsets[k].y;
                    layer.setSrcRect(0, KX::Rect(u, v, u + S, v + S), true);
                    if (k > 0) {
                        const float phase = k == 1 ? 0.0f : 3.0f;
                        for (unsigned r = 0; r <= 1; ++r) {
                            layer.getVertexTexCoord(0, r).y += wave * std::sin(2.25f * float(column) + phase);
                            layer.getVertexTexCoord(1, r).y += wave * std::sin(2.25f * float(column + 1) + phase);
                        }
                        layer.markDirty();
                    }
                    const float a = k == 2 ? 0.4f : 1.0f;
                    const uint32_t colors[4] = {white(a), white(a), white(a), white(a)};
                    drawQuad(layer, x, y, nullptr, colors);
                }
            }
        }
    }

    void drawCells()
    {
        const std::vector<KX::Sprite*>& panes = mPanes;
        KX::Sprite* field = mFieldSprite;
        KX::Sprite* torchCell = mTorchCellSprite;
        const KX::Rect origin = mFieldOrigin;
        field->setSize({float(S), float(S)});
        for (int row = 1; row <= 15; ++row) {
            for (int column = 0; column < 21; ++column) {
                const int s = solidity(column, row);
                const GameFieldCell* cell = mField->cell(column, row);
                if (s <= 0 || (cell->mChip && cell->mChip->mHasTorch))
                    continue;
                const float x = float(column * S + mField->mOffsetX), y = float(row * S + mField->mOffsetY);
                const uint32_t colors[4] = {white(light(float(column), float(row))), white(light(float(column + 1), float(row))),
                                            white(light(float(column), float(row + 1))),
                                            white(light(float(column + 1), float(row + 1)))};
                if (s == 1) {
                    const float u = float(column * S) + origin.mLeft, v = float((row - 1) * S) + origin.mTop;
                    const KX::Rect window(u, v, u + S, v + S);
                    drawQuad(*field, x, y, &window, colors);
                } else if (s <= int(panes.size())) {
                    drawQuad(*panes[size_t(s - 1)], x, y, nullptr, colors);
                }
                if (nearTorch(column, row))
                    drawQuad(*torchCell, x, y, nullptr, colors);
            }
        }
    }

    bool nearTorch(int column, int row) const
    {
        for (const auto& [c, r] : mTorchCells) {
            const float d = std::hypot(float(column - c), float(row - r));
            if (d > 1.0f && d < 3.0f)
                return true;
        }
        return false;
    }

    // The frame round the playable cells, by the pattern of playable neighbours.
    void drawBorders()
    {
        KX::Sprite* border = mBorderSprite;
        KX::CustomParameters parameters;
        parameters.load("Borders", "borders_sprites", "default");
        const std::vector<KX::Rect>& rects = parameters.get<std::vector<KX::Rect>>("rects");
        ASSERT_GE(rects.size(), 17u);
        // Patterns (left, up, right, down) in the order of the pieces, and what each draws.
        const int masks[15][4] = {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 0},
                                  {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}, {0, 1, 0, 0},
                                  {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}};
        const std::vector<int> pieces[15] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {10, 11}, {8, 9}};
        const uint32_t colors[4] = {white(1), white(1), white(1), white(1)};
        for (int y = 0; y <= 16; ++y) {
            for (int x = -1; x <= 21; ++x) {
                const float px = float(x * S + mField->mOffsetX), py = float(y * S + mField->mOffsetY);
                const bool l = playable(x - 1, y), u = playable(x, y - 1), r = playable(x + 1, y), d = playable(x, y + 1);
                if (playable(x, y)) {
                    const struct {
                        bool draw;
                        int piece;
                        float dx, dy;
                    } corners[4] = {{!l && !u && !playable(x - 1, y - 1), 13, -S, -S},
                                    {!u && !r && !playable(x + 1, y - 1), 14, S, -S},
                                    {!l && !d && !playable(x - 1, y + 1), 15, -S, S},
                                    {!r && !d && !playable(x + 1, y + 1), 16, S, S}};
                    for (const auto& c : corners)
                        if (c.draw)
                            drawQuad(*border, px + c.dx, py + c.dy, &rects[size_t(c.piece)], colors);
                    continue;
                }
                for (int m = 0; m < 15; ++m) {
                    if (masks[m][0] == l && masks[m][1] == u && masks[m][2] == r && masks[m][3] == d) {
                        for (int piece : pieces[m])
                            drawQuad(*border, px, py, &rects[size_t(piece)], colors);
                    }
                }
            }
        }
    }

    // The chips through their behaviours' drawables, after a short while of play so that
    // animations and effects are under way.
    void drawChips()
    {
        Queue queue;
        const auto queueAll = [&]() {
            for (Chip* chip : mChips) {
                const int x = int(float(S) * chip->mPosition.x) + mField->mOffsetX - S / 2;
                const int y = int(float(S) * chip->mPosition.y) + mField->mOffsetY - S / 2;
                chip->mCornerLight[0] = light(chip->mPosition.x - 0.5f, chip->mPosition.y - 0.5f);
                chip->mCornerLight[1] = light(chip->mPosition.x + 0.5f, chip->mPosition.y - 0.5f);
                chip->mCornerLight[2] = light(chip->mPosition.x - 0.5f, chip->mPosition.y + 0.5f);
                chip->mCornerLight[3] = light(chip->mPosition.x + 0.5f, chip->mPosition.y + 0.5f);
                if (chip->mCornerLight[0] + chip->mCornerLight[1] + chip->mCornerLight[2] + chip->mCornerLight[3] > 0.0f)
                    chip->mBehaviors.render(queue, *mField, *chip, x, y, 1.0f);
            }
        };
        queueAll();
        queue.flush(false);
        for (int step = 0; step < 8; ++step)
            for (Chip* chip : mChips)
                chip->mBehaviors.update(*chip, 0.05f);
        queueAll();
        queue.flush(true);
    }

    void savePng(const std::string& name)
    {
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(mRenderSystem->device()->readPixels(mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture, 0,
                                                        0, 1024, 768, rgba));
        ASSERT_EQ(rgba.size(), size_t(1024 * 768 * 4));
        mScene = rgba;
        fixtures::PngSpec desc;
        desc.width = 1024;
        desc.height = 768;
        desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        desc.samples = rgba;
        for (size_t i = 3; i < desc.samples.size(); i += 4)
            desc.samples[i] = 255;
        const std::string folder = std::string(KX_TEST_BINARY_DIR) + "/field-art";
        std::filesystem::create_directories(folder);
        const fixtures::Bytes bytes = fixtures::writePng(desc);
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_TRUE(bool(out)) << folder;
    }

    Rgb scene(int x, int y) const
    {
        const uint8_t* p = &mScene[(size_t(y) * 1024 + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    std::string mSavedRoot;
    std::unique_ptr<KX::FileSystem> mFiles;
    std::unique_ptr<KX::ConfigManager> mConfig;
    KX::ObjectFactory mFactory; // made before the particle system, which registers its classes
    std::unique_ptr<KX::ParticleSystem> mParticles;
    std::unique_ptr<RecordingField> mField;
    std::vector<Chip*> mChips;
    std::vector<KX::Sprite*> mPanes;
    KX::Sprite* mFieldSprite = nullptr;
    KX::Rect mFieldOrigin;
    KX::Sprite* mTorchCellSprite = nullptr;
    KX::Sprite* mBorderSprite = nullptr;
    KX::Sprite* mFog[3] = {};
    std::vector<std::pair<int, int>> mTorchCells;
    bool mDark = false; // lit only near the torches
    std::map<const KX::Texture*, Atlas> mAtlases;
    std::vector<uint8_t> mScene;
};

// Where the sample level puts its special chips; the other playable cells get plain gems.
struct Placement {
    const char* prototype;
    int column, row;
};
const Placement SPECIALS[] = {
    {"Bomb_R", 4, 1}, {"Time_B", 17, 1}, {"Cross_G", 14, 2}, {"BigBomb_M", 15, 3}, {"GroupDestroyer_Y", 10, 4},
    {"IceSingle_R", 1, 4}, {"IceMedium_G", 2, 4}, {"IceDouble_B", 3, 4}, {"ChainSingle_Y", 5, 8},
    {"ChainDouble_M", 4, 9}, {"ChainSingleType2_R", 3, 9}, {"WallTopLeft", 16, 6}, {"WallCentral", 17, 6},
    {"WallTopRight", 18, 6}, {"WallBottomLeft", 16, 7}, {"DoubleWall", 17, 7}, {"WallBottomRight", 18, 7},
    {"ColoredWall_B", 12, 12}, {"ColoredWall_R", 13, 12}, {"Metal", 4, 6}, {"Metal", 14, 6}, {"Torch", 18, 11},
    {"FakeTorch", 2, 13}, {"FreezingSource", 7, 13}, {"IceSingle_Y", 6, 13}, {"IceSingle_M", 8, 13},
    {"IceMedium_B", 7, 12}, {"IceDouble_R", 7, 14}, {"LevelGoal", 19, 4}, {"LevelGoal", 5, 14},
    {"FieldSolidity", 10, 6}, {"Bomb_Y", 19, 9}, {"Cross_M", 1, 12}, {"Time_R", 16, 13}, {"GroupDestroyer_B", 12, 14},
    {"BigBomb_G", 9, 3}, {"ChainSingle_B", 15, 12},
};
// Cells left empty, to show their glass.
const std::pair<int, int> EMPTY[] = {{8, 1}, {9, 2}, {10, 2}, {12, 9}, {0, 10}, {0, 11}, {1, 11}, {11, 11}, {17, 14}};
// A hovered group and a group a click would take.
const std::pair<int, int> SELECTED[] = {{5, 10}, {6, 10}, {6, 11}, {7, 11}};
const std::pair<int, int> IN_GROUP[] = {{8, 12}, {9, 12}, {8, 11}};

class SampleField : public FieldArtTest {
protected:
    void layOut()
    {
        newField();
        const auto listed = [](const auto& list, int column, int row) {
            return std::find(std::begin(list), std::end(list), std::pair<int, int>(column, row)) != std::end(list);
        };
        static const char* const colours[] = {"_R", "_G", "_B", "_Y", "_M"};
        uint32_t seed = 12345;
        for (int row = 1; row <= 15; ++row) {
            for (int column = 0; column < 21; ++column) {
                mField->cell(column, row)->mSolidity = solidity(column, row);
                seed = seed * 1103515245u + 12345u;
                if (!playable(column, row) || listed(EMPTY, column, row))
                    continue;
                const auto special = std::find_if(std::begin(SPECIALS), std::end(SPECIALS), [&](const Placement& p) {
                    return p.column == column && p.row == row;
                });
                if (special != std::end(SPECIALS)) {
                    Chip& chip = place(special->prototype, column, row);
                    if (chip.mHasTorch && GameField::isTorch(chip))
                        mTorchCells.emplace_back(column, row);
                    continue;
                }
                if (listed(SELECTED, column, row)) {
                    place("Simple_M", column, row).mSelected = true;
                } else if (listed(IN_GROUP, column, row)) {
                    place("Simple_G", column, row).mInGroup = true;
                } else {
                    place(std::string("Simple") + colours[(seed >> 16) % 5], column, row);
                }
            }
        }
        // The shine is passing over the top-left corner.
        mField->mChipHotspotTime = 0.3f;
        makeFieldSprites();
    }

    // Everything the field renderer draws below its effects, in its order.
    void drawField(bool fog)
    {
        mTextures->uploadPending();
        mRenderSystem->beginFrame();
        drawBackdrop();
        if (fog)
            drawFog(4.0f);
        drawCells();
        drawBorders();
        drawChips();
        mRenderSystem->endFrame();
    }
};

TEST_F(FieldArtTest, SpriteScriptsTheFieldReadsShowTheirPictures)
{
    newField();
    const RecordingField& f = *mField;

    // Cells: a picture per solidity up to 3, and the field's glass big enough for one window
    // per cell of the grid.
    KX::LuaScript cells;
    ASSERT_TRUE(cells.load("cells_sprites", "default"));
    ASSERT_TRUE(cells.openTable("CellSprites"));
    int panes = 0;
    for (KX::LuaTableIterator entry(cells); entry; entry.next()) {
        ASSERT_TRUE(cells.openCurrentTable());
        const KX::Sprite* pane = mSprites->createSpriteFromTable(cells);
        expectShown(*pane, pane->getSrcRect(), "CellSprites " + std::to_string(++panes));
        EXPECT_EQ(pane->mSize, KX::Vector2(float(S), float(S)));
        cells.closeTable();
    }
    cells.closeTable();
    EXPECT_GE(panes, 3);
    const KX::Sprite* field = sprite("cells_sprites", "Field");
    expectShown(*field, field->getSrcRect(), "Field");
    EXPECT_GE(field->getSrcRect().width(), float(f.mGridWidth * f.mCellSize));
    EXPECT_GE(field->getSrcRect().height(), float(f.mGridHeight * f.mCellSize));
    const KX::Sprite* torchCell = sprite("cells_sprites", "TorchCell");
    expectShown(*torchCell, torchCell->getSrcRect(), "TorchCell");

    // Borders: 17 pieces of one cell each.
    const KX::Sprite* border = sprite("borders_sprites", "Borders");
    EXPECT_EQ(border->mSize, KX::Vector2(float(S), float(S)));
    KX::CustomParameters parameters;
    parameters.load("Borders", "borders_sprites", "default");
    const std::vector<KX::Rect>& rects = parameters.get<std::vector<KX::Rect>>("rects");
    ASSERT_EQ(rects.size(), 17u);
    for (size_t i = 0; i < rects.size(); ++i) {
        expectShown(*border, rects[i], "border piece " + std::to_string(i));
        EXPECT_EQ(rects[i].width(), float(S));
        EXPECT_EQ(rects[i].height(), float(S));
    }

    // Cell hotspots: an animation over pictures of the atlas that ends on the picture the
    // sprite rests on, so the pane does not jump when it stops.
    for (const char* table : {"s_bluecell_hotspot_animation", "s_redcell_hotspot_animation"}) {
        SCOPED_TRACE(table);
        KX::Sprite* hotspot = sprite("cell_hotspot_animation_sprites", table);
        const KX::Rect resting = hotspot->getSrcRect();
        KX::Animation animation;
        hotspot->bindToAnimation(animation);
        ASSERT_TRUE(animation.load("cell_hotspot_animation_sprites", "default", table));
        ASSERT_GT(animation.frameCount(), 2u);
        EXPECT_GT(animation.mTotalTime, 0.0f);
        EXPECT_LT(animation.mTotalTime, f.mCellHotspotPeriod);
        EXPECT_FALSE(animation.mLooped);
        for (int i = 0; i < int(animation.frameCount()); ++i)
            expectShown(*hotspot, animation.getKeyValue<KX::Rect>("SrcRect0", i), "frame " + std::to_string(i));
        EXPECT_EQ(animation.getKeyValue<KX::Rect>("SrcRect0", int(animation.frameCount()) - 1), resting);
    }

    // Fog: the three layers are one seamless 512-pixel tile, a whole texture so that it wraps,
    // and one texture so that the layers of a cell, drawn one after the other, stay one batch.
    const KX::Texture* fogTexture = nullptr;
    for (const char* table : {"s_layer0_png", "s_layer1_png", "s_layer2_png"}) {
        SCOPED_TRACE(table);
        const KX::Sprite* layer = sprite("fog_sprites", table);
        expectShown(*layer, layer->getSrcRect(), table);
        ASSERT_NE(layer->firstTexture(), nullptr);
        EXPECT_EQ(layer->firstTexture()->mWidth, 512);
        EXPECT_EQ(layer->firstTexture()->mHeight, 512);
        EXPECT_EQ(layer->getSrcRect(), KX::Rect(0, 0, 512, 512));
        if (fogTexture) {
            EXPECT_EQ(layer->firstTexture(), fogTexture);
        }
        fogTexture = layer->firstTexture();
    }
    {
        // Across the wrap the tile changes no more than between two neighbouring rows or
        // columns inside it.
        const Atlas& fog = atlas(fogTexture);
        const auto step = [&](int x0, int y0, int x1, int y1) {
            double sum = 0;
            for (int i = 0; i < 512; ++i)
                for (int c = 0; c < 4; ++c)
                    sum += std::abs(int(fog.at(x0 ? x0 : i, y0 ? y0 : i)[c]) - int(fog.at(x1 ? x1 : i, y1 ? y1 : i)[c]));
            return sum / 512;
        };
        // Column 511 against column 0, row 511 against row 0 (a zero picks the running index).
        const double acrossColumns = [&] {
            double sum = 0;
            for (int y = 0; y < 512; ++y)
                for (int c = 0; c < 4; ++c)
                    sum += std::abs(int(fog.at(511, y)[c]) - int(fog.at(0, y)[c]));
            return sum / 512;
        }();
        const double acrossRows = [&] {
            double sum = 0;
            for (int x = 0; x < 512; ++x)
                for (int c = 0; c < 4; ++c)
                    sum += std::abs(int(fog.at(x, 511)[c]) - int(fog.at(x, 0)[c]));
            return sum / 512;
        }();
        const double inside = (step(256, 0, 255, 0) + step(0, 256, 0, 255)) / 2;
        EXPECT_LE(acrossColumns, 2 * inside + 1);
        EXPECT_LE(acrossRows, 2 * inside + 1);
    }

    // Normal maps: clear at their edges, so a distortion has no visible border, and neutral on
    // the whole, so it does not push the picture one way.
    for (const char* table : {"explosion_normalmap", "fire_normalmap"}) {
        SCOPED_TRACE(table);
        const KX::Sprite* map = sprite("normalmaps_sprites", table);
        const KX::Rect r = map->getSrcRect();
        expectShown(*map, r, table);
        const Atlas& pixels = atlas(map->firstTexture());
        double weight = 0, red = 0, green = 0;
        for (int y = int(r.mTop); y < int(r.mBottom); ++y) {
            for (int x = int(r.mLeft); x < int(r.mRight); ++x) {
                const uint8_t* p = pixels.at(x, y);
                if (x == int(r.mLeft) || y == int(r.mTop) || x == int(r.mRight) - 1 || y == int(r.mBottom) - 1) {
                    EXPECT_LE(p[3], 8) << x << ", " << y;
                }
                weight += p[3];
                red += p[3] * double(p[0]);
                green += p[3] * double(p[1]);
            }
        }
        ASSERT_GT(weight, 0);
        EXPECT_NEAR(red / weight, 127, 4);
        EXPECT_NEAR(green / weight, 127, 4);
    }

    // Trails: the head (right) brighter than the tail (left); the height is the half width.
    for (const auto& [script, table] : {std::pair{"trail_sprites", "s_trail_png"},
                                        std::pair{"trail_group_destroyer_sprites", "s_trail_group_destroyer_png"}}) {
        SCOPED_TRACE(table);
        const KX::Sprite* trail = sprite(script, table);
        const KX::Rect r = trail->getSrcRect();
        expectShown(*trail, r, table);
        const Atlas& pixels = atlas(trail->firstTexture());
        const int middle = int(r.mTop + r.height() / 2);
        EXPECT_LE(pixels.alpha(int(r.mLeft), middle), 16);
        EXPECT_GE(pixels.alpha(int(r.mRight) - 1, middle), 200);
        EXPECT_GT(trail->mSize.y, 0.0f);
    }

    // The freezing ring's source rectangles are scaled by the sprite's width from the
    // texture's corner: the sprite is the whole texture.
    const KX::Sprite* ring = sprite("freezing_ring_sprites", "s_freezing_ring");
    expectShown(*ring, ring->getSrcRect(), "s_freezing_ring");
    ASSERT_NE(ring->firstTexture(), nullptr);
    EXPECT_EQ(ring->mSize.x, float(ring->firstTexture()->mWidth));
    EXPECT_EQ(ring->getSrcRect(), KX::Rect(0, 0, float(ring->firstTexture()->mWidth), float(ring->firstTexture()->mHeight)));
}

// Every chip sprite shows a picture, and the chips, cells, borders and hotspots share one
// texture, so the field's cells and chips go to the device in as few batches as it holds.
TEST_F(SampleField, ChipsCellsAndBordersDrawFromOneAtlas)
{
    layOut();
    const KX::Texture* texture = sprite("cells_sprites", "Field")->firstTexture();
    ASSERT_NE(texture, nullptr);
    for (const auto& [script, table] :
         {std::pair{"cells_sprites", "TorchCell"}, std::pair{"borders_sprites", "Borders"},
          std::pair{"cell_hotspot_animation_sprites", "s_bluecell_hotspot_animation"},
          std::pair{"cell_hotspot_animation_sprites", "s_redcell_hotspot_animation"}})
        EXPECT_EQ(sprite(script, table)->firstTexture(), texture) << table;
    size_t sprites = 0;
    for (const auto& [name, prototype] : mField->mChipManager->mPrototypes) {
        for (const Behavior& behavior : prototype->mBehaviors) {
            for (const auto* group : {&behavior.mOnIdleDrawables, &behavior.mOnSelectDrawables, &behavior.mHotspotDrawables,
                                      &behavior.mInGroupDrawables}) {
                for (const auto& drawable : *group) {
                    const auto* picture = dynamic_cast<const SpriteDrawable*>(drawable.get());
                    if (!picture)
                        continue;
                    ++sprites;
                    EXPECT_EQ(picture->mSprite->firstTexture(), texture) << name;
                    expectShown(*picture->mSprite, picture->mSprite->getSrcRect(), name);
                }
            }
        }
    }
    EXPECT_GT(sprites, 100u);

    // Drawn without the effects (particle drawables): only the batch's room splits them.
    mTextures->uploadPending();
    mRenderSystem->beginFrame();
    drawCells();
    drawBorders();
    Queue queue;
    for (Chip* chip : mChips) {
        const int x = int(float(S) * chip->mPosition.x) + mField->mOffsetX - S / 2;
        const int y = int(float(S) * chip->mPosition.y) + mField->mOffsetY - S / 2;
        for (int i = 0; i < 4; ++i)
            chip->mCornerLight[i] = 1.0f;
        chip->mBehaviors.render(queue, *mField, *chip, x, y, 1.0f);
    }
    std::erase_if(queue.mItems, [](const Queue::Item& item) { return !dynamic_cast<SpriteDrawable*>(item.drawable); });
    queue.flush(true);
    mRenderSystem->flush();
    const int quads = mRenderSystem->mTriesCount / 2;
    EXPECT_GT(quads, 600);
    EXPECT_LE(mRenderSystem->mDipCount, (quads + KX::RenderSystem::MAX_QUADS - 1) / KX::RenderSystem::MAX_QUADS);
    mRenderSystem->endFrame();
}

// The sample field of every kind of chip on cells of each solidity inside an irregular frame,
// and the same field on a torch level, dark but for the torches and under drifting fog.
TEST_F(SampleField, SampleFieldsAreDrawnFromTheAtlases)
{
    layOut();
    drawField(false);
    savePng("sample_field.png");
    const auto centre = [&](int column, int row) {
        return scene(mField->mGridOffsetX + column * S + S / 2, mField->mGridOffsetY + row * S + S / 2);
    };
    const auto brightness = [](const Rgb& c) { return c.r + c.g + c.b; };
    // An empty cell of one layer shows its blue pane; of two, the rose one over it.
    EXPECT_GT(centre(8, 1).b, centre(8, 1).r + 40) << centre(8, 1);
    EXPECT_GT(centre(12, 9).r, centre(12, 9).g + 40) << centre(12, 9);
    // Inside a wide hole only the backdrop shows, as left of the grid; the frame runs along its
    // edge.
    const Rgb hole = centre(7, 7);
    const Rgb outside = scene(4, mField->mGridOffsetY + 7 * S + S / 2);
    EXPECT_NEAR(brightness(hole), brightness(outside), 30) << hole << outside;
    const Rgb rim = scene(mField->mGridOffsetX + 7 * S + S / 2, mField->mGridOffsetY + 7 * S + 3);
    EXPECT_GT(brightness(rim), 450) << rim;
    // A plain gem in the middle of its cell is bright and saturated.
    const Rgb gem = centre(3, 5);
    EXPECT_GT(std::max({gem.r, gem.g, gem.b}) - std::min({gem.r, gem.g, gem.b}), 80) << gem;
    // Cells a torch reaches glow warm at their edges.
    const Rgb warm = scene(mField->mGridOffsetX + 16 * S + 2, mField->mGridOffsetY + 11 * S + S / 2);
    EXPECT_GT(warm.r, warm.b + 40) << warm;

    mDark = true;
    mTorchCells.emplace_back(5, 3);
    place("Torch", 5, 3);
    mTorchCells.emplace_back(12, 11);
    drawField(true);
    savePng("sample_torch_field.png");
    // Far from the torches the cells are dark and the fog lies over them.
    const Rgb dark = centre(19, 3);
    EXPECT_GT(brightness(dark), brightness(hole) + 30) << dark;
    EXPECT_LT(brightness(dark), 500) << dark;
}

} // namespace
