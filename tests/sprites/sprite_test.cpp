/*
 * Builds sprites from small Lua tables, images and textures, then checks the fields they end up
 * with and the vertices they hand to a recording device. Most tests go through spriteFrom() and
 * drawn(), and drawn() also notes the last texture, blend mode and number of draw calls. Two
 * numberings meet here: a sprite's own vertex arrays run row by row, so a plain sprite has
 * top-left, top-right, bottom-left, bottom-right, while a drawn quad runs clockwise from the
 * top-left. Texture reference counts are checked along with sprite ownership, and bad input is
 * checked in child processes.
 */
#include "sprite_fixture.h"

#include "animation/animation.h"
#include "files/file_system.h"
#include "script/lua_script.h"
#include "core/resource.h"

using KX::Color;
using KX::Rect;
using KX::Sprite;
using KX::Vector2;

namespace {

// Packed as red, green, blue, alpha from the top byte down, as solidPng() takes them. Color packs
// alpha first, so the two forms can't be exchanged: opaque green is 0x00FF00FF here but 0xFF00FF00
// there.
constexpr uint32_t RED = 0xFF0000FF;
constexpr uint32_t GREEN = 0x00FF00FF;

class SpriteDescriptionTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        mMedia.add("pic_png", "default", solidPng(16, 8, RED, RED));
        // At 100 x 100, a distance in pixels divided by 100 is the texture coordinate, which keeps
        // the expected values below easy to check.
        mMedia.add("wide_png", "default", solidPng(100, 100, RED, GREEN));
        // This one is in another package, so a description finds it only when it names 'level' for
        // that image.
        mMedia.add("big_png", "level", solidPng(32, 32, GREEN, GREEN));
    }
};

TEST_F(SpriteDescriptionTest, SizeRotationCentreAndOtherDefaults)
{
    struct Case {
        const char* body;
        Vector2 size;
        Vector2 rotCenter;
        size_t rects;
    };
    // Without a complete Size, the size comes from source rectangle 0, which is the whole picture
    // unless SrcRect0 is given: {2, 2, 10, 6} gives 8 x 4. Without rotCenter, the centre is half
    // the size, here (4, 2).
    const Case cases[] = {
        {"{}", {0, 0}, {0, 0}, 0},
        {"{ Image0 = 'pic_png' }", {16, 8}, {8, 4}, 1},
        {"{ Image0 = 'pic_png', SrcRect0 = {2, 2, 10, 6} }", {8, 4}, {4, 2}, 1},
        {"{ Image0 = 'pic_png', Size = {40, 30} }", {40, 30}, {20, 15}, 1},
        {"{ Image0 = 'pic_png', Size = {40} }", {16, 8}, {8, 4}, 1}, // incomplete: as missing
        {"{ Size = {40, 30}, rotCenter = {1, 2} }", {40, 30}, {1, 2}, 0},
        {"{ Image0 = 'big_png', Package0 = 'level' }", {32, 32}, {16, 16}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Sprite* sprite = spriteFrom(c.body);
        EXPECT_EQ(sprite->mSize, c.size);
        EXPECT_EQ(sprite->mRotCenter, c.rotCenter);
        EXPECT_EQ(sprite->mSrcRects.size(), c.rects);
        EXPECT_EQ(sprite->mPosition, Vector2(0, 0));
        EXPECT_EQ(sprite->mScale, Vector2(1, 1));
        EXPECT_EQ(sprite->mClipRect, Rect(0, 0, 1024, 768));
        EXPECT_FALSE(sprite->mClipEnabled);
        // One cell each way still means 2 x 2 corner vertices, hence the four colours below.
        EXPECT_EQ(sprite->mSizeX, 1u);
        EXPECT_EQ(sprite->mSizeY, 1u);
        EXPECT_FALSE(sprite->mHasMesh);
        ASSERT_EQ(sprite->mVertexColors.size(), 4u);
        EXPECT_EQ(sprite->mVertexColors[3]->mValue, 0xFFFFFFFFu);
    }
}

TEST_F(SpriteDescriptionTest, TransformKeysBlendModesAndClip)
{
    // Numbers may be written as strings, and the mirror flags as 1 or 0. Lua itself counts 0 as
    // true, so a plain truth test would turn MirrorV on.
    Sprite* sprite = spriteFrom("{ Pos = {5, '6'}, Angle = 30, MirrorH = 1, MirrorV = 0, "
                                "ClipRect = {1, 2, 3, 4}, Color = {1, 2, 3, 4} }");
    EXPECT_EQ(sprite->mPosition, Vector2(5, 6));
    EXPECT_FLOAT_EQ(sprite->mAngle, 30.0f);
    EXPECT_TRUE(sprite->mMirrorH);
    EXPECT_FALSE(sprite->mMirrorV);
    EXPECT_EQ(sprite->mClipRect, Rect(1, 2, 3, 4));
    // Scripts list red, green, blue, alpha, while fromBytes() takes alpha first.
    EXPECT_EQ(*sprite->mVertexColors[0], Color::fromBytes(4, 1, 2, 3));
    // A pair with one number missing is dropped as a whole, so x does not become 5.
    EXPECT_EQ(spriteFrom("{ Pos = {5} }")->mPosition, Vector2(0, 0));

    struct Blend {
        const char* body;
        int mode;
    };
    // Mode names are case-sensitive, and an unknown name falls back to alpha blending without an
    // error.
    const Blend blends[] = {
        {"{}", KX::BLEND_ALPHA},
        {"{ BlendMode = 'alpha' }", KX::BLEND_ALPHA},
        {"{ BlendMode = 'color' }", KX::BLEND_COLOR},
        {"{ BlendMode = 'add' }", KX::BLEND_ADD},
        {"{ BlendMode = 'ADD' }", KX::BLEND_ALPHA},
        {"{ BlendMode = 'glow' }", KX::BLEND_ALPHA},
    };
    for (const Blend& b : blends) {
        SCOPED_TRACE(b.body);
        Sprite* s = spriteFrom(b.body);
        // The sprite keeps separate render data for the quad and for the mesh, and the mode has to
        // reach both.
        EXPECT_EQ(s->mQuadData->mBlendMode, b.mode);
        EXPECT_EQ(s->mMeshData->mBlendMode, b.mode);
        EXPECT_EQ(s->mMeshData->mPrimitiveKind, KX::PRIMITIVE_QUADS);
    }
}

TEST_F(SpriteDescriptionTest, TwoSourceRectanglesDrawTextureZeroWithTheLastRectangle)
{
    Sprite* sprite = spriteFrom("{ Image0 = 'pic_png', Image1 = 'big_png', Package1 = 'level', "
                                "SrcRect1 = {0, 0, 8, 4} }");
    ASSERT_EQ(sprite->mSrcRects.size(), 2u);
    EXPECT_EQ(sprite->mSrcRects[0], Rect(0, 0, 16, 8));
    EXPECT_EQ(sprite->mSrcRects[1], Rect(0, 0, 8, 4));
    ASSERT_EQ(sprite->mQuadData->mTextures.size(), 2u);
    KX::Texture* first = sprite->mQuadData->mTextures[0];
    EXPECT_EQ(first->mWidth, 16);
    EXPECT_FLOAT_EQ(sprite->mInvTextureSize[0], 1.0f / 16);

    // The device handle checked below exists only after this call, since drawn() uploads pending
    // textures before it draws.
    const auto vertices = drawn(sprite);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(mLastTexture, first->mDeviceTexture);
    EXPECT_NE(first->mDeviceTexture, 0u);
    // Rectangle 1 in texels of texture 0: 8 / 16 and 4 / 8.
    EXPECT_FLOAT_EQ(vertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(vertices[2].v, 0.5f);
    EXPECT_FLOAT_EQ(vertices[2].x, 16.0f); // the size still comes from rectangle 0
}

TEST_F(SpriteDescriptionTest, SourceRectangleSetters)
{
    Sprite* sprite = spriteFrom("{ Image0 = 'pic_png' }");
    // An index past the end appends and leaves no gap: with one rectangle present, index 5 becomes
    // entry 1.
    sprite->setSrcRect(5, Rect(1, 1, 2, 2), false);
    ASSERT_EQ(sprite->mSrcRects.size(), 2u);
    EXPECT_EQ(sprite->mSrcRects[1], Rect(1, 1, 2, 2));
    // Coordinates are stored in texels, so the bottom-right corner is (16, 8) and not (1, 1).
    EXPECT_EQ(sprite->mVertexTexCoords[3], Vector2(16, 8)) << "no update asked for";
    // Rectangle 0 is the one changed, but the update it asks for recomputes the corners from
    // rectangle 1, whose right and bottom are 2 and 2.
    sprite->setSrcRect(0, Rect(4, 0, 8, 8), true);
    EXPECT_EQ(sprite->getSrcRect(), Rect(4, 0, 8, 8));
    EXPECT_EQ(sprite->mVertexTexCoords[3], Vector2(2, 2)) << "the last rectangle decides";

    // Fractions are of the 16 x 8 texture: 0.25 * 16 = 4, 0.5 * 16 = 8 and 1 * 8 = 8.
    sprite->setSrcRectNormalized(Rect(0.25f, 0, 0.5f, 1));
    EXPECT_EQ(sprite->getSrcRect(), Rect(4, 0, 8, 8));
    EXPECT_EQ(spriteFrom("{}")->getSrcRect(), Rect());
}

TEST_F(SpriteDescriptionTest, TransformRotatesAboutTheCentreAndIgnoresTinyChanges)
{
    Sprite* sprite = spriteFrom("{ Size = {100, 50}, Pos = {200, 100}, Angle = 90 }");
    // The top-left corner lies (-50, -25) from the pivot. A quarter turn with y pointing down maps
    // (x, y) to (-y, x), giving (25, -50), which is the point (275, 75).
    auto vertices = drawn(sprite);
    ASSERT_EQ(vertices.size(), 4u);
    // Pivot (250, 125); clockwise on screen.
    EXPECT_NEAR(vertices[0].x, 275.0f, 1e-3);
    EXPECT_NEAR(vertices[0].y, 75.0f, 1e-3);
    EXPECT_NEAR(vertices[2].x, 225.0f, 1e-3);
    EXPECT_NEAR(vertices[2].y, 175.0f, 1e-3);
    EXPECT_FALSE(sprite->mDirty);

    // A move of 0.0005 is below the setter's threshold, so the transformed vertices are not marked
    // for recomputing.
    sprite->setPosition(200.0005f, 100.0f);
    EXPECT_FALSE(sprite->mDirty);
    sprite->setAngle(0.0f);
    sprite->setScale(2.0f, 1.0f);
    sprite->setPosition(Vector2(10, 20));
    EXPECT_TRUE(sprite->mDirty);
    vertices = drawn(sprite);
    // Scaling grows the sprite from its top-left corner and not from the rotation centre: the left
    // edge stays at 10 and the right one lands at 10 + 2 * 100 = 210.
    EXPECT_FLOAT_EQ(vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(vertices[2].x, 210.0f);
    EXPECT_FLOAT_EQ(vertices[2].y, 70.0f);

    // A tiny move is stored but not drawn until something marks the sprite.
    sprite->setPosition(10.0005f, 20.0f);
    EXPECT_FLOAT_EQ(drawn(sprite)[0].x, 10.0f);
    sprite->markDirty();
    EXPECT_FLOAT_EQ(drawn(sprite)[0].x, 10.0005f);
}

TEST_F(SpriteDescriptionTest, MeshOfTwoByTwo)
{
    // sizeX and sizeY count cells, so this mesh has 3 x 3 vertices, and vertex (x, y) sits at
    // index y * 3 + x. The listed vertex (2, 1) is therefore number 5.
    Sprite* sprite = spriteFrom(R"({ Size = {200, 100}, Color = {10, 20, 30, 40},
        Mesh = { sizeX = 2, sizeY = 2, Vertecies = {
            { x = 2, y = 1, Pos = {250, 60}, Color = {255, 0, 0, 255}, uv = {7, 8} },
            { x = 0, y = 0 },
        } } })");
    EXPECT_TRUE(sprite->mHasMesh);
    EXPECT_EQ(sprite->vertexCount(), 9u);
    EXPECT_EQ(sprite->mVertexOffsets[5], Vector2(250, 60));
    EXPECT_EQ(sprite->mVertexTexCoords[5], Vector2(7, 8)) << "kept without a texture";
    EXPECT_EQ(*sprite->mVertexColors[5], Color::fromBytes(255, 255, 0, 0));
    // Being listed is enough to replace the sprite's colour: vertex 0 gives none and becomes 0,
    // while the unlisted vertex 4 keeps {10, 20, 30, 40}.
    EXPECT_EQ(*sprite->mVertexColors[0], Color(0u)) << "a listed vertex without a colour";
    EXPECT_EQ(*sprite->mVertexColors[4], Color::fromBytes(40, 10, 20, 30));
    // Unlisted vertices are spread evenly over the size: 200 / 2 = 100 across and 100 / 2 = 50
    // down.
    EXPECT_EQ(sprite->mVertexOffsets[4], Vector2(100, 50)) << "the grid elsewhere";
    EXPECT_EQ(sprite->mVertexOffsets[8], Vector2(200, 100));

    // Cells are drawn row by row with four vertices each, so cell (x, y) starts at 4 * (y * 2 +
    // x), and vertices shared between cells are repeated.
    const auto vertices = drawn(sprite);
    ASSERT_EQ(vertices.size(), 16u) << "one quad per cell";
    // Cell (1, 0): corners 1, 2, 5, 4; cell (1, 1) starts at vertex 4 with vertex 5 second.
    EXPECT_FLOAT_EQ(vertices[4 + 2].x, 250.0f);
    EXPECT_FLOAT_EQ(vertices[4 + 2].y, 60.0f);
    EXPECT_EQ(vertices[4 + 2].color, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(vertices[12 + 1].x, 250.0f);
    EXPECT_FLOAT_EQ(vertices[8].x, 0.0f); // cell (0, 1) begins at vertex 3
    EXPECT_FLOAT_EQ(vertices[8].y, 50.0f);

    sprite->setVertexOffset(Vector2(1, 1), 2, 2);
    EXPECT_EQ(sprite->mVertexOffsets[8], Vector2(1, 1));
    // The getter returns a reference, so assigning to it changes the sprite: (1, 2) is index 2 * 3
    // + 1 = 7.
    sprite->getVertexTexCoord(1, 2) = Vector2(3, 3);
    EXPECT_EQ(sprite->mVertexTexCoords[7], Vector2(3, 3));
}

TEST_F(SpriteDescriptionTest, TheLargestMeshIsOneBatchOfVertices)
{
    // 80 x 50 = 4000 vertices, exactly the limit. The mesh size check has to accept this and
    // refuse one more column.
    Sprite* sprite = spriteFrom("{ Mesh = { sizeX = 79, sizeY = 49 } }");
    EXPECT_EQ(sprite->vertexCount(), unsigned(KX::RenderSystem::MAX_VERTICES));
    EXPECT_EQ(sprite->mVertexColors.size(), size_t(KX::RenderSystem::MAX_VERTICES));
}

TEST_F(SpriteDescriptionTest, MeshWithATextureTakesTheSourceRectangle)
{
    Sprite* sprite = spriteFrom(R"({ Image0 = 'pic_png',
        Mesh = { sizeX = 2, sizeY = 1, Vertecies = { { x = 1, y = 0, uv = {7, 8} } } } })");
    // With a texture, the listed uv of {7, 8} is overwritten: vertex 1 is halfway across the 16
    // texel source rectangle, hence (8, 0).
    EXPECT_EQ(sprite->mVertexTexCoords[1], Vector2(8, 0));
    EXPECT_EQ(sprite->mVertexTexCoords[5], Vector2(16, 8));
    EXPECT_EQ(drawn(sprite).size(), 8u);
    EXPECT_EQ(mDrawCount, 1u) << "cells on one texture share a draw call";
}

TEST_F(SpriteDescriptionTest, ClippingShiftsTextureCoordinates)
{
    struct Case {
        Rect clip;
        float left, top, right, bottom; // drawn corners
        float u0, v0, u1, v1;           // texture coordinates of top-left and bottom-right
    };
    // The part cut from an edge moves the texture coordinate by the same share, so the picture is
    // cropped and not squeezed. Clipping at x = 50 gives u = 50 / 100 = 0.5, and a right limit of
    // 80 gives 0.8.
    const Case cases[] = {
        {{50, 0, 1024, 768}, 50, 0, 100, 100, 0.5f, 0, 1, 1},
        {{0, 25, 80, 768}, 0, 25, 80, 100, 0, 0.25f, 0.8f, 1},
        {{0, 0, 1024, 768}, 0, 0, 100, 100, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.mLeft);
        Sprite* sprite = spriteFrom("{ Image0 = 'wide_png' }");
        // Clipping is off by default, so the rectangle needs this flag to have an effect.
        sprite->mClipEnabled = true;
        sprite->mClipRect = c.clip;
        const auto v = drawn(sprite);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].x, c.left);
        EXPECT_FLOAT_EQ(v[0].y, c.top);
        EXPECT_FLOAT_EQ(v[2].x, c.right);
        EXPECT_FLOAT_EQ(v[2].y, c.bottom);
        EXPECT_FLOAT_EQ(v[0].u, c.u0);
        EXPECT_FLOAT_EQ(v[0].v, c.v0);
        EXPECT_FLOAT_EQ(v[2].u, c.u1);
        EXPECT_FLOAT_EQ(v[2].v, c.v1);
        mSprites->destroySprite(sprite);
    }
    // Off, the clip rectangle changes nothing.
    Sprite* sprite = spriteFrom("{ Image0 = 'wide_png' }");
    sprite->mClipRect = Rect(50, 0, 60, 10);
    EXPECT_FLOAT_EQ(drawn(sprite)[0].x, 0.0f);
}

TEST_F(SpriteDescriptionTest, Mirroring)
{
    Sprite* sprite = spriteFrom("{ Image0 = 'wide_png', SrcRect0 = {25, 0, 50, 100} }");
    auto v = drawn(sprite);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    // The flag is a plain field with no setter involved, yet the next draw picks it up. Mirroring
    // replaces u by 1 - u across the whole texture: 0.25 becomes 0.75, and 0.5 stays where it is.
    sprite->mMirrorH = true;
    v = drawn(sprite);
    EXPECT_FLOAT_EQ(v[0].u, 0.75f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    sprite->mMirrorV = true;
    v = drawn(sprite);
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[3].v, 0.0f);
}

TEST_F(SpriteDescriptionTest, VertexColoursAreReadAtEveryDraw)
{
    Sprite* sprite = spriteFrom("{ Size = {10, 10}, BlendMode = 'add' }");
    sprite->setColor(Color(0x80112233u));
    *sprite->mVertexColors[2] = Color(0xFF000000u);
    // setColor() fills all four corners, and the later write through the pointer to one of them
    // still reaches the vertices without marking the sprite.
    const auto v = drawn(sprite);
    EXPECT_EQ(v[0].color, 0x80112233u);
    EXPECT_EQ(v[3].color, 0xFF000000u) << "vertex 2 is the bottom-left corner";
    // A sprite without an image draws with texture handle 0.
    EXPECT_EQ(mLastTexture, 0u);
    EXPECT_EQ(mLastBlend, platform::DestBlend::ONE);
}

TEST_F(SpriteDescriptionTest, ReferencesAcrossSpritesCopiesAndDestroys)
{
    addScript("two_lua", "s = { Image0 = 'pic_png' }\n");
    // Counts are compared with this starting value, so the test does not depend on the manager
    // being empty.
    const size_t base = mSprites->spriteCount();
    Sprite* a = mSprites->createSprite("two_lua", "s", "default");
    Sprite* b = mSprites->createSprite("two_lua", "s", "default");
    KX::Texture* texture = a->firstTexture();
    ASSERT_EQ(texture, b->firstTexture());
    // Each sprite holds two references to its texture, and both sprites share the one texture, so
    // 2 * 2 = 4.
    EXPECT_EQ(texture->mRefCount, 4);

    mSprites->destroySprite(a);
    EXPECT_EQ(texture->mRefCount, 2);
    mSprites->destroySprite(a); // not in the list any more: nothing happens
    EXPECT_EQ(texture->mRefCount, 2);
    mSprites->destroySprite(nullptr);
    EXPECT_EQ(drawn(b).size(), 4u);
    EXPECT_EQ(mLastTexture, texture->mDeviceTexture);

    // A copy holds its own two references and belongs to the manager.
    b->setPosition(7, 8);
    // The copy constructor enters the new sprite in the manager's list, which is why it is ended
    // with destroySprite() and not with delete.
    auto* copy = new Sprite(*b);
    EXPECT_EQ(texture->mRefCount, 4);
    EXPECT_TRUE(mSprites->owns(copy));
    EXPECT_EQ(copy->mPosition, Vector2(7, 8));
    EXPECT_EQ(copy->mSrcRects[0], b->mSrcRects[0]);
    // The colours are copied as separate objects, since sharing them would let a change to one
    // sprite recolour the other.
    EXPECT_NE(copy->mVertexColors[0], b->mVertexColors[0]);
    EXPECT_EQ(*copy->mVertexColors[0], *b->mVertexColors[0]);
    EXPECT_FLOAT_EQ(drawn(copy)[2].x, 23.0f);
    EXPECT_EQ(mSprites->spriteCount(), base + 2);

    mSprites->destroySprite(b);
    EXPECT_EQ(texture->mRefCount, 2);
    mSprites->destroySprite(copy);
    // The copy held the last two references, and the manager drops a texture once none are left.
    EXPECT_EQ(mTextures->findTexture("pic_png", "default"), nullptr);
    EXPECT_EQ(mSprites->spriteCount(), base);
}

TEST_F(SpriteDescriptionTest, DestroyAllTakesCopiesToo)
{
    Sprite* sprite = spriteFrom("{ Image0 = 'pic_png' }");
    // The pointer can be ignored because the manager already knows the copy and destroyAll() will
    // destroy it.
    new Sprite(*sprite);
    EXPECT_EQ(sprite->firstTexture()->mRefCount, 4);
    mSprites->destroyAll();
    EXPECT_EQ(mSprites->spriteCount(), 0u);
    EXPECT_EQ(mTextures->findTexture("pic_png", "default"), nullptr);
}

TEST_F(SpriteDescriptionTest, ImagesAndTexturesHoldTwoReferences)
{
    Sprite* sprite = mSprites->createSpriteFromImage("pic_png", "default");
    KX::Texture* texture = sprite->firstTexture();
    EXPECT_EQ(texture->mRefCount, 2);
    EXPECT_EQ(sprite->mSize, Vector2(16, 8));
    EXPECT_EQ(sprite->mRotCenter, Vector2(8, 4));
    EXPECT_EQ(sprite->getSrcRect(), Rect(0, 0, 16, 8));
    mSprites->destroySprite(sprite);
    EXPECT_EQ(mTextures->findTexture("pic_png", "default"), nullptr);

    // The caller's reference goes over to the sprite.
    KX::Texture* big = mTextures->getTexture("big_png", "level");
    Sprite* fromTexture = mSprites->createSpriteFromTexture(big);
    EXPECT_EQ(big->mRefCount, 2);
    EXPECT_EQ(fromTexture->mMeshData->mTextures.size(), 1u);
    const auto v = drawn(fromTexture);
    EXPECT_FLOAT_EQ(v[2].x, 32.0f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    mSprites->destroySprite(fromTexture);
    EXPECT_EQ(mTextures->findTexture("big_png", "level"), nullptr);

    // A null texture is accepted and gives an untextured sprite of 32 x 32.
    Sprite* blank = mSprites->createSpriteFromTexture(nullptr);
    EXPECT_EQ(blank->mSize, Vector2(32, 32));
    EXPECT_TRUE(blank->mQuadData->mTextures.empty());
    EXPECT_EQ(drawn(blank)[2].u, 0.0f);
}

TEST_F(SpriteDescriptionTest, ResourceWrapperDestroysThroughTheManager)
{
    Sprite* sprite = spriteFrom("{ Image0 = 'pic_png' }");
    KX::CustomResource<Sprite> resource(sprite);
    // Releasing has to take the sprite off the manager's list too, or the manager would go on
    // holding a pointer to a destroyed sprite.
    resource.release();
    EXPECT_FALSE(mSprites->owns(sprite));
    EXPECT_EQ(mTextures->findTexture("pic_png", "default"), nullptr);
}

TEST_F(SpriteDescriptionTest, AnimationDrivesTheBoundFields)
{
    Sprite* sprite = spriteFrom("{ Image0 = 'wide_png', Size = {10, 10} }");
    KX::Animation animation;
    // Binding creates the named containers that the getKeyValue() calls below look up, so it comes
    // first.
    sprite->bindToAnimation(animation);
    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    // Key 0 is left unset and counts as (0, 0). The same would hold for "scale" and shrink the
    // sprite to nothing, which is why both of its keys are set to (1, 1).
    animation.getKeyValue<Vector2>("pos", 1) = Vector2(100, 0);
    animation.getKeyValue<Vector2>("scale", 0) = Vector2(1, 1);
    animation.getKeyValue<Vector2>("scale", 1) = Vector2(1, 1);
    animation.getKeyValue<Color>("color", 0) = Color(0xFF00FF00u);
    animation.getKeyValue<Color>("color", 1) = Color(0xFF00FF00u);
    animation.getKeyValue<Rect>("SrcRect0", 0) = Rect(0, 0, 50, 100);
    animation.getKeyValue<Rect>("SrcRect0", 1) = Rect(0, 0, 50, 100);
    // Drawing first clears the dirty mark, so the check after update() shows that the animation
    // itself set it.
    drawn(sprite);
    EXPECT_FALSE(sprite->mDirty);

    // Half of the first one-second frame: x goes from 0 towards 100 and stands at 50.
    animation.update(0.5f);
    EXPECT_TRUE(sprite->mDirty);
    EXPECT_EQ(sprite->mPosition, Vector2(50, 0));
    const auto v = drawn(sprite);
    EXPECT_FLOAT_EQ(v[0].x, 50.0f);
    for (const auto& vertex : v) {
        const Color color(vertex.color);
        // Blending between two equal colours may lose a step to rounding, so 254 is accepted.
        EXPECT_GE(color.green(), 254);
        EXPECT_EQ(color.red(), 0);
    }
    EXPECT_FLOAT_EQ(v[2].u, 0.5f) << "the rectangle's callback recomputed the coordinates";

    // The narrower bindings create only their own containers, so an animation made this way leaves
    // the angle alone.
    KX::Animation positionOnly;
    sprite->bindPositionToAnimation(positionOnly);
    sprite->bindScaleToAnimation(positionOnly);
    EXPECT_NE(positionOnly.findContainer("pos"), nullptr);
    EXPECT_NE(positionOnly.findContainer("scale"), nullptr);
    EXPECT_EQ(positionOnly.findContainer("angle"), nullptr);
}

TEST_F(SpriteDescriptionTest, MeshVerticesBindByIndex)
{
    // One cell across and two down make 2 * 3 = 6 vertices, so the names end at "p5", "c5" and
    // "uv5".
    Sprite* sprite = spriteFrom("{ Size = {10, 10}, Mesh = { sizeX = 1, sizeY = 2 } }");
    KX::Animation animation;
    sprite->bindToAnimation(animation);
    EXPECT_NE(animation.findContainer("p5"), nullptr);
    EXPECT_NE(animation.findContainer("c5"), nullptr);
    EXPECT_NE(animation.findContainer("uv5"), nullptr);
    EXPECT_EQ(animation.findContainer("p6"), nullptr);
    animation.addFrame(1.0f);
    animation.getKeyValue<Vector2>("p5", 0) = Vector2(30, 40);
    animation.getKeyValue<Vector2>("scale", 0) = Vector2(1, 1);
    animation.getKeyValue<Color>("c5", 0) = Color(0xFF0000FFu);
    drawn(sprite);
    animation.update(0.1f);
    const auto v = drawn(sprite);
    // Vertex 5 is the bottom-right corner of cell (0, 1).
    EXPECT_FLOAT_EQ(v[4 + 2].x, 30.0f);
    EXPECT_FLOAT_EQ(v[4 + 2].y, 40.0f);
    const Color color(v[4 + 2].color);
    EXPECT_GE(color.blue(), 254);
    EXPECT_EQ(color.green(), 0);
    // This is vertex 2, the top-left corner of the second cell. Its key "c2" was never set, yet it
    // replaces the default white, so blue is 0: binding a mesh puts every vertex colour under the
    // animation's control.
    EXPECT_EQ(Color(v[4].color).blue(), 0);
}

// Fatal reports end the process with status 255 when answered with Cancel.
class SpriteDeathTest : public SpriteDescriptionTest {};

TEST_F(SpriteDeathTest, BadDescriptionsAreFatal)
{
    // In this style each death test runs in a freshly started copy of the test program, which
    // repeats the test's setup up to that statement instead of forking a process that may have
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* body;
        const char* message;
    };
    // Vertex indexes run from 0 to the cell count inclusive, so 3 is the first bad one in a mesh
    // of 2. A missing size is refused like a size of 0. For the wrapping cases a check of the
    // product alone won't do: with sizeX + 1 wrapped to 0 the count is 0 * 2 = 0, which is under
    // any upper limit.
    const Case cases[] = {
        {"{ Mesh = { sizeX = 2, sizeY = 2, Vertecies = { { x = 3, y = 0 } } } }",
         "Bad index specified"},
        {"{ Mesh = { sizeX = 2, sizeY = 2, Vertecies = { { x = 0, y = 3 } } } }",
         "Bad index specified"},
        {"{ Mesh = { sizeX = 2, sizeY = 2, Vertecies = { { x = -1, y = 1 } } } }",
         "Bad index specified"},
        {"{ Mesh = { sizeX = 0, sizeY = 2 } }", "Bad mesh size specified"},
        {"{ Mesh = { sizeX = 2 } }", "Bad mesh size specified"},
        // 80 x 50 vertices fill a batch; one more column is more than it holds.
        {"{ Mesh = { sizeX = 80, sizeY = 49 } }", "Bad mesh size specified"},
        // The vertex count wraps to 65536 in 32 bits.
        {"{ Mesh = { sizeX = 65535, sizeY = 65536 } }", "Bad mesh size specified"},
        // sizeX + 1 wraps to 0.
        {"{ Mesh = { sizeX = 4294967295, sizeY = 1 } }", "Bad mesh size specified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The fatal exit happens in the child process, so the loop carries on here with its
        // managers untouched.
        EXPECT_EXIT(spriteFrom(c.body), testing::ExitedWithCode(255), c.message);
    }
    EXPECT_EXIT(mSprites->createSprite("missing_lua", "s", "default"), testing::ExitedWithCode(255),
                "Failed to load script 'missing_lua' from package 'default' ");
    // This script loads but has no table 's', which is reported separately from a script that
    // can't be found.
    addScript("other_lua", "t = {}\n");
    EXPECT_EXIT(mSprites->createSprite("other_lua", "s", "default"), testing::ExitedWithCode(255),
                "Failed to open table 's' in script 'other_lua' from package 'default' ");
}

TEST_F(SpriteDeathTest, VertexOutsideTheGridIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Sprite* sprite = spriteFrom("{ Mesh = { sizeX = 2, sizeY = 2 } }");
    // The last valid vertex is (2, 2), so this call has to pass before the ones just outside are
    // tried.
    sprite->setVertexOffset(Vector2(1, 1), 2, 2);
    // Each coordinate needs its own check: (3, 0) works out to index 3, which lies inside the nine
    // vertices but belongs to the next row.
    EXPECT_EXIT(sprite->setVertexOffset(Vector2(1, 1), 3, 0), testing::ExitedWithCode(255),
                "Bad coordinates specified");
    EXPECT_EXIT(sprite->setVertexTexCoord(Vector2(1, 1), 0, 3), testing::ExitedWithCode(255),
                "Bad coordinates specified");
    EXPECT_EXIT(sprite->getVertexTexCoord(3, 3), testing::ExitedWithCode(255),
                "Bad coordinates specified");
}

// A plain TEST without the fixture, so no SetUp() has made a texture manager when the sprite asks
// for its image.
TEST(SpriteTextureDeathTest, NoTextureManagerMeansNoTexture)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Sprite sprite;
            sprite.initFromImage("pic_png", "default");
        },
        testing::ExitedWithCode(255), "Failed to load texture");
}

} // namespace

namespace {

// The atlases the media build draws, found through their package list as the game finds them.
TEST_F(SpriteTest, GeneratedAtlasesLoadAsSprites)
{
    const std::string media = std::string(KX_RUN_DIR) + "/media/";
    // Entries map a name within a package to a file on disk. The list is registered by hand, and
    // the loop below then registers everything it names, so that createSprite() can find the
    // scripts and their images.
    KX::FileSystem::instance->setEntry("default", "image_package_list_lua",
                                       media + "image_package_list.lua");
    KX::LuaScript list;
    ASSERT_TRUE(list.load("image_package_list_lua", "default"));
    ASSERT_TRUE(list.openTable("filelist"));
    int entries = 0;
    for (KX::LuaTableIterator entry(list); entry; entry.next()) {
        ASSERT_TRUE(list.openCurrentTable());
        std::string name, file;
        ASSERT_TRUE(list.getString("name", &name));
        ASSERT_TRUE(list.getString("filename", &file));
        KX::FileSystem::instance->setEntry("default", name, media + file);
        // Closes the entry opened at the top of the loop, so the iterator steps on from "filelist"
        // and not from inside one of its entries.
        list.closeTable();
        ++entries;
    }
    list.closeTable();
    // Without this, an empty list would run through the loop unnoticed.
    EXPECT_GE(entries, 4);

    struct Case {
        const char* script;
        const char* table;
        Vector2 size;
    };
    // The borders are as long as the virtual screen's sides: 768 for the left one and 1024 for the
    // top one.
    const Case cases[] = {
        {"cursor_sprites", "cursor", {32, 32}},
        {"screen_borders_sprites", "screen_leftborder", {192, 768}},
        {"screen_borders_sprites", "screen_topborder", {1024, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Sprite* sprite = mSprites->createSprite(c.script, c.table, "default");
        EXPECT_EQ(sprite->mSize, c.size);
        const Rect rect = sprite->getSrcRect();
        // The source rectangle is as large as the sprite, so the picture is drawn at one texel per
        // virtual pixel.
        EXPECT_EQ(rect.width(), c.size.x);
        EXPECT_EQ(rect.height(), c.size.y);
        KX::Texture* texture = sprite->firstTexture();
        ASSERT_NE(texture, nullptr);
        // The rectangle must stay inside its atlas, or the sprite would sample beyond the
        // picture's edge.
        EXPECT_LE(rect.mRight, float(texture->mWidth));
        EXPECT_LE(rect.mBottom, float(texture->mHeight));
        EXPECT_GE(rect.mLeft, 0.0f);
    }
}

} // namespace
