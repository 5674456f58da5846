/*
 * Turns what the recording device was told to draw into a list of named quads, so that a test can
 * ask which picture was drawn where, how opaque and from which part of its texture. SetUp
 * registers the pictures and the scripts that use them, and rendererOn then makes the renderer
 * over a fresh field. A frame is captured by quads, which runs a drawing function and decodes the
 * recorded vertex bytes; frame does this for the whole renderer and only narrows the result to one
 * texture.
 */
#pragma once

#include <cstring>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "field/game_field_renderer.h"
#include "field_rules_fixture.h"
#include "ui/ui_font_manager.h"

// A quad as the device drew it: its texture by resource name, its corners and their colours
// (top left, top right, bottom left, bottom right) and its texture rectangle in texels.
struct DrawnQuad {
    std::string texture; // "" untextured, "?" a texture the fixture does not know
    // The texture drawn into, which lets a test separate quads that go to the normal map from the
    // others.
    platform::TextureHandle target = 0;
    KX::Vector2 corner[4];
    uint32_t color[4] = {0, 0, 0, 0};
    KX::Rect texels;

    // The colours hold alpha in their top byte; k follows the corner order above.
    int alpha(int k) const { return int(color[k] >> 24); }
    KX::Vector2 topLeft() const { return corner[0]; }
};

// Lets a failed comparison print a quad in readable form.
inline std::ostream& operator<<(std::ostream& out, const DrawnQuad& quad)
{
    return out << quad.texture << " at " << quad.topLeft().x << ", " << quad.topLeft().y;
}

// The field renderer over a real field on the rules prototypes (cell size 10, origin (20, 30)),
// with sprite scripts of its own whose pictures each have a texture of their own, so that a
// recorded quad tells which picture it is.
class RendererTest : public RulesTest {
protected:
    static constexpr int S = 10;

    // The base comes first because it sets up the media and scripts that the calls below add to.
    // Everything is registered before a test makes its renderer.
    void SetUp() override
    {
        RulesTest::SetUp();
        mFonts = std::make_unique<KX::UIFontManager>();
        texture("pane1_png", 10, 10);
        texture("pane2_png", 10, 10);
        texture("pane3_png", 10, 10);
        texture("glass_png", 64, 64);
        texture("torch_cell_png", 10, 10);
        texture("hotspot_png", 20, 10);
        texture("borders_png", 170, 10);
        texture("fog_png", 32, 32);
        texture("normals_png", 16, 16);
        texture("trail_png", 16, 4);
        texture("ring_png", 64, 64);
        texture("points_png", 64, 8);
        cellSprites(3);
        std::string rects;
        // Seventeen pieces lie side by side, 10 texels wide, which fills the 170 of the texture.
        // Piece 3 is {30, 0, 40, 10}, so the left texel divided by 10 gives the piece back.
        for (int i = 0; i < 17; ++i)
            rects += "{" + std::to_string(10 * i) + ", 0, " + std::to_string(10 * i + 10) + ", 10}, ";
        addScript("borders_sprites", "Borders = { Image0 = 'borders_png', SrcRect0 = {0, 0, 10, 10}, Size = {10, 10},"
                                     " CustomParameters = { { name = 'rects', type = 'array_rect', value = { " +
                                         rects + "} } } }\n");
        std::string hotspots;
        for (const char* name : {"s_bluecell_hotspot_animation", "s_redcell_hotspot_animation"})
            hotspots += std::string(name) +
                        " = { Image0 = 'hotspot_png', SrcRect0 = {0, 0, 10, 10}, Size = {10, 10}, Animation = { loop = 0,"
                        " Frames = { { duration = 0.5, SrcRect0 = {10, 0, 20, 10} }, { duration = 0, SrcRect0 = {0, 0, 10, "
                        "10} } } } }\n";
        addScript("cell_hotspot_animation_sprites", hotspots);
        std::string fog;
        for (int k = 0; k < 3; ++k)
            fog += "s_layer" + std::to_string(k) + "_png = { Image0 = 'fog_png', Size = {512, 512} }\n";
        addScript("fog_sprites", fog);
        // Both maps share one picture but differ in size, so the side of a drawn quad tells which
        // one it is.
        addScript("normalmaps_sprites", "explosion_normalmap = { Image0 = 'normals_png', Size = {16, 16} }\n"
                                        "fire_normalmap = { Image0 = 'normals_png', Size = {8, 8} }\n");
        addScript("trail_sprites", "s_trail_png = { Image0 = 'trail_png', Size = {16, 4} }\n");
        addScript("trail_group_destroyer_sprites", "s_trail_group_destroyer_png = { Image0 = 'trail_png', Size = {16, 4} }\n");
        addScript("freezing_ring_sprites", "s_freezing_ring = { Image0 = 'ring_png' }\n");
        addScript("flying_effects_cfg", "FlyingEffects = { destination = {500, 100}, pivot = {100, 100} }\n");
        // Glyphs 4 x 8 for the line feed, the blank, "+" and the digits.
        std::string glyphs = "{ 10, 0, 0, 4, 8 }, { 32, 4, 0, 4, 8 }, { 43, 8, 0, 4, 8 }, ";
        for (int digit = 0; digit < 10; ++digit)
            glyphs += "{ " + std::to_string(48 + digit) + ", " + std::to_string(12 + 4 * digit) + ", 0, 4, 8 }, ";
        addScript("font_points_fnt", "Image = 'points_png'\nCharList = { " + glyphs + "}\n");
        // One effect for each combo count from 3 to 11, nine in all.
        for (int combo = 3; combo <= 11; ++combo)
            effect("combo" + std::to_string(combo) + "_fx");
        effect("field_fx");
        effect("no_moves_fx");
    }

    void TearDown() override
    {
        // The renderer refers to the field and uses what the base owns, so it goes before the base
        // takes that down.
        mRenderer.reset();
        mFonts.reset();
        RulesTest::TearDown();
    }

    void texture(const std::string& name, int width, int height)
    {
        mMedia.add(name, "default", solidPng(width, height, 0xFFFFFFFF, 0xFFFFFFFF));
        // A texture whose name is not kept here comes out of quads as "?".
        mTextureNames.push_back(name);
    }

    // "CellSprites" with the first count panes, and the field's glass and the torch overlay.
    void cellSprites(int count)
    {
        std::string panes;
        for (int i = 1; i <= count; ++i)
            panes += "{ Image0 = 'pane" + std::to_string(i) + "_png', Size = {10, 10} }, ";
        addScript("cells_sprites", "CellSprites = { " + panes +
                                       "}\nField = { Image0 = 'glass_png', SrcRect0 = {2, 2, 62, 52}, Size = {60, 50} }\n"
                                       "TorchCell = { Image0 = 'torch_cell_png', Size = {10, 10} }\n");
    }

    void effect(const std::string& name)
    {
        // All effects share the same fixture content and differ in name alone. A failed parse ends
        // this function before a script is added.
        FxGenerator generator;
        ASSERT_TRUE(generator.parse(FIXTURE_EFFECTS[0][1])) << generator.error();
        addScript(name, generator.xml());
    }

    // A laid-out field of width x height plain cells (everything lit) and its renderer.
    GameFieldRenderer& rendererOn(int width, int height)
    {
        GameField& field = laidOut(width, height);
        mRenderer = std::make_unique<GameFieldRenderer>(field);
        return *mRenderer;
    }

    // The quads that drawing hands to the device in one frame.
    template <class Draw>
    std::vector<DrawnQuad> quads(Draw draw)
    {
        mTextures->uploadPending();
        // Cleared after the uploads, so the log holds the draws of this frame and nothing earlier.
        mDevice->clearLog();
        mRenderSystem->beginFrame();
        draw();
        // Pending quads are still in the batch; they reach the log with the flush and would be
        // missing without it.
        mRenderSystem->flush();
        // The device records handles and not names. The table is built anew on each call because
        // textures may have been loaded since the last one; those not found are left out.
        std::map<platform::TextureHandle, std::string> names;
        for (const std::string& name : mTextureNames)
            if (const KX::Texture* t = mTextures->findTexture(name, "default"))
                names[t->mDeviceTexture] = name;
        std::vector<DrawnQuad> out;
        for (const auto& d : mDevice->mDraws) {
            const auto found = names.find(d.texture0);
            const std::string name = d.texture0 == 0 ? "" : found == names.end() ? "?" : found->second;
            const auto info = mDevice->mTextures.find(d.texture0);
            // For a draw without a known texture the size counts as 1, so its texels stay plain
            // texture coordinates.
            const float width = info == mDevice->mTextures.end() ? 1.0f : float(info->second.width);
            const float height = info == mDevice->mTextures.end() ? 1.0f : float(info->second.height);
            // A draw can hold many quads of four 24-byte vertices: 192 bytes are two quads. Bytes
            // that do not fill a whole quad are passed over.
            for (size_t at = 0; at + 4 * 24 <= d.vertices.size(); at += 4 * 24) {
                KX::Vertex v[4];
                for (int k = 0; k < 4; ++k) {
                    // Each vertex is copied into an array of one, so the engine's own reader
                    // unpacks the bytes and the layout is not repeated here.
                    KX::VertexArray array(1, 0x15);
                    std::memcpy(array.mVertices.get(), d.vertices.data() + at + size_t(k) * 24, 24);
                    v[k] = array.vertex(0);
                }
                // Drawn top left, top right, bottom right, bottom left.
                const int order[4] = {0, 1, 3, 2};
                DrawnQuad quad;
                quad.texture = name;
                quad.target = d.target;
                for (int k = 0; k < 4; ++k) {
                    quad.corner[k] = {v[order[k]].x, v[order[k]].y};
                    quad.color[k] = v[order[k]].color;
                }
                // This uses the drawn order, where 0 and 2 are opposite corners. On the 20-texel
                // hotspot picture, u from 0.5 to 1 becomes 10 to 20.
                quad.texels = KX::Rect(v[0].u * width, v[0].v * height, v[2].u * width, v[2].v * height);
                out.push_back(quad);
            }
        }
        mRenderSystem->endFrame();
        return out;
    }

    std::vector<DrawnQuad> frame()
    {
        return quads([this] { mRenderer->render(); });
    }

    // The quads keep the order they were drawn in, which tests rely on when they index the result.
    static std::vector<DrawnQuad> only(const std::vector<DrawnQuad>& all, const std::string& texture)
    {
        std::vector<DrawnQuad> out;
        for (const DrawnQuad& quad : all)
            if (quad.texture == texture)
                out.push_back(quad);
        return out;
    }

    // The top-left corner of a cell in pixels.
    static KX::Vector2 cellPixel(int column, int row)
    {
        // Row 0 is the row above the visible board, so the first visible cell (0, 1) is at (20,
        // 40).
        return {float(20 + S * column), float(30 + S * row)};
    }

    std::unique_ptr<KX::UIFontManager> mFonts;
    std::vector<std::string> mTextureNames;
    std::unique_ptr<GameFieldRenderer> mRenderer;
};
