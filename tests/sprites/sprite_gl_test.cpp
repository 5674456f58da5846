// Sprites drawn on a real OpenGL context: SDL's offscreen driver gives Mesa's llvmpipe with no
// display.
#include "sprites/sprite_gl_fixture.h"
#include <png.h>

namespace {

const Rgb GREY{128, 128, 128};
const Rgb RED{255, 0, 0};
const Rgb GREEN{0, 255, 0};
const Rgb BLUE{0, 0, 255};
const Rgb YELLOW{255, 255, 0};

// A square picture of four solid quadrants: top-left, top-right, bottom-left, bottom-right.
fixtures::Bytes quadrantPng(int size, const Rgb (&colors)[4])
{
    fixtures::PngSpec desc;
    desc.width = size;
    desc.height = size;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgb& c = colors[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
            desc.samples.insert(desc.samples.end(),
                                {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(255)});
        }
    }
    return fixtures::writePng(desc);
}

TEST_F(SpriteGLTest, RotatedClippedSpriteAndBentMesh)
{
    mMedia.add("halves_png", "default", quadrantPng(64, {RED, GREEN, RED, GREEN}));
    mMedia.add("quads_png", "default", quadrantPng(64, {RED, GREEN, BLUE, YELLOW}));

    // Turned half way round about its middle, and clipped at x = 150: what stays is the
    // picture's right (green) half, between x = 100 and 150.
    KX::Sprite* turned =
        spriteFrom("{ Image0 = 'halves_png', Size = {100, 100}, Pos = {100, 100}, Angle = 180 }");
    turned->mClipEnabled = true;
    turned->mClipRect = KX::Rect(0, 0, 150, 768);

    // A 2 x 2 mesh whose middle vertex is pulled 50 pixels to the right.
    KX::Sprite* mesh = spriteFrom(R"({ Image0 = 'quads_png', Size = {200, 200}, Pos = {400, 200},
        Mesh = { sizeX = 2, sizeY = 2, Vertecies = {
            { x = 1, y = 1, Pos = {150, 100}, Color = {255, 255, 255, 255} } } } })");

    mTextures->uploadPending();
    mRenderSystem->beginFrame();
    turned->draw();
    mesh->draw();
    mRenderSystem->endFrame();

    struct Probe {
        int x, y;
        Rgb color;
    };
    const Probe probes[] = {
        {105, 150, GREEN}, {145, 150, GREEN}, {125, 105, GREEN}, {125, 195, GREEN},
        {155, 150, GREY},  {175, 150, GREY},  {95, 150, GREY},   {125, 95, GREY},
        {125, 205, GREY},
        // Mesh cells: the top-left one now reaches past x = 500 at mid-height.
        {450, 250, RED},   {515, 250, RED},   {535, 250, GREEN}, {575, 250, GREEN},
        {450, 350, BLUE},  {575, 350, YELLOW}, {395, 250, GREY}, {605, 350, GREY},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(scenePixel(p.x, p.y), p.color);
    }
    mRenderSystem->present();
}

} // namespace
