// A shipped level in progress drawn by the field renderer on a real OpenGL context (SDL's
// offscreen driver), written as a PNG into the build tree (field-shots/), and checked against
// the draw list the device was handed: cells, chips and borders show where the list puts them,
// and nothing shows where it puts nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "field/behavior.h"
#include "field/chip_manager.h"
#include "field/chip_prototype.h"
#include "field/game_field.h"
#include "field/sprite_drawable.h"
#include "fieldplay/field_player.h"
#include "fieldplay/field_shot.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "render/vertex_array.h"
#include "script/custom_parameters.h"
#include "script/lua_script.h"
#include "support/tee_recording_device.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"

namespace {

// Width and height of the shot in pixels. The readback, the pixel indexing and the recorded boxes
// all share this one pixel grid, so a box can be looked up in the image without scaling.
constexpr int W = FieldShot::WIDTH;
constexpr int H = FieldShot::HEIGHT;

struct Box {
    float left, top, right, bottom;
};

class FieldScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine takes ownership of the tee, which in turn owns the real device. The raw
        // pointer is kept before the tee is handed over, so mDevice is valid only as long as
        // mEngine lives.
        mEngine = std::make_unique<HeadlessEngine>(std::string(KX_RUN_DIR) + "/media/", true,
                                                   HeadlessEngine::Device::OPENGL, [this](auto device) {
                                                       auto tee = std::make_unique<TeeRecordingDevice>(std::move(device));
                                                       mDevice = tee.get();
                                                       return tee;
                                                   });
        mRenderSystem = &mEngine->renderSystem();
    }

    static void savePng(const std::vector<uint8_t>& rgba, const std::string& name)
    {
        const std::filesystem::path folder = std::filesystem::path(KX_TEST_BINARY_DIR) / "field-shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(FieldShot::writePng((folder / name).string(), rgba)) << folder;
    }

    // The quads of every recorded draw of the frame into the scene, with their texture.
    struct Quad {
        platform::TextureHandle texture;
        Box box;      // pixels
        KX::Rect uv;  // texels of the field atlas
    };
    // The atlas size only turns texture coordinates into texels: u = 0.25 on an atlas 1024 wide
    // becomes 256. Quads with another texture are scaled by the same size, so their uv means
    // nothing and callers must compare the texture first.
    std::vector<Quad> recordedQuads(float atlasWidth, float atlasHeight) const
    {
        std::vector<Quad> out;
        const platform::TextureHandle scene = mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture;
        for (const auto& draw : mDevice->mDraws) {
            // Draws into other targets have coordinates that are not scene pixels.
            if (draw.target != scene)
                continue;
            // A quad is four vertices of 24 bytes, 96 in all. An incomplete tail is dropped: 200
            // bytes give quads at 0 and 96, and the last 8 bytes are ignored.
            for (size_t at = 0; at + 96 <= draw.vertices.size(); at += 96) {
                KX::Vertex v[4];
                for (int k = 0; k < 4; ++k) {
                    // The raw bytes go through a one-vertex array so that its own accessor unpacks
                    // them. The format given here has to match the 24-byte stride.
                    KX::VertexArray array(1, 0x15);
                    std::memcpy(array.mVertices.get(), draw.vertices.data() + at + size_t(k) * 24, 24);
                    v[k] = array.vertex(0);
                }
                // The box grows from the first corner over all four, so it bounds the quad
                // whatever the order of its corners. The uv below does depend on that order:
                // corners 0 and 2 are taken as opposite ones.
                Box box{v[0].x, v[0].y, v[0].x, v[0].y};
                for (const KX::Vertex& p : v) {
                    box.left = std::min(box.left, p.x);
                    box.top = std::min(box.top, p.y);
                    box.right = std::max(box.right, p.x);
                    box.bottom = std::max(box.bottom, p.y);
                }
                out.push_back({draw.texture0, box,
                               KX::Rect(v[0].u * atlasWidth, v[0].v * atlasHeight, v[2].u * atlasWidth, v[2].v * atlasHeight)});
            }
        }
        return out;
    }

    static int difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y)
    {
        // Four bytes per pixel, rows from the top. The result sums the red, green and blue
        // differences, 0 to 765, and leaves alpha out. There is no range check, so x and y must
        // lie inside the shot.
        const size_t at = (size_t(y) * W + size_t(x)) * 4;
        return std::abs(a[at] - b[at]) + std::abs(a[at + 1] - b[at + 1]) + std::abs(a[at + 2] - b[at + 2]);
    }

    // The share of the box's inner pixels that differ clearly from the backdrop.
    static float changedShare(const std::vector<uint8_t>& shot, const std::vector<uint8_t>& backdrop, const Box& box)
    {
        // Two pixels are trimmed from each side to keep blended edges and neighbours out: a box
        // from 10 to 20 is sampled at 12 to 17. Parts outside the shot are skipped rather than
        // counted as unchanged.
        int changed = 0, total = 0;
        for (int y = int(box.top) + 2; y < int(box.bottom) - 2; ++y)
            for (int x = int(box.left) + 2; x < int(box.right) - 2; ++x) {
                if (x < 0 || y < 0 || x >= W || y >= H)
                    continue;
                ++total;
                // The threshold applies to the sum of three channels: 4 + 4 + 4 does not count as
                // changed, 5 + 4 + 4 does.
                changed += difference(shot, backdrop, x, y) > 12;
            }
        // A box too small or wholly off the shot has no samples and yields 0, which fails every
        // share asked for below.
        return total ? float(changed) / float(total) : 0.0f;
    }

    std::unique_ptr<HeadlessEngine> mEngine;
    KX::RenderSystem* mRenderSystem = nullptr;
    TeeRecordingDevice* mDevice = nullptr;
};

TEST_F(FieldScreenshotTest, ALevelInProgressShowsItsCellsChipsAndBordersWhereTheyAreDrawn)
{
    FieldPlayer player;
    FieldShot shot(player.field());
    // The shot has to follow the play frame by frame, so the callback is set before play starts.
    player.mOnFrame = [&shot](float dt) { shot.update(dt); };
    const PlayResult result = player.play("level_c_1_2_lua", 1, 12.0f);
    ASSERT_GT(result.mGroups, 0) << "the level is under way";

    // The backdrop alone, then the frame, each with what it was asked to draw.
    KX::Sprite* backdrop = KX::SpriteManager::instance->createSpriteFromTexture(nullptr);
    backdrop->setSize({float(W), float(H)});
    for (int i = 0; i < 4; ++i)
        *backdrop->mVertexColors[size_t(i)] = KX::Color(FieldShot::BACKDROP[i]);
    mRenderSystem->beginFrame();
    backdrop->draw();
    // The backdrop has to reach the scene texture before the pixels are read back.
    mRenderSystem->flush();
    std::vector<uint8_t> plain;
    ASSERT_TRUE(mRenderSystem->device()->readPixels(mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture, 0, 0,
                                                    W, H, plain));
    mRenderSystem->endFrame();
    // Forgets the backdrop's draw, so that the list holds only what render() issues.
    mDevice->mDraws.clear();
    const std::vector<uint8_t> frame = shot.render();
    ASSERT_EQ(frame.size(), size_t(W) * H * 4);
    // Saved before the checks on its content, so the picture is there to look at when they fail.
    savePng(frame, "level_c_1_2_in_progress.png");

    // What each quad of the field atlas is, by its texels.
    const KX::Texture* atlas = KX::TextureManager::instance->findTexture("field_png", "default");
    ASSERT_NE(atlas, nullptr);
    KX::LuaScript cells;
    ASSERT_TRUE(cells.load("cells_sprites", "default"));
    KX::Rect glass;
    ASSERT_TRUE(cells.openTable("Field"));
    ASSERT_TRUE(cells.getRect("SrcRect0", &glass));
    cells.closeTable();
    KX::CustomParameters borders;
    borders.load("Borders", "borders_sprites", "default");
    // A reference into borders, which must outlive its use.
    const std::vector<KX::Rect>& pieces = borders.get<std::vector<KX::Rect>>("rects");
    std::vector<KX::Rect> chips;
    // Gathers the source rectangles of the sprites in four drawable groups of every prototype;
    // other kinds of drawable are skipped. Repeats do no harm, as the list is only searched for a
    // match.
    for (const auto& [name, prototype] : player.field().mChipManager->mPrototypes)
        for (const Behavior& behavior : prototype->mBehaviors)
            for (const auto* group : {&behavior.mOnIdleDrawables, &behavior.mOnSelectDrawables, &behavior.mHotspotDrawables,
                                      &behavior.mInGroupDrawables})
                for (const auto& drawable : *group)
                    if (const auto* sprite = dynamic_cast<const SpriteDrawable*>(drawable.get()))
                        chips.push_back(sprite->mSprite->getSrcRect());
    // Accepts any part of the area, while near below wants all four edges to agree. Half a texel
    // of slack absorbs the rounding of texels to texture coordinates and back.
    const auto inside = [](const KX::Rect& r, const KX::Rect& area) {
        return r.mLeft >= area.mLeft - 0.5f && r.mTop >= area.mTop - 0.5f && r.mRight <= area.mRight + 0.5f &&
               r.mBottom <= area.mBottom + 0.5f;
    };
    const auto near = [](const KX::Rect& a, const KX::Rect& b) {
        return std::abs(a.mLeft - b.mLeft) < 0.5f && std::abs(a.mTop - b.mTop) < 0.5f && std::abs(a.mRight - b.mRight) < 0.5f &&
               std::abs(a.mBottom - b.mBottom) < 0.5f;
    };

    std::vector<Box> glassBoxes, chipBoxes, borderBoxes;
    const std::vector<Quad> quads = recordedQuads(float(atlas->mWidth), float(atlas->mHeight));
    for (const Quad& quad : quads) {
        if (quad.texture != atlas->mDeviceTexture)
            continue;
        // The exact matches come first and the looser containment test last, so each quad lands in
        // one list at most. Atlas quads that match nothing are left out.
        if (std::any_of(pieces.begin(), pieces.end(), [&](const KX::Rect& p) { return near(p, quad.uv); }))
            borderBoxes.push_back(quad.box);
        else if (std::any_of(chips.begin(), chips.end(), [&](const KX::Rect& c) { return near(c, quad.uv); }))
            chipBoxes.push_back(quad.box);
        else if (inside(quad.uv, glass))
            glassBoxes.push_back(quad.box);
    }
    // Without these minimums the share checks below would pass on empty lists, as 0 >= 0.
    EXPECT_GT(glassBoxes.size(), 100u);
    EXPECT_GT(chipBoxes.size(), 100u);
    EXPECT_GT(borderBoxes.size(), 30u);

    // Nearly every chip changes most of its cell; the glass darkens its cell; every border
    // piece shows its frame somewhere in it.
    const auto countAbove = [&](const std::vector<Box>& boxes, float share) {
        return std::count_if(boxes.begin(), boxes.end(), [&](const Box& b) { return changedShare(frame, plain, b) > share; });
    };
    // Whole-number arithmetic rounds the quota down: of 150 chips, 142 must pass. Borders get no
    // such allowance.
    EXPECT_GE(countAbove(chipBoxes, 0.4f), std::ptrdiff_t(chipBoxes.size() * 95 / 100));
    EXPECT_GE(countAbove(glassBoxes, 0.5f), std::ptrdiff_t(glassBoxes.size() * 95 / 100));
    EXPECT_GE(countAbove(borderBoxes, 0.05f), std::ptrdiff_t(borderBoxes.size()));

    // Where the list draws nothing, the backdrop shows untouched.
    int untouched = 0;
    // Samples one pixel in every 8 by 8 block.
    for (int y = 4; y < H; y += 8) {
        for (int x = 4; x < W; x += 8) {
            // The first quad is taken to be the frame's own backdrop, which would cover every
            // sample. The rest count whatever their texture, with a margin of two pixels for soft
            // edges.
            const bool covered = std::any_of(quads.begin() + 1, quads.end(), [&](const Quad& q) {
                return float(x) >= q.box.left - 2 && float(x) <= q.box.right + 2 && float(y) >= q.box.top - 2 &&
                       float(y) <= q.box.bottom + 2;
            });
            if (covered)
                continue;
            ++untouched;
            EXPECT_LE(difference(frame, plain, x, y), 3) << x << ", " << y;
        }
    }
    // Guards against a pass in which hardly any sample was left uncovered to compare.
    EXPECT_GT(untouched, 1000);
}

} // namespace
