/*
 * Checks the renderer's arithmetic without a window or a GL context: projection, matrix helpers,
 * letterbox fit and vertex layout. Most tests walk a table of inputs with results worked out by
 * hand, and SCOPED_TRACE names the failing row. Constructing a KX::VertexArray also sets the
 * global layout offsets, so the layout test builds an array before it reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/letterbox.h"
#include "platform/matrix.h"
#include "render/render_system.h"
#include "render/vertex_array.h"

namespace {

// A virtual point through the projection to Direct3D pixel coordinates from the top-left
// (pixel centres on whole numbers).
KX::Vector2 toPixel(const platform::Matrix& m, float x, float y, float width, float height)
{
    // After the divide by w, x from -1 to 1 becomes 0 to width. Clip space points up while rows
    // count down, so y is flipped: 1 gives row 0 and -1 gives height.
    float clip[4];
    platform::transformPoint(m, x, y, 0.0f, clip);
    return {(clip[0] / clip[3] + 1.0f) * 0.5f * width, (1.0f - clip[1] / clip[3]) * 0.5f * height};
}

TEST(ProjectionTest, MapsVirtualPointsToPixels)
{
    struct Case {
        KX::Vector2 offset;
        KX::Vector2 scale;
        float angle;
        KX::Vector2 point;
        KX::Vector2 pixel;
    };
    // The expected values end in .5 because virtual 0 is the edge of the first pixel, half a pixel
    // before its centre. With scale 2, x = 612 lies 100 right of the centre and goes to 512 + 200
    // - 0.5 = 711.5. Turned by 90 degrees, the same point lies 100 above the centre, at 384 - 100
    // - 0.5 = 283.5.
    const Case cases[] = {
        {{0, 0}, {1, 1}, 0, {0, 0}, {-0.5f, -0.5f}},
        {{0, 0}, {1, 1}, 0, {1024, 768}, {1023.5f, 767.5f}},
        {{10, 20}, {1, 1}, 0, {100, 100}, {109.5f, 119.5f}},
        // Scale and rotation act about (w/2 + cx, h/2 - cy).
        {{0, 0}, {2, 2}, 0, {512, 384}, {511.5f, 383.5f}},
        {{0, 0}, {2, 2}, 0, {612, 384}, {711.5f, 383.5f}},
        {{0, 0}, {1, 1}, 90, {612, 384}, {511.5f, 283.5f}},
        {{0, 0}, {0.5f, 1}, 0, {312, 484}, {411.5f, 483.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " angle " << c.angle);
        const platform::Matrix m =
            KX::RenderSystem::buildProjection(1024, 768, c.offset, c.scale, c.angle);
        const KX::Vector2 pixel = toPixel(m, c.point.x, c.point.y, 1024, 768);
        EXPECT_NEAR(pixel.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(pixel.y, c.pixel.y, 1e-3f);
    }
}

TEST(MatrixTest, RowVectorConvention)
{
    using namespace platform;
    // Translate then scale: (1, 0) -> (3, 0) -> (6, 0).
    const Matrix m = matrixMultiply(matrixTranslation(2, 0, 0), matrixScaling(2, 2, 2));
    float out[4];
    transformPoint(m, 1, 0, 0, out);
    EXPECT_FLOAT_EQ(out[0], 6.0f);
    transformPoint(matrixRotationZ(3.14159265f / 2), 1, 0, 0, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    // The point is the right, bottom and far corner of the volume, so it must land on x = 1, y =
    // -1 and depth 1, with w left at 1.
    const Matrix ortho = matrixOrthoOffCenterLH(0, 200, 0, 100, 0, 1);
    transformPoint(ortho, 200, 0, 1, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
}

TEST(LetterboxTest, FitsAtTheVirtualAspect)
{
    struct Case {
        float width, height;
        KX::Vector2 size, offset;
        float scale;
    };
    // The smaller of the two ratios is the scale, and the rest is split evenly. For 512 x 768 the
    // ratios are 0.5 and 1, so the box is 512 x 384 and (768 - 384) / 2 = 192 rows remain on each
    // side.
    const Case cases[] = {
        {1280, 720, {960, 720}, {160, 0}, 0.9375f},
        {1024, 1024, {1024, 768}, {0, 128}, 1.0f},
        {2048, 1536, {2048, 1536}, {0, 0}, 2.0f},
        {512, 768, {512, 384}, {0, 192}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const KX::Letterbox box = KX::computeLetterbox(1024, 768, c.width, c.height);
        EXPECT_EQ(box.mSize, c.size);
        EXPECT_EQ(box.mOffset, c.offset);
        EXPECT_FLOAT_EQ(box.mScale, c.scale);
    }
}

TEST(VertexLayoutTest, OffsetsAreRunningSums)
{
    struct Case {
        uint32_t flags;
        int position, normal, diffuse, specular, texCoord, stride;
    };
    // A component that is absent adds nothing, so its offset equals that of the next one. With
    // 0x15 there is no normal, and both normal and diffuse stand at 12; diffuse adds 4, the absent
    // specular nothing and the texture coordinates 8, which gives a stride of 24. The repeated
    // 0x15 shows that the globals are set anew after another format.
    const Case cases[] = {
        {0x15, 0, 12, 12, 16, 16, 24},
        {0x1F, 0, 12, 24, 28, 32, 40},
        {0x11, 0, 12, 12, 12, 12, 20},
        {0x15, 0, 12, 12, 16, 16, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        KX::VertexArray array(3, c.flags);
        EXPECT_EQ(array.mCount, 3);
        EXPECT_EQ(KX::gVertexFormatFlags, c.flags);
        EXPECT_EQ(KX::gVertexPositionOffset, c.position);
        EXPECT_EQ(KX::gVertexNormalOffset, c.normal);
        EXPECT_EQ(KX::gVertexDiffuseOffset, c.diffuse);
        EXPECT_EQ(KX::gVertexSpecularOffset, c.specular);
        EXPECT_EQ(KX::gVertexTexCoordOffset, c.texCoord);
        EXPECT_EQ(KX::gVertexStride, c.stride);
    }
}

TEST(VertexLayoutTest, VertexBytesMatchTheDeviceLayout)
{
    KX::VertexArray array(1, 0x15);
    array.setVertex(0, {1.5f, 2.5f, 0.0f, 0x80FF2010, 0.25f, 0.75f});
    const uint8_t* p = array.mVertices.get();
    float x;
    uint32_t color;
    float v;
    // Copies the fields out of the raw bytes at the offsets of format 0x15: colour after the 12
    // bytes of position, and v at 16 + 4 = 20.
    std::memcpy(&x, p, 4);
    std::memcpy(&color, p + 12, 4);
    std::memcpy(&v, p + 20, 4);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(color, 0x80FF2010u);
    EXPECT_EQ(v, 0.75f);
}

} // namespace
