// fontgen: description parsing, glyph cells, atlas packing and byte-for-byte repeatable output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontgen/atlas.h"
#include "fontgen/description.h"
#include "common/png_encoder.h"
#include "fontgen/rasterizer.h"

namespace {

// Runs the font generator's stages one by one on a real typeface: a description is parsed, a font
// is rasterized into one RGBA cell per character code, and the cells are packed into an atlas that
// yields rectangles, texels and a script. The cells keep the order of fontCodes, and both the
// atlas and script tests build on that. The last stage is run twice from rasterizing onwards to
// show that equal input gives equal bytes. The helpers in the unnamed namespace build a font spec,
// find a cell by its code and read texels and files back.
const std::string FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The tests vary the size and outline alone. The typeface is opened from the path handed to
// rasterizeFont, which is why mFace can stay a bare file name here.
fontgen::FontSpec desc(int pixels, int outline)
{
    fontgen::FontSpec font;
    font.mName = "test_fnt";
    font.mFile = "test.lua";
    font.mAtlas = "test_image";
    font.mFace = "DejaVuSans.ttf";
    font.mPixels = pixels;
    font.mOutline = outline;
    return font;
}

// Returns a reference into the caller's vector, so it dies when that vector is refilled. An absent
// code records a failure and yields the first cell, which lets the test run on but needs a vector
// that is not empty.
const fontgen::GlyphCell& cellOf(const std::vector<fontgen::GlyphCell>& cells, int code)
{
    for (const auto& cell : cells) {
        if (cell.mCode == code)
            return cell;
    }
    ADD_FAILURE() << "no cell for " << code;
    return cells.front();
}

// Texels lie row by row, four bytes each with alpha last. In a cell 10 wide, texel (2, 1) has its
// alpha at (1 * 10 + 2) * 4 + 3 = 51.
uint8_t alphaAt(const fontgen::GlyphCell& cell, int x, int y)
{
    return cell.mRgba[(size_t(y) * size_t(cell.mWidth) + size_t(x)) * 4 + 3];
}

// A file that cannot be opened gives an empty vector, so two absent files would compare equal;
// callers have to check for emptiness as well.
std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(FontgenDescription, ReadsAtlasesAndFonts)
{
    fontgen::Description d;
    std::string error;
    // The text also covers a comment line, an indented entry and a comment after an entry, none of
    // which may disturb the parsing.
    ASSERT_TRUE(fontgen::parseDescription("# fonts\n"
                                          "atlas a_image a.png 256\n"
                                          "  font f_fnt f.lua a_image DejaVuSans.ttf 14 1 # small\n"
                                          "font g_fnt g.lua a_image DejaVuSans-Bold.ttf 20 2\n",
                                          d, error))
        << error;
    ASSERT_EQ(d.mAtlases.size(), 1u);
    EXPECT_EQ(d.mAtlases[0].mWidth, 256);
    ASSERT_EQ(d.mFonts.size(), 2u);
    EXPECT_EQ(d.mFonts[1].mFace, "DejaVuSans-Bold.ttf");
    EXPECT_EQ(d.mFonts[1].mPixels, 20);
    EXPECT_EQ(d.mFonts[1].mOutline, 2);
}

TEST(FontgenDescription, RejectsMalformedEntries)
{
    const char* cases[] = {
        "font f_fnt f.lua a_image DejaVuSans.ttf 14 1\n",                        // atlas not declared
        "atlas a_image a.png\nfont f_fnt f.lua a_image DejaVuSans.ttf 14\n",      // missing outline
        "atlas a_image a.png\nfont f_fnt f.lua a_image DejaVuSans.ttf 0 1\n",     // size 0
        "atlas a_image a.png\nfont f_fnt f.lua a_image DejaVuSans.ttf 14 x\n",    // not a number
        "atlas a_image a.png 10\n",                                               // too narrow
        "atlas a_image a.png\natlas a_image b.png\n",                             // duplicate
        "glyph x\n",                                                              // unknown entry
    };
    for (const char* text : cases) {
        fontgen::Description d;
        std::string error;
        EXPECT_FALSE(fontgen::parseDescription(text, d, error)) << text;
        // The message has to point at a line, so that a mistake in a long description can be
        // found.
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
}

TEST(FontgenRaster, CoversTheCodesInOrderWithOneLineHeight)
{
    std::vector<fontgen::GlyphCell> cells;
    std::string error;
    ASSERT_TRUE(fontgen::rasterizeFont(desc(14, 1), FACE, cells, error)) << error;
    const std::vector<int> codes = fontgen::fontCodes();
    ASSERT_EQ(cells.size(), codes.size());
    EXPECT_EQ(codes.front(), 10);
    // One line feed, the 95 printable ASCII codes 32 to 126 and the 96 codes 160 to 255 make 192.
    EXPECT_EQ(codes.size(), 1u + 95u + 96u);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].mCode, codes[i]);
        EXPECT_EQ(cells[i].mHeight, cells[0].mHeight) << codes[i];
        EXPECT_GT(cells[i].mWidth, 0) << codes[i];
        if (i > 0) {
            // Strictly rising codes also rule out duplicates. KX::Font treats repeated or
            // descending codes in a script as fatal.
            EXPECT_GT(codes[i], codes[i - 1]);
        }
    }
    // Glyph 0, the line feed, is a blank of the space's size.
    const fontgen::GlyphCell& feed = cells[0];
    EXPECT_EQ(feed.mWidth, cellOf(cells, ' ').mWidth);
    // Starts at the first alpha byte and moves a whole texel at a time.
    for (size_t i = 3; i < feed.mRgba.size(); i += 4)
        ASSERT_EQ(feed.mRgba[i], 0);
    EXPECT_GE(feed.mHeight, 16); // ascender to descender of 14 px plus the outline
}

TEST(FontgenRaster, GlyphIsWhiteInsideADarkSoftOutline)
{
    std::vector<fontgen::GlyphCell> cells;
    std::string error;
    ASSERT_TRUE(fontgen::rasterizeFont(desc(24, 2), FACE, cells, error)) << error;
    // Refers into cells, so every check through l has to come before cells is filled again for the
    // font without an outline.
    const fontgen::GlyphCell& l = cellOf(cells, 'l');
    // The stem of 'l': opaque white somewhere in the middle row.
    const int mid = l.mHeight / 2;
    // The scan keeps the last match, which is the right edge of the stem, so the walk that follows
    // starts just outside the fill.
    int white = -1;
    for (int x = 0; x < l.mWidth; ++x) {
        const uint8_t* p = &l.mRgba[(size_t(mid) * size_t(l.mWidth) + size_t(x)) * 4];
        if (p[3] == 255 && p[0] == 255)
            white = x;
    }
    ASSERT_GE(white, 0);
    // Walking right from the stem: dark outline texels, then transparent.
    bool sawDark = false;
    for (int x = white + 1; x < l.mWidth; ++x) {
        const uint8_t* p = &l.mRgba[(size_t(mid) * size_t(l.mWidth) + size_t(x)) * 4];
        // The outline is soft and fades out, so a texel counts as dark once its alpha passes a
        // quarter of the range.
        if (p[3] > 64 && p[0] < 64)
            sawDark = true;
    }
    EXPECT_TRUE(sawDark);
    EXPECT_EQ(alphaAt(l, 0, 0), 0);
    EXPECT_EQ(alphaAt(l, l.mWidth - 1, l.mHeight - 1), 0);
    // Without an outline nothing is dark and opaque.
    ASSERT_TRUE(fontgen::rasterizeFont(desc(24, 0), FACE, cells, error)) << error;
    for (const auto& cell : cells) {
        // Red stands for the colour. A texel passes if it is fully transparent or nearly white, so
        // softened glyph edges may vary in alpha but not in shade.
        for (size_t i = 0; i < cell.mRgba.size(); i += 4)
            ASSERT_FALSE(cell.mRgba[i + 3] > 0 && cell.mRgba[i] < 250) << cell.mCode;
    }
}

TEST(FontgenAtlas, CellsDoNotOverlapAndStayInside)
{
    // Two sizes give cells of different heights, which makes the packer mix them in one atlas.
    std::vector<fontgen::GlyphCell> small;
    std::vector<fontgen::GlyphCell> large;
    std::string error;
    ASSERT_TRUE(fontgen::rasterizeFont(desc(12, 1), FACE, small, error)) << error;
    ASSERT_TRUE(fontgen::rasterizeFont(desc(20, 2), FACE, large, error)) << error;
    fontgen::Atlas atlas(256);
    std::vector<fontgen::GlyphRect> a;
    std::vector<fontgen::GlyphRect> b;
    ASSERT_TRUE(atlas.add(small, a, error));
    ASSERT_TRUE(atlas.add(large, b, error));
    std::vector<fontgen::GlyphRect> all = a;
    all.insert(all.end(), b.begin(), b.end());
    const int h = atlas.height();
    // Zero exactly when the height is a power of two: 256 & 255 is 0, while 320 & 319 is 256. A
    // height of 0 would pass too, but the bounds check below rejects it.
    EXPECT_EQ(h & (h - 1), 0) << h;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& r = all[i];
        ASSERT_GE(r.mX, 0);
        ASSERT_LE(r.mX + r.mWidth, atlas.width());
        ASSERT_LE(r.mY + r.mHeight, h);
        for (size_t j = i + 1; j < all.size(); ++j) {
            const auto& s = all[j];
            // For whole numbers, "less than the edge plus 1" means "at most the edge", so touching
            // cells count as apart. With r ending at 10, s may start at 10 (10 < 11) but not at 9
            // (10 < 10 fails).
            const bool apart = r.mX + r.mWidth < s.mX + 1 || s.mX + s.mWidth < r.mX + 1 ||
                               r.mY + r.mHeight < s.mY + 1 || s.mY + s.mHeight < r.mY + 1;
            ASSERT_TRUE(apart) << i << " " << j;
        }
    }
    // The packed texels are the cell's.
    const std::vector<uint8_t> pixels = atlas.pixels();
    // Slot 0 is the line feed and the space follows in slot 1, so 'Q' (81) is in slot 81 - 32 + 1
    // = 50.
    const fontgen::GlyphRect& q = b[size_t('Q' - 32 + 1)];
    ASSERT_EQ(q.mCode, 'Q');
    const fontgen::GlyphCell& cell = cellOf(large, 'Q');
    for (int y = 0; y < q.mHeight; ++y) {
        for (int x = 0; x < q.mWidth; ++x) {
            ASSERT_EQ(pixels[(size_t(q.mY + y) * size_t(atlas.width()) + size_t(q.mX + x)) * 4 + 3],
                      alphaAt(cell, x, y));
        }
    }
    // A glyph wider than the atlas is refused.
    fontgen::Atlas narrow(8);
    EXPECT_FALSE(narrow.add(large, a, error));
}

TEST(FontgenOutput, ScriptListsEveryGlyphAndSameInputGivesSameBytes)
{
    std::string error;
    std::vector<fontgen::GlyphCell> cells;
    ASSERT_TRUE(fontgen::rasterizeFont(desc(14, 1), FACE, cells, error)) << error;
    fontgen::Atlas atlas(512);
    std::vector<fontgen::GlyphRect> rects;
    ASSERT_TRUE(atlas.add(cells, rects, error));
    const std::string script = fontgen::fontScript("test_image", "test", rects);
    EXPECT_NE(script.find("Image = \"test_image\"\n"), std::string::npos);
    // The line feed is packed first, into the atlas's top-left corner.
    EXPECT_NE(script.find("{ 10, 0, 0, "), std::string::npos);
    EXPECT_NE(script.find("{ 255, "), std::string::npos);

    const std::string dir = KX_TEST_BINARY_DIR;
    const std::string first = dir + "/fontgen_a.png";
    const std::string second = dir + "/fontgen_b.png";
    ASSERT_TRUE(tools::writePngFile(first, atlas.width(), atlas.height(), atlas.pixels()));
    // New cells and a new atlas, so state carried over or left unset in either stage would show up
    // as differing bytes.
    std::vector<fontgen::GlyphCell> again;
    ASSERT_TRUE(fontgen::rasterizeFont(desc(14, 1), FACE, again, error)) << error;
    fontgen::Atlas atlas2(512);
    // Reuses rects, so the first run's script had to be taken before this call.
    ASSERT_TRUE(atlas2.add(again, rects, error));
    ASSERT_TRUE(tools::writePngFile(second, atlas2.width(), atlas2.height(), atlas2.pixels()));
    EXPECT_EQ(fontgen::fontScript("test_image", "test", rects), script);
    const std::vector<char> a = readBytes(first);
    // Without this, two failed reads would pass as identical files.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, readBytes(second));
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(FontgenRaster, MissingFaceIsAnError)
{
    std::vector<fontgen::GlyphCell> cells;
    std::string error;
    EXPECT_FALSE(fontgen::rasterizeFont(desc(14, 1), "/nonexistent/face.ttf", cells, error));
    EXPECT_NE(error.find("/nonexistent/face.ttf"), std::string::npos);
}
