// Wall pictures: the snap to the cell grid, the mask of each kind of wall, the pieces cut over
// the wall cells, the masked texture and the sprites the wall chips get.
#include "field_rules_fixture.h"

#include "field/sprite_drawable.h"
#include "field/wall_image.h"
#include "field/wall_image_loader.h"
#include "render/sprite.h"
#include "textures/png_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture masks' reds, by mask index.
constexpr std::uint8_t MASK_RED[5] = {250, 240, 230, 220, 210};

// A picture whose pixels are given row by row as RGBA.
Bytes picturePng(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    fixtures::PngSpec desc;
    desc.width = width;
    desc.height = height;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Each word is split from its top byte down, so 0xC86432FF gives the samples C8, 64, 32, FF,
    // in the red, green, blue, alpha order of the colour type.
    for (std::uint32_t c : pixels)
        for (int shift = 24; shift >= 0; shift -= 8)
            desc.samples.push_back(std::uint8_t(c >> shift));
    return fixtures::writePng(desc);
}

// Adds wall chips, a picture and inspection helpers to the rules fixture. Tests either cut a
// picture directly and look at the alpha buffer, or load a level with wall images and look at the
// sprites its chips received.
class WallImageTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        addScript("chip_prototypes_lua", readTextFile(fixture("save_prototypes.lua")));
        // With cells of 10 pixels, 30 by 20 covers exactly the three by two wall block. The
        // picture is one solid colour, so differences between pixels of the finished texture come
        // from the masks alone.
        mMedia.add("picture_png", "default", solidPng(30, 20, 0xC86432FF, 0xC86432FF));
    }

    // Walls in a block of three by two from cell (1, 1), the centre below doubled, a wall
    // touching the block on the right and one below, a coloured wall and a plain chip.
    void wallLevel(const std::string& images)
    {
        // The images argument is pasted in as Lua source: "{}" gives a level with walls but no
        // pictures. Cell (1, 1) starts at pixel (10, 10), so the block spans x 10 to 40 and y 10
        // to 30.
        levelScript("level_c_1_1_lua", R"({
            LevelTime = 100, AvailableChips = { 'Simple_R' },
            Chips = {
                { Type = 'WallTopLeft', PosX = 1, PosY = 1 }, { Type = 'WallCentral', PosX = 2, PosY = 1 },
                { Type = 'WallTopRight', PosX = 3, PosY = 1 }, { Type = 'WallBottomLeft', PosX = 1, PosY = 2 },
                { Type = 'DoubleWall', PosX = 2, PosY = 2 }, { Type = 'WallBottomRight', PosX = 3, PosY = 2 },
                { Type = 'WallCentral', PosX = 4, PosY = 1 }, { Type = 'WallCentral', PosX = 1, PosY = 3 },
                { Type = 'ColoredWall_R', PosX = 5, PosY = 2 }, { Type = 'Simple_G', PosX = 6, PosY = 2 },
            },
            WallImages = )" + images + " }");
    }

    // A WallImage over the loaded level of the field, cut but not built.
    std::unique_ptr<WallImage> cut(GameField& field, float x, float y, Bytes& alpha, int width = 30, int height = 20)
    {
        // The image is constructed with the name picture_png, but the picture handed to
        // cutIntoCells is a separate solid one of the requested size. That lets a case try sizes
        // other than 30 by 20. The alpha buffer holds one byte per pixel, row by row.
        auto image = std::make_unique<WallImage>(x, y, "picture_png", "default", field, *field.mWallImageLoader);
        mMedia.add("cut_png", "default", solidPng(width, height, 0xFFFFFFFF, 0xFFFFFFFF));
        KX::PngImage picture;
        picture.load("cut_png", "default");
        alpha = image->cutIntoCells(picture);
        return image;
    }

    // The drawables a piece of a wall picture gave the chip in the cell: the layer-2 sprites of
    // its wall behaviour.
    static std::vector<const SpriteDrawable*> pieces(const GameField& field, int column, int row)
    {
        std::vector<const SpriteDrawable*> out;
        const Chip* chip = field.cell(column, row)->mChip;
        // An empty cell has no chip and reports no pieces, the same result as a chip that received
        // none.
        if (!chip)
            return out;
        for (const Behavior& behavior : chip->mBehaviors)
            for (const auto& drawable : behavior.mOnIdleDrawables)
                if (drawable->mLayer == 2)
                    out.push_back(dynamic_cast<const SpriteDrawable*>(drawable.get()));
        return out;
    }
};

TEST_F(WallImageTest, CoordinatesSnapToTheNearestCellCornerHalfACellDown)
{
    struct Case {
        float coordinate;
        int cellSize;
        float snapped;
    };
    // A remainder of up to half a cell goes down and a larger one goes up, with the half rounded
    // down to a whole number: for cells of 43 it is 21, so 64 (43 + 21) gives 43 and 65 gives 86.
    // Negative coordinates lean towards zero: -40 gives 0 although -64 is nearer.
    const Case cases[] = {
        {32.0f, 64, 0.0f}, {33.0f, 64, 64.0f}, {96.0f, 64, 64.0f}, {100.0f, 64, 128.0f}, {-40.0f, 64, 0.0f},
        {100.25f, 64, 128.25f}, // the fraction stays
        {0.0f, 43, 0.0f},       {64.0f, 43, 43.0f}, {65.0f, 43, 86.0f}, {-100.0f, 43, -86.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WallImage::snap(c.coordinate, c.cellSize), c.snapped) << c.coordinate << " by " << c.cellSize;
}

TEST_F(WallImageTest, TheCentreWinsOverCornersAndOtherWallsTakeNoMask)
{
    GameField& field = rules();
    struct Case {
        std::vector<BehaviorType> stack;
        int mask;
    };
    // The result is a mask index, or -1 for a chip that takes no share of a picture. The centre
    // wins even when it comes after a corner in the stack, and behaviours that are not maskable
    // walls, such as the ice, do not disturb the choice.
    const Case cases[] = {
        {{BT_WALL_CENTER}, 0},
        {{BT_WALL_TOP_LEFT}, 1},
        {{BT_WALL_TOP_RIGHT}, 2},
        {{BT_WALL_BOTTOM_LEFT}, 3},
        {{BT_WALL_BOTTOM_RIGHT}, 4},
        {{BT_WALL_TOP_RIGHT, BT_WALL_CENTER}, 0},
        {{BT_WALL_BOTTOM_LEFT, BT_SINGLE_ICE, BT_WALL_TOP_LEFT}, 1},
        {{BT_COLORED_WALL}, -1},
        {{BT_DOUBLE_WALL}, -1},
        {{BT_REGULAR, BT_SINGLE_CHAINS}, -1},
    };
    for (const Case& c : cases) {
        Chip chip;
        for (const BehaviorType type : c.stack)
            chip.mBehaviors.add(field.mChipManager->mBehaviorPrototypes.create(type, 0));
        EXPECT_EQ(WallImage::maskForCell(chip), c.mask) << c.stack.size() << " behaviours, first " << c.stack[0];
    }
}

TEST_F(WallImageTest, EveryWallCellUnderThePictureGetsItsShareShapedByItsMask)
{
    wallLevel("{}");
    GameField& field = loaded("level_c_1_1_lua");
    struct Case {
        const char* what;
        float x, y;
        int width, height;
        float snappedX, snappedY;
        std::vector<WallPiece> pieces;
    };
    // A source rectangle is the cell's rectangle less the snapped position, clipped to the
    // picture. Cell (3, 1) starts at x = 30, so from 10 its share runs from 20 to 30, or to 25
    // when the picture is only 25 wide. Pieces are expected row by row. In the last case (26, 14)
    // snaps to (30, 10), and the coloured wall at (5, 2) lies under the picture yet gets no piece.
    const Case cases[] = {
        {"the block, snapped from (13, 8)", 13.0f, 8.0f, 30, 20, 10.0f, 10.0f,
         {{1, 1, {0, 0, 10, 10}}, {2, 1, {10, 0, 20, 10}}, {3, 1, {20, 0, 30, 10}},
          {1, 2, {0, 10, 10, 20}}, {2, 2, {10, 10, 20, 20}}, {3, 2, {20, 10, 30, 20}}}},
        {"edges inside cells: the share inside the picture", 10.0f, 10.0f, 25, 15, 10.0f, 10.0f,
         {{1, 1, {0, 0, 10, 10}}, {2, 1, {10, 0, 20, 10}}, {3, 1, {20, 0, 25, 10}},
          {1, 2, {0, 10, 10, 15}}, {2, 2, {10, 10, 20, 15}}, {3, 2, {20, 10, 25, 15}}}},
        {"from the middle of the block", 26.0f, 14.0f, 30, 30, 30.0f, 10.0f,
         {{3, 1, {0, 0, 10, 10}}, {4, 1, {10, 0, 20, 10}}, {3, 2, {0, 10, 10, 20}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes alpha;
        const auto image = cut(field, c.x, c.y, alpha, c.width, c.height);
        EXPECT_FLOAT_EQ(image->mPosition.x, c.snappedX);
        EXPECT_FLOAT_EQ(image->mPosition.y, c.snappedY);
        // The loop below indexes both lists by the same number, so a differing count has to end
        // the test here.
        ASSERT_EQ(image->mPieces.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const WallPiece& piece = image->mPieces[i];
            EXPECT_EQ(piece.mColumn, c.pieces[i].mColumn) << i;
            EXPECT_EQ(piece.mRow, c.pieces[i].mRow) << i;
            EXPECT_EQ(piece.mSource, c.pieces[i].mSource) << i;
            // Every pixel of the share holds the red of its cell's mask.
            const int mask = WallImage::maskForCell(*field.cell(piece.mColumn, piece.mRow)->mChip);
            for (int y = int(piece.mSource.mTop); y < int(piece.mSource.mBottom); ++y)
                for (int x = int(piece.mSource.mLeft); x < int(piece.mSource.mRight); ++x)
                    ASSERT_EQ(alpha[size_t(x + c.width * y)], MASK_RED[mask]) << x << ", " << y;
        }
        // Pixels over no wall stay transparent.
        size_t opaque = 0;
        // The loop above found each share filled with a nonzero red, and the expected shares do
        // not overlap. Equal counts therefore leave no opaque pixel outside them.
        for (std::uint8_t a : alpha)
            opaque += a != 0 ? 1 : 0;
        size_t covered = 0;
        for (const WallPiece& piece : image->mPieces)
            covered += size_t(piece.mSource.width() * piece.mSource.height());
        EXPECT_EQ(opaque, covered);
    }
}

TEST_F(WallImageTest, CopyingAMaskTakesItsRectangleFromTheOffsetAndReplacesTheBuffer)
{
    // A 4 x 4 mask whose red names its pixel: 16 * y + x.
    std::vector<std::uint32_t> pixels;
    // The red goes into the top byte and alpha is full. Pixel (1, 2) gets 16 * 2 + 1 = 33, the
    // first value expected in the copied rectangle.
    for (std::uint32_t i = 0; i < 16; ++i)
        pixels.push_back((16 * (i / 4) + i % 4) << 24 | 0xFF);
    mMedia.add("numbered_png", "default", picturePng(4, 4, pixels));
    KX::PngImage mask;
    mask.load("numbered_png", "default");

    // The 0xEE filling shows both sides of the rule: pixels outside the rectangle keep it, and
    // those inside lose it entirely instead of being blended.
    Bytes buffer(5 * 3, 0xEE);
    // A copy that just touches the limits is accepted: columns 2 + 3 reach the buffer's width of
    // 5, rows 1 + 2 its height of 3, and in the mask 1 + 3 and 2 + 2 both reach 4.
    WallImage::copyMask(2, 1, buffer.data(), 5, 3, 3, 2, 1, 2, mask);
    const Bytes expected = {
        0xEE, 0xEE, 0xEE, 0xEE, 0xEE, //
        0xEE, 0xEE, 33,   34,   35,   // mask row 2 from column 1
        0xEE, 0xEE, 49,   50,   51,   // and row 3
    };
    EXPECT_EQ(buffer, expected);

    struct Case {
        const char* what;
        int targetX, targetY, w, h, maskX, maskY;
        const char* report;
    };
    // Each case breaks one limit: x = -1 is below zero, 4 + 2 exceeds the width of 5, 2 + 2
    // exceeds the height of 3, and mask column 2 + 3 exceeds the mask's width of 4.
    const Case outside[] = {
        {"left of the buffer", -1, 0, 2, 2, 0, 0, "Bad wall image position"},
        {"past its right edge", 4, 0, 2, 2, 0, 0, "Bad wall image position"},
        {"past its bottom", 0, 2, 2, 2, 0, 0, "Bad wall image position"},
        {"past the mask", 0, 0, 3, 2, 2, 0, "smaller than the cell"},
    };
    for (const Case& c : outside) {
        SCOPED_TRACE(c.what);
        // EXPECT_EXIT runs the call in a child process, so the fatal exit with code 255 is
        // observed without ending the remaining cases.
        EXPECT_EXIT(WallImage::copyMask(c.targetX, c.targetY, buffer.data(), 5, 3, c.w, c.h, c.maskX, c.maskY, mask),
                    ::testing::ExitedWithCode(255), c.report);
    }
}

TEST_F(WallImageTest, APictureOverNoWallKeepsItsPlaceAndStaysTransparent)
{
    levelScript("level_c_1_1_lua", "{ LevelTime = 100, AvailableChips = { 'Simple_R' }, "
                                   "Chips = { { Type = 'Simple_R', PosX = 1, PosY = 1 } } }");
    GameField& field = loaded("level_c_1_1_lua");
    Bytes alpha;
    const auto image = cut(field, 13.0f, 8.0f, alpha);
    // Over the wall block the same (13, 8) snaps to (10, 10). Here the only chip under the picture
    // is a plain one, so the position stays unsnapped.
    EXPECT_FLOAT_EQ(image->mPosition.x, 13.0f);
    EXPECT_FLOAT_EQ(image->mPosition.y, 8.0f);
    EXPECT_TRUE(image->mPieces.empty());
    // The buffer still has its full size of 600 bytes, all zero, even though there are no pieces.
    EXPECT_EQ(alpha, Bytes(30 * 20, 0));
}

TEST_F(WallImageTest, TheMaskScalesAlphaAndThePictureBecomesPremultiplied)
{
    mMedia.add("four_png", "default",
               picturePng(2, 2, {0xC8643200 | 0xFF, 0xFFFFFF80, 0x0A141E00, 0x5A3C1EC8}));
    KX::PngImage picture;
    picture.load("four_png", "default");
    // The four pixels pair an opaque colour with a partial mask, a half transparent one with a
    // full mask, a transparent one with a full mask, and a visible one with a zero mask. The last
    // two must lose their colours along with their alpha, because premultiplied colours cannot
    // exceed alpha.
    const std::uint8_t buffer[4] = {128, 255, 255, 0};
    WallImage::applyMask(picture, buffer);
    const Bytes expected = {
        100, 50, 25, 128, // a' = 255 * 128 / 255; each colour times a' / 255, truncated
        128, 128, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(Bytes(picture.data(), picture.data() + 16), expected);
}

TEST_F(WallImageTest, TheLevelsWallChipsWearTheirPiecesAndTheTextureLivesAsLongAsThey)
{
    // The bare 5 in the list is not a table. Loading passes over it, which is why one source is
    // expected below.
    wallLevel("{ { posx = 13, posy = 8, imagename = 'picture_png', package = 'default' }, 5 }");
    GameField& field = loaded("level_c_1_1_lua");
    // After loading, no WallImage remains in the field: the chips' sprites carry the pieces, while
    // the source list keeps the level's entry.
    EXPECT_TRUE(field.mWallImages.empty());
    ASSERT_EQ(field.mWallImageSources.size(), 1u);

    const KX::Texture* texture = nullptr;
    int sprites = 0;
    struct Case {
        int column, row;
        KX::Rect source;
        int mask;
    };
    // The double wall at (2, 2) is expected with mask 0 although a double-wall behaviour alone
    // takes none, so its chip must also carry the centre behaviour.
    const Case cases[] = {{1, 1, {0, 0, 10, 10}, 1}, {2, 1, {10, 0, 20, 10}, 0}, {3, 1, {20, 0, 30, 10}, 2},
                          {1, 2, {0, 10, 10, 20}, 3}, {2, 2, {10, 10, 20, 20}, 0}, {3, 2, {20, 10, 30, 20}, 4}};
    for (const Case& c : cases) {
        const auto found = pieces(field, c.column, c.row);
        ASSERT_EQ(found.size(), 1u) << c.column << ", " << c.row;
        const KX::Sprite& sprite = *found[0]->mSprite;
        EXPECT_EQ(sprite.getSrcRect(), c.source);
        EXPECT_EQ(sprite.mSize, KX::Vector2(10.0f, 10.0f));
        texture = sprite.firstTexture();
        ++sprites;
        // The texture holds the picture masked there: the solid colour times the mask's red.
        ASSERT_TRUE(texture->mImageData);
        // Samples the middle of the piece, 5 pixels in from its corner, in a texture 30 pixels
        // wide with 4 bytes each. For cell (2, 2) that is row 15, column 15, at byte (15 * 30 +
        // 15) * 4 = 1860.
        const std::uint8_t* pixel = texture->mImageData + (size_t(c.source.mTop + 5) * 30 + size_t(c.source.mLeft + 5)) * 4;
        EXPECT_EQ(pixel[3], MASK_RED[c.mask]);
        // Premultiplied and truncated: for the top-left cell 200 * 250 / 255 gives 196.
        EXPECT_EQ(pixel[0], std::uint8_t(0xC8 * MASK_RED[c.mask] / 255));
    }
    // Touching cells, the coloured wall and the plain chip get nothing.
    for (const auto& [column, row] : {std::pair{4, 1}, {1, 3}, {5, 2}, {6, 2}})
        EXPECT_TRUE(pieces(field, column, row).empty()) << column << ", " << row;
    // Two references a sprite (its two draw records); the picture's own went with it.
    ASSERT_NE(texture, nullptr);
    // Six sprites make 12 references. A higher count would mean another owner still holds the
    // texture and would keep it alive after the chips are gone.
    EXPECT_EQ(texture->mRefCount, 2 * sprites);

    // The next level deletes the chips, and with their sprites the texture goes.
    levelScript("level_c_1_2_lua", "{ LevelTime = 100, AvailableChips = { 'Simple_R' } }");
    // Taken while the chips still hold the texture, so the drop after the next load is its 30 * 20
    // * 4 = 2400 bytes. The pointer kept above must not be read once that load has run, hence the
    // check by total size.
    const int before = mTextures->totalBytes();
    field.loadLevel("level_c_1_2_lua");
    EXPECT_EQ(mTextures->totalBytes(), before - 30 * 20 * 4);
}

TEST_F(WallImageTest, PicturesOfOneNameMakeATextureAndAPieceEach)
{
    // These entries name no package and still find the picture, which the fixture registered under
    // default.
    wallLevel("{ { posx = 10, posy = 10, imagename = 'picture_png' }, { posx = 10, posy = 10, imagename = 'picture_png' } }");
    rules(); // the prototypes' own textures
    const int before = mTextures->totalBytes();
    GameField& field = loaded("level_c_1_1_lua");
    const auto found = pieces(field, 2, 1);
    ASSERT_EQ(found.size(), 2u);
    // Textures are not shared by picture name: each entry masks its own copy, so two entries on
    // one spot cost 2 * 2400 bytes and give the chip two sprites.
    EXPECT_NE(found[0]->mSprite->firstTexture(), found[1]->mSprite->firstTexture());
    EXPECT_EQ(mTextures->totalBytes(), before + 2 * 30 * 20 * 4);
}

TEST_F(WallImageTest, APictureOverNoWallLeavesNoTextureBehind)
{
    // The picture starts at pixel 300 in both directions, while the level's walls end at pixel 60,
    // so no cell can claim a share.
    wallLevel("{ { posx = 300, posy = 300, imagename = 'picture_png' } }");
    rules();
    const int before = mTextures->totalBytes();
    loaded("level_c_1_1_lua");
    EXPECT_EQ(mTextures->totalBytes(), before);
}

TEST_F(WallImageTest, AMaskSmallerThanACellIsAFatalDataReport)
{
    // Mask 2 belongs to the top-right corner. Its width of 16 would suffice for a cell of 10; the
    // height of 9 alone triggers the report.
    mMedia.add("mask2_png", "default", solidPng(16, 9, 0xFF0000FF, 0xFF0000FF));
    wallLevel("{ { posx = 10, posy = 10, imagename = 'picture_png' } }");
    EXPECT_EXIT(loaded("level_c_1_1_lua"), ::testing::ExitedWithCode(255), "top_right.*16 x 9.*cell of 10");
    // Only a level with wall pictures needs the masks.
    wallLevel("{}");
    // The undersized mask is still registered here, so a successful load shows that a level
    // without wall images never checks it. The fatal load above ran in a child process and left
    // this one's state alone.
    EXPECT_FALSE(loaded("level_c_1_1_lua").mChipManager->mChips.empty());
}

TEST_F(WallImageTest, AMissingMaskScriptIsAFatalReport)
{
    // The first script does not parse; the second parses but defines no config table. Both must
    // end in the same report from the loader's constructor.
    addScript("wallmask_lua", "config = ");
    EXPECT_EXIT(WallImageLoader(), ::testing::ExitedWithCode(255), "Failed to load wall alpha masks");
    addScript("wallmask_lua", "other = {}");
    EXPECT_EXIT(WallImageLoader(), ::testing::ExitedWithCode(255), "Failed to load wall alpha masks");
}

} // namespace
