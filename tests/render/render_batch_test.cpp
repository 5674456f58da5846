/*
 * Feeds quad and line records to a render system and checks the draws the recording device logged.
 * addBatch gathers records into an open batch, and a draw appears in mDraws when that batch is
 * closed by a full buffer, by a record that cannot join it, or by flush. Most tests therefore add
 * records between beginFrame and flush, then compare the number of draws with the points where a
 * split was due. The fixture clears the log after start-up, so counts begin at zero.
 */
#include <cstring>

#include "render_fixture.h"

using platform::DestBlend;
using platform::RecordingDevice;

namespace {

using BatchTest = RecordingRenderTest;

TEST_F(BatchTest, TheThousandAndFirstQuadFlushes)
{
    // Inside its own initializer the local name already hides the fixture method, so the call
    // needs this->.
    KX::Texture* texture = this->texture();
    auto record = quad(texture);
    mRenderSystem->beginFrame();
    for (int i = 0; i < 1000; ++i)
        mRenderSystem->addBatch(record.get());
    EXPECT_TRUE(mDevice->mDraws.empty()) << "4000 vertices still fit";

    // 1000 quads of 4 vertices fill the 4000 places. The next quad does not fit, so the first 1000
    // go out as 4000 vertices and 2000 triangles while the new one waits in a fresh batch.
    mRenderSystem->addBatch(record.get());
    ASSERT_EQ(mDevice->mDraws.size(), 1u);
    EXPECT_EQ(mDevice->mDraws[0].vertexCount, 4000);
    EXPECT_EQ(mDevice->mDraws[0].primitiveCount, 2000);
    EXPECT_EQ(mDevice->mDraws[0].texture0, texture->mDeviceTexture);
    EXPECT_EQ(mDevice->mDraws[0].target, sceneTarget());

    // The waiting quad goes out by itself, which brings the counters to 2 draw calls and 2000 + 2
    // = 2002 triangles.
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 2u);
    EXPECT_EQ(mDevice->mDraws[1].vertexCount, 4);
    EXPECT_EQ(mDevice->mDraws[1].primitiveCount, 2);
    EXPECT_EQ(mRenderSystem->mDipCount, 2);
    EXPECT_EQ(mRenderSystem->mTriesCount, 2002);
}

TEST_F(BatchTest, QuadsArrivePackedInOrder)
{
    KX::Texture* texture = this->texture();
    mRenderSystem->beginFrame();
    // Each record is destroyed at the end of its statement, before flush, so the vertices checked
    // below must have been taken over during addBatch.
    for (int i = 0; i < 3; ++i)
        mRenderSystem->addBatch(quad(texture, KX::BLEND_ALPHA, float(10 * i), 5).get());
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 1u);
    const auto& draw = mDevice->mDraws[0];
    ASSERT_EQ(draw.vertices.size(), 12u * 24u);
    for (int i = 0; i < 3; ++i) {
        // Vertex 4 * i is a quad's top left corner and 4 * i + 2 its bottom right. The third quad
        // starts at vertex 8 with x = 20, and each bottom edge lies at 5 + 10 = 15.
        EXPECT_FLOAT_EQ(vertexOf(draw, 4 * i).x, float(10 * i));
        EXPECT_FLOAT_EQ(vertexOf(draw, 4 * i + 2).y, 15.0f);
    }
}

TEST_F(BatchTest, IndexBufferHoldsTheQuadPattern)
{
    // The indices are in place once the system has started, with no frame begun: 1000 quads of 6
    // indices each.
    ASSERT_EQ(mDevice->mIndices.size(), 6000u);
    const uint16_t first[6] = {0, 1, 2, 2, 3, 0};
    // Quad 999 starts at vertex 999 * 4 = 3996, and its indices start at 999 * 6 = 5994.
    const uint16_t last[6] = {3996, 3997, 3998, 3998, 3999, 3996};
    EXPECT_EQ(std::memcmp(mDevice->mIndices.data(), first, sizeof(first)), 0);
    EXPECT_EQ(std::memcmp(mDevice->mIndices.data() + 5994, last, sizeof(last)), 0);
}

TEST_F(BatchTest, BlendChangeWithTheSameTextureMakesTwoDraws)
{
    struct Case {
        int second;
        DestBlend expected;
    };
    const Case cases[] = {
        {KX::BLEND_COLOR, DestBlend::INV_SRC_COLOR},
        {KX::BLEND_ADD, DestBlend::ONE},
        // An unknown mode leaves the factor as it was.
        {7, DestBlend::INV_SRC_ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        // A fresh system per case keeps the blend of the last case from leaking in. The texture is
        // made after it because its handle belongs to the current device.
        start(1024, 768, true);
        KX::Texture* texture = this->texture();
        mRenderSystem->beginFrame();
        mRenderSystem->addBatch(quad(texture, KX::BLEND_ALPHA).get());
        mRenderSystem->addBatch(quad(texture, c.second).get());
        mRenderSystem->flush();
        // Mode 7 splits the batch as well, although the factor stays the same: the split follows
        // the mode in the record, not the factor it leads to.
        ASSERT_EQ(mDevice->mDraws.size(), 2u);
        EXPECT_EQ(mDevice->mDraws[0].blend, DestBlend::INV_SRC_ALPHA);
        EXPECT_EQ(mDevice->mDraws[1].blend, c.expected);
        EXPECT_EQ(mDevice->mDraws[0].texture0, mDevice->mDraws[1].texture0);
    }
}

TEST_F(BatchTest, FirstColourBlendAfterStartAndAfterResetReachesTheDevice)
{
    KX::Texture* texture = this->texture();
    mRenderSystem->beginFrame();
    mRenderSystem->addBatch(quad(texture, KX::BLEND_COLOR).get());
    mRenderSystem->addBatch(quad(texture, KX::BLEND_ADD).get());
    mRenderSystem->endFrame();

    // The reset puts the device back to alpha blending and no texture.
    mRenderSystem->resetDevice();
    mDevice->clearLog();
    mRenderSystem->beginFrame();
    // This repeats the blend and texture last used before the reset. If the renderer still
    // remembered them as current, it would skip setting them and the draw would go out with the
    // device's reset state.
    mRenderSystem->addBatch(quad(texture, KX::BLEND_ADD).get());
    mRenderSystem->flush();

    const auto draws = drawsInto(sceneTarget());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].blend, DestBlend::ONE);
    EXPECT_EQ(draws[0].texture0, texture->mDeviceTexture);
}

TEST_F(BatchTest, FirstDrawAfterStartUsesColourBlend)
{
    mRenderSystem->beginFrame();
    // The first record of a fresh system already asks for another blend than alpha, with no
    // earlier batch to bring about the change.
    mRenderSystem->addBatch(quad(texture(), KX::BLEND_COLOR).get());
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 1u);
    EXPECT_EQ(mDevice->mDraws[0].blend, DestBlend::INV_SRC_COLOR);
}

TEST_F(BatchTest, EmptyTextureListAlwaysFlushesAndDrawsUntextured)
{
    KX::Texture* texture = this->texture();
    // quad(nullptr) leaves the list empty, so the null entry is pushed by hand to get a list of
    // length one.
    auto nullEntry = quad(nullptr);
    nullEntry->mTextures.push_back(nullptr);
    mRenderSystem->beginFrame();
    mRenderSystem->addBatch(quad(texture).get());
    mRenderSystem->addBatch(quad(nullptr).get());
    mRenderSystem->addBatch(quad(nullptr).get());
    // A null first entry draws untextured too, but only an empty list forces the flush.
    mRenderSystem->addBatch(nullEntry.get());
    mRenderSystem->addBatch(nullEntry.get());
    mRenderSystem->addBatch(quad(nullptr).get());
    mRenderSystem->flush();

    ASSERT_EQ(mDevice->mDraws.size(), 4u);
    EXPECT_EQ(mDevice->mDraws[0].texture0, texture->mDeviceTexture);
    // The second empty record starts a batch that both null entries join, which gives 4 + 4 + 4 =
    // 12. The last empty record closes it and is drawn alone.
    const int vertices[4] = {4, 4, 12, 4};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mDevice->mDraws[i].vertexCount, vertices[i]) << i;
        if (i > 0) {
            EXPECT_EQ(mDevice->mDraws[i].texture0, 0u) << i;
        }
    }
}

TEST_F(BatchTest, TextureChangesFlushAndBindOnlyOnChange)
{
    KX::Texture* a = texture();
    KX::Texture* b = texture();
    mRenderSystem->beginFrame();
    // Read after beginFrame, so that binds made while opening the frame are not counted.
    const int bindsBefore = mDevice->mTextureBinds;
    for (KX::Texture* t : {a, a, b, b, b, a})
        mRenderSystem->addBatch(quad(t).get());
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 3u);
    EXPECT_EQ(mDevice->mDraws[0].vertexCount, 8);
    EXPECT_EQ(mDevice->mDraws[1].vertexCount, 12);
    EXPECT_EQ(mDevice->mDraws[2].texture0, a->mDeviceTexture);
    EXPECT_EQ(mDevice->mTextureBinds - bindsBefore, 3);
}

TEST_F(BatchTest, TextureUploadedAfterBindingIsBound)
{
    KX::Texture pending; // not uploaded yet: draws untextured
    mRenderSystem->beginFrame();
    mRenderSystem->addBatch(quad(&pending).get());
    // Both records hold the same texture pointer and just the handle changes, so comparing
    // pointers would miss the new binding.
    pending.mDeviceTexture = mDevice->createTexture(4, 4, platform::TextureFormat::RGBA8, nullptr, 0);
    mRenderSystem->addBatch(quad(&pending).get());
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 2u);
    EXPECT_EQ(mDevice->mDraws[0].texture0, 0u);
    EXPECT_EQ(mDevice->mDraws[1].texture0, pending.mDeviceTexture);
}

TEST_F(BatchTest, LinesDrawAsALineListAndSplitFromQuads)
{
    KX::Texture* texture = this->texture();
    auto lines = std::make_unique<KX::RenderData>();
    lines->mVertexArray = std::make_unique<KX::VertexArray>(4, 0x15);
    for (int i = 0; i < 4; ++i)
        lines->mVertexArray->setVertex(i, {float(i), 0, 0, 0xFFFFFFFF, 0, 0});
    lines->mTextures.push_back(texture);
    lines->mPrimitiveKind = KX::PRIMITIVE_LINES;

    mRenderSystem->beginFrame();
    mRenderSystem->addBatch(quad(texture).get());
    mRenderSystem->addBatch(lines.get());
    mRenderSystem->addBatch(lines.get());
    mRenderSystem->addBatch(quad(texture).get());
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 3u);
    EXPECT_EQ(mDevice->mDraws[0].kind, RecordingDevice::DrawKind::TRIANGLES);
    EXPECT_EQ(mDevice->mDraws[1].kind, RecordingDevice::DrawKind::LINES);
    // The two line records share one batch of 8 vertices, and a line list uses two per line, which
    // makes 4 lines. The texture is the same throughout, so it cannot be what splits them from the
    // quads.
    EXPECT_EQ(mDevice->mDraws[1].primitiveCount, 4);
    EXPECT_EQ(mDevice->mDraws[2].kind, RecordingDevice::DrawKind::TRIANGLES);
}

TEST_F(BatchTest, RecordsWithoutVerticesAndNullRecordsAreIgnored)
{
    KX::RenderData empty;
    mRenderSystem->beginFrame();
    mRenderSystem->addBatch(nullptr);
    mRenderSystem->addBatch(&empty);
    // Nothing was gathered, so flush must not send an empty draw.
    mRenderSystem->flush();
    EXPECT_TRUE(mDevice->mDraws.empty());
}

TEST_F(BatchTest, CopiedRecordTakesTextureReferences)
{
    KX::Texture* texture = this->texture();
    auto original = quad(texture, KX::BLEND_ADD, 3, 4);
    // The copy has to pass over null entries when it raises the reference counts.
    original->mTextures.push_back(nullptr);
    original->mPrimitiveKind = KX::PRIMITIVE_LINES;
    KX::RenderData copy(*original);
    EXPECT_EQ(texture->mRefCount, 2);
    EXPECT_EQ(copy.mBlendMode, KX::BLEND_ADD);
    EXPECT_EQ(copy.mPrimitiveKind, KX::PRIMITIVE_LINES);
    ASSERT_NE(copy.mVertexArray, nullptr);
    // The copy has its own vertices, so it stays usable after the original is gone.
    EXPECT_NE(copy.mVertexArray.get(), original->mVertexArray.get());
    EXPECT_FLOAT_EQ(copy.mVertexArray->vertex(2).x, 13.0f);
    original.reset();
    EXPECT_EQ(texture->mRefCount, 2) << "the record leaves the counts to its owner";
}

} // namespace
