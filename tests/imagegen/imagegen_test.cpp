/*
 * Draws small pictures and checks single pixels, reads picture descriptions written in Lua, and
 * packs the results into one image with a matching sprite script. The drawing tests paint shapes
 * on a Canvas and look at the RGBA bytes that resolve() returns. The rest follow parts of one
 * path: readDescription() fills an AtlasSpec, buildAtlas() draws and places its pictures, and
 * spriteScript() and encodePng() turn the outcome into text and PNG bytes. Placements and pictures
 * share their index, so a test can match one with the other.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "imagegen/atlas.h"
#include "imagegen/description.h"
#include "imagegen/raster.h"

using namespace imagegen;

namespace {

// Rows follow each other without gaps, four bytes a pixel with alpha last: in a picture 16 wide,
// pixel (13, 8) has its alpha at (8 * 16 + 13) * 4 + 3 = 567. Nothing checks the range, so x and y
// must lie inside the picture.
uint8_t alphaAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3];
}

// Sets the colour and leaves the paint's kind at its default, which the tests below rely on to
// mean one flat colour.
Paint solid(float r, float g, float b, float a = 1.0f)
{
    Paint paint;
    paint.color = Rgba{r, g, b, a};
    return paint;
}

// Black to white from x = 0 to x = 16, at the opacity.
Paint blackToWhite(float a)
{
    Paint paint;
    paint.kind = Paint::LINEAR;
    paint.from = {0, 0};
    paint.to = {16, 0};
    // Stops run from 0 at `from` to 1 at `to`. Both carry the same alpha, so the colour changes
    // along the way and the opacity doesn't.
    paint.stops = {{0, Rgba{0, 0, 0, a}}, {1, Rgba{1, 1, 1, a}}};
    return paint;
}

TEST(ImagegenRaster, ShapesCoverTheirInsideWithSoftenedEdges)
{
    Canvas canvas(16, 16);
    // The shape is a temporary that dies at the end of this statement, so the canvas can't keep a
    // reference to it for resolve() to use later.
    canvas.fill(*makeCircle({8, 8}, 4), solid(1, 0, 0));
    const auto px = canvas.resolve();
    EXPECT_EQ(alphaAt(px, 16, 8, 8), 255);
    EXPECT_EQ(alphaAt(px, 16, 0, 0), 0);
    EXPECT_EQ(alphaAt(px, 16, 13, 8), 0);
    // The pixel (4, 5) is cut by the rim: partly covered.
    const uint8_t edge = alphaAt(px, 16, 4, 5);
    // The pixel's corner nearest the centre, (5, 6), lies about 3.6 away and its farthest, (4, 5),
    // lies 5 away, so a rim of radius 4 passes between them. The exact share depends on how edges
    // are softened, hence the bounds.
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    EXPECT_EQ(px[(8 * 16 + 8) * 4 + 0], 255);
    EXPECT_EQ(px[(8 * 16 + 8) * 4 + 1], 0);

    // Rounded corners leave the corner pixel out; sharp ones fill it.
    Canvas rounded(8, 8), sharp(8, 8);
    rounded.fill(*makeRoundedRect(0, 0, 8, 8, 4), solid(1, 1, 1));
    sharp.fill(*makeRoundedRect(0, 0, 8, 8, 0), solid(1, 1, 1));
    // Radius 4 on an 8 x 8 square makes a circle around (4, 4). The corner pixel comes no nearer
    // to it than (1, 1), about 4.24 away, so it lies just outside; the limit of 64 leaves room for
    // the softened rim.
    EXPECT_LT(alphaAt(rounded.resolve(), 8, 0, 0), 64);
    EXPECT_EQ(alphaAt(sharp.resolve(), 8, 0, 0), 255);

    // A polygon in either winding, and a stroke that leaves the middle open.
    for (bool clockwise : {true, false}) {
        std::vector<Point> square = {{2, 2}, {14, 2}, {14, 14}, {2, 14}};
        if (!clockwise)
            std::reverse(square.begin(), square.end());
        Canvas c(16, 16);
        c.fill(*makePolygon(square), solid(1, 1, 1));
        const auto p = c.resolve();
        // If inside and outside were told apart by the order of the points, these two results
        // would swap for one of the windings.
        EXPECT_EQ(alphaAt(p, 16, 8, 8), 255);
        EXPECT_EQ(alphaAt(p, 16, 1, 8), 0);
    }
    Canvas ring(16, 16);
    // The line is 2 wide along a circle of radius 6. Pixel (8, 2) has its centre about 5.5 from
    // the middle, half a pixel from the outline and so well covered, while pixel (8, 8) is far
    // from the line.
    ring.stroke(*makeCircle({8, 8}, 6), solid(1, 1, 1), 2);
    const auto r = ring.resolve();
    EXPECT_EQ(alphaAt(r, 16, 8, 8), 0);
    EXPECT_GT(alphaAt(r, 16, 8, 2), 200);
}

TEST(ImagegenRaster, GradientsShadowsAndNoise)
{
    Canvas canvas(16, 1);
    canvas.fill(*makeRoundedRect(0, 0, 16, 1, 0), blackToWhite(1));
    const auto px = canvas.resolve();
    for (int x = 1; x < 16; ++x)
        EXPECT_GT(px[size_t(x) * 4], px[size_t(x - 1) * 4]);
    // Taken at pixel centres, the first pixel is 0.5 / 16 of the way, about 8 of 255, and the last
    // is 15.5 / 16, about 247. Neither end is pure black or white, so the bounds leave a little
    // room on each side.
    EXPECT_LT(px[0], 16);
    EXPECT_GT(px[15 * 4], 240);

    Paint radial;
    radial.kind = Paint::RADIAL;
    radial.center = {0, 0};
    radial.radius = 10;
    radial.stops = {{0, Rgba{1, 0, 0, 1}}, {1, Rgba{0, 0, 1, 1}}};
    // The place between the stops is the distance from the centre divided by the radius: (6, 8) is
    // 10 away and gives 1, all blue, and (3, 4) is 5 away and gives 0.5, half of the red.
    EXPECT_FLOAT_EQ(radial.at({0, 0}).r, 1.0f);
    EXPECT_FLOAT_EQ(radial.at({6, 8}).b, 1.0f);
    EXPECT_FLOAT_EQ(radial.at({3, 4}).r, 0.5f);

    // The shadow fades out from under its shape.
    Canvas shadow(32, 32);
    Shadow soft;
    soft.offset = {4, 0};
    soft.blur = 8;
    soft.color = Rgba{0, 0, 0, 1};
    // The offset moves the shape from x = 0..12 to x = 4..16, so its right edge falls at 16.
    // Columns 15 and 17 lie on either side of that edge, column 8 is deep enough inside to be
    // opaque, and column 24 is past the reach of a blur of 8.
    shadow.shadow(*makeRoundedRect(0, 0, 12, 32, 0), soft);
    const auto s = shadow.resolve();
    EXPECT_EQ(alphaAt(s, 32, 8, 16), 255);
    EXPECT_GT(alphaAt(s, 32, 15, 16), alphaAt(s, 32, 17, 16));
    EXPECT_GT(alphaAt(s, 32, 17, 16), 0);
    EXPECT_EQ(alphaAt(s, 32, 24, 16), 0);

    // Noise changes the colour, not the coverage, and only for its seed.
    auto noisy = [](uint32_t seed) {
        Canvas c(16, 16);
        // Only the upper eight rows are filled, so a pixel in row 3 shows that noise keeps full
        // coverage and one in row 12 that it doesn't paint where nothing was. The middle grey can
        // move both ways.
        c.fill(*makeRoundedRect(0, 0, 16, 8, 0), solid(0.5f, 0.5f, 0.5f));
        c.noise(4, 0.5f, seed, 2);
        return c.resolve();
    };
    const auto a = noisy(1);
    // Whole pictures are compared byte by byte, so the noise may depend on nothing but its
    // arguments; any hidden state carried from one canvas to the next would show here.
    EXPECT_EQ(a, noisy(1));
    EXPECT_NE(a, noisy(2));
    EXPECT_EQ(alphaAt(a, 16, 3, 3), 255);
    EXPECT_EQ(alphaAt(a, 16, 3, 12), 0);
    // Starting at -3 takes in negative coordinates, where finding the cell by cutting off the
    // fraction would give a different cell than rounding down. The uneven step lands at changing
    // places within the cells. The upper bound is strict: 1 itself must not come out.
    for (float x = -3.0f; x < 3.0f; x += 0.37f) {
        const float n = valueNoise(x, x * 0.7f, 5);
        EXPECT_GE(n, 0.0f);
        EXPECT_LT(n, 1.0f);
    }
}

// Clips, wrapping noise on opacity, and normal maps from heights.
TEST(ImagegenRaster, ClipsTilingNoiseAndNormals)
{
    // Only what lies inside the clip is painted.
    Canvas clipped(16, 16);
    // Held in a variable because fill() takes the clip as a plain pointer and doesn't own it; the
    // clip must live at least until that call returns.
    const auto clip = makeRoundedRect(0, 0, 8, 16, 0);
    clipped.fill(*makeCircle({8, 8}, 6), solid(1, 1, 1), clip.get());
    const auto c = clipped.resolve();
    // Columns 5 and 10 both lie inside the circle, which spans x = 2..14, but the clip ends at x =
    // 8. So the second pixel is empty because of the clip and not because of the shape.
    EXPECT_EQ(alphaAt(c, 16, 5, 8), 255);
    EXPECT_EQ(alphaAt(c, 16, 10, 8), 0);

    // Wrapped noise repeats every period; the picture's last column runs on into its first.
    for (float y : {0.3f, 2.6f, 5.1f})
        for (float x : {0.2f, 1.7f, 3.9f})
            EXPECT_NEAR(valueNoise(x, y, 9, 4), valueNoise(x + 4, y - 8, 9, 4), 1e-5);
    Canvas tile(32, 8);
    // Half opacity leaves the noise room to raise and lower the alpha. White at full strength
    // makes a change to the colour easy to notice.
    tile.fill(*makeRoundedRect(0, 0, 32, 8, 0), solid(1, 1, 1, 0.5f));
    // The wrap length of 32 is the canvas width and holds the scale of 8 exactly four times, so
    // the noise can close on itself where the last column meets the first. The last argument turns
    // the noise from the colour to the opacity.
    tile.noise(8, 1.0f, 4, 2, 32, true);
    const auto t = tile.resolve();
    int seam = 0, inside = 0;
    for (int y = 0; y < 8; ++y) {
        // Adds up the alpha steps across the wrap, from column 31 to column 0, to set them against
        // those between two neighbours in the middle, columns 15 and 16. The bytes widen to int
        // before the subtraction, so a negative step is handled properly.
        seam += std::abs(alphaAt(t, 32, 31, y) - alphaAt(t, 32, 0, y));
        inside += std::abs(alphaAt(t, 32, 16, y) - alphaAt(t, 32, 15, y));
        // The opacity varies; the colour stays.
        EXPECT_EQ(t[(size_t(y) * 32 + 5) * 4], 255);
    }
    // The seam may be up to twice as rough as the inside, plus one level for each of the eight
    // rows, which keeps the test from failing on rounding when the inside happens to be nearly
    // flat.
    EXPECT_LE(seam, 2 * inside + 8);
    EXPECT_NE(alphaAt(t, 32, 3, 3), alphaAt(t, 32, 20, 5));

    // A slope rising to the right pushes red up and leaves green at its middle; a flat part is
    // neutral everywhere; the opacity stays.
    Canvas slope(24, 4);
    slope.fill(*makeRoundedRect(0, 0, 16, 4, 0), blackToWhite(0.75f));
    slope.fill(*makeRoundedRect(16, 0, 24, 4, 0), solid(1, 1, 1, 0.75f));
    // Has to come after the painting, since it takes the heights from the colours already on the
    // canvas and puts the normals in their place.
    slope.normals(4);
    const auto n = slope.resolve();
    // Pixel (8, 2) sits halfway up the slope, away from the canvas border and from x = 16 where
    // the slope ends, so its neighbours all lie on the same incline.
    const uint8_t* middle = &n[(size_t(2) * 24 + 8) * 4];
    // The height climbs 1 / 16 per pixel; times the strength of 4 that is 0.25, or 63.75 of 255,
    // which puts red near 191. Blue stays at 255 even on the slope, so it isn't scaled down as in
    // a vector of length one. The alpha of 191 is the 0.75 that was painted.
    EXPECT_NEAR(middle[0], 127 + 255 * 4.0 / 16, 3);
    EXPECT_NEAR(middle[1], 127, 1);
    EXPECT_EQ(middle[2], 255);
    EXPECT_EQ(middle[3], 191);
    // Pixel (21, 2) is surrounded by plain white: the slope ended five columns earlier and the
    // canvas goes on for two more.
    const uint8_t* flat = &n[(size_t(2) * 24 + 21) * 4];
    EXPECT_NEAR(flat[0], 127, 1);
    EXPECT_NEAR(flat[1], 127, 1);
}

// Shared by the reading, packing and PNG tests, so a changed size, key or order here changes the
// numbers expected in them. The heights 10, 3 and 2 already run from tallest to smallest, which
// makes the packing order the list order. Colours appear as text with and without alpha and as a
// table of numbers, and "dot" draws nothing at all.
const char* const DESCRIPTION = R"(
padding = 1
pictures = {
    { name = "tall", size = {4, 10}, sprite = { rotCenter = {0, 0}, BlendMode = "add",
      Animation = { loop = 1, Frames = { { duration = 0.5, angle = 0 }, { duration = 0, angle = 90 } } } },
      draw = { { "rect", rect = {0, 0, 4, 10}, fill = "#ff000080" } } },
    { name = "wide", size = {12, 3},
      draw = { { "circle", center = {6, 1.5}, radius = 1, fill = {0, 255, 0},
                 shadow = { offset = {1, 1}, blur = 2 } },
               { "polygon", points = {{0, 0}, {3, 0}, {0, 3}},
                 fill = { "linear", from = {0, 0}, to = {3, 0}, stops = {{0, "#000000"}, {1, "#ffffff"}} },
                 stroke = "#ffffffff", width = 0.5 },
               { "noise", scale = 2, amount = 0.2, seed = 3 } } },
    { name = "dot", size = {2, 2} },
}
)";

TEST(ImagegenDescription, ReadsPicturesLayersAndSpriteKeys)
{
    AtlasSpec desc;
    std::string error;
    ASSERT_TRUE(readDescription(DESCRIPTION, "test", "things", desc, error)) << error;
    // The image name comes from the third argument: "things" becomes "things_png".
    EXPECT_EQ(desc.image, "things_png");
    EXPECT_EQ(desc.padding, 1);
    ASSERT_EQ(desc.pictures.size(), 3u);
    const Picture& tall = desc.pictures[0];
    EXPECT_EQ(tall.width, 4);
    EXPECT_EQ(tall.height, 10);
    ASSERT_EQ(tall.layers.size(), 1u);
    ASSERT_TRUE(tall.layers[0].fill);
    // The last two digits of "#ff000080" are the alpha: hexadecimal 80 is 128, so about 0.502.
    EXPECT_NEAR(tall.layers[0].fill->color.a, 128 / 255.0f, 1e-6);
    // Each key's value is kept as Lua text, ready to be written out. Capitals sort before small
    // letters, so Animation and BlendMode come before rotCenter, and Frames before loop inside the
    // value. A fixed order matters because Lua promises none when walking a table, and the script
    // would otherwise differ from run to run.
    ASSERT_EQ(tall.spriteKeys.size(), 3u);
    // Named fields in name order, whatever order Lua keeps them in.
    EXPECT_EQ(tall.spriteKeys[0],
              std::make_pair(std::string("Animation"),
                             std::string("{Frames = {{angle = 0, duration = 0.5}, {angle = 90, duration = 0}}, loop = 1}")));
    EXPECT_EQ(tall.spriteKeys[1], std::make_pair(std::string("BlendMode"), std::string("\"add\"")));
    EXPECT_EQ(tall.spriteKeys[2], std::make_pair(std::string("rotCenter"), std::string("{0, 0}")));
    const Picture& wide = desc.pictures[1];
    ASSERT_EQ(wide.layers.size(), 3u);
    // The shadow in the description names no colour, and the layer is still accepted with its
    // shadow.
    EXPECT_TRUE(wide.layers[0].shadow);
    EXPECT_EQ(wide.layers[1].points.size(), 3u);
    EXPECT_EQ(wide.layers[1].fill->kind, Paint::LINEAR);
    EXPECT_EQ(wide.layers[2].kind, Layer::NOISE);
}

TEST(ImagegenDescription, ErrorsNameTheirPlace)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text is meant to break one rule, and the message beside it is a part of the error, not
    // the whole. The entry with `print` relies on Lua's base functions being visible to the
    // description; otherwise the name would be nil, the key would vanish and no error would
    // follow. The unclosed table is caught by Lua's own parser, so "expected" is its wording.
    const Case cases[] = {
        {"pictures = {}", "no pictures"},
        {"x = 1", "missing the list 'pictures'"},
        {"pictures = { { size = {1, 1} } }", "a picture needs a name"},
        {"pictures = { { name = 'a b', size = {1, 1} } }", "Lua identifier"},
        {"pictures = { { name = 'a' } }", "picture 'a': missing point 'size'"},
        {"pictures = { { name = 'a', size = {0, 1} } }", "size must be"},
        {"pictures = { { name = 'a', size = {1, 1}, draw = { { 'blob' } } } }",
         "picture 'a' layer 1: unknown layer kind 'blob'"},
        {"pictures = { { name = 'a', size = {1, 1}, draw = { { 'circle', center = {0, 0}, radius = 1, "
         "fill = '#12345' } } } }",
         "bad colour '#12345'"},
        {"pictures = { { name = 'a', size = {1, 1}, draw = { { 'circle', center = {0, 0}, radius = 1 } } } }",
         "needs fill, stroke or shadow"},
        {"pictures = { { name = 'a', size = {1, 1}, draw = { { 'polygon', points = {{0, 0}, {1, 1}}, "
         "fill = '#ffffff' } } } }",
         "three points"},
        {"pictures = { { name = 'a', size = {1, 1} }, { name = 'a', size = {1, 1} } }", "two pictures"},
        {"pictures = { { name = 'a', size = {1, 1}, sprite = { SrcRect0 = {0, 0, 1, 1} } } }",
         "written by the tool"},
        {"pictures = { { name = 'a', size = {1, 1}, sprite = { Size = { [true] = 1 } } } }",
         "an array and named fields"},
        {"pictures = { { name = 'a', size = {1, 1}, sprite = { Size = { ['two words'] = 1 } } } }",
         "an array and named fields"},
        {"pictures = { { name = 'a', size = {1, 1}, sprite = { Size = print } } }", "numbers, strings and tables"},
        {"pictures = {", "expected"},
        {"pictures = { { name = 'a', size = {1, 1}, draw = { { 'circle', center = {0, 0}, radius = 1, "
         "fill = '#ffffff', clip = { 'blob' } } } } }",
         "unknown layer kind 'blob'"},
        {"scripts = { 'one' } pictures = { { name = 'a', size = {1, 1}, script = 'two' } }",
         "picture 'a': the sprite script 'two' is not in the list 'scripts'"},
        {"scripts = { 'one', 'two' } pictures = { { name = 'a', size = {1, 1}, script = 'one' } }",
         "the sprite script 'two' gets no table"},
        {"pictures = { { name = 'a', size = {1, 1} } } tables = { { name = 'a', value = 1 } }",
         "'a' is a second table of the same name"},
        {"pictures = { { name = 'a', size = {1, 1}, sprite = { Frames = { { rectOf = 'b' } } } } }",
         "picture 'a': a reference names no picture 'b'"},
        {"pictures = { { name = 'a', size = {1, 1} } } tables = { { name = 't', value = { rectOf = 'a', x = 1 } } }",
         "table 't': a reference {rectOf = ...} holds nothing else"},
        {"pictures = { { name = 'a', size = {1, 1} } } tables = { { name = 't' } }", "a table needs a value"},
        {"files = { 'a', 'b' } pictures = { { name = 'a', size = {1, 1} } }", "the file 'b' names no picture"},
        {"files = { 'a' } pictures = { { name = 'a', size = {1, 1} }, { name = 'b', size = {1, 1} } }",
         "the picture 'b' is not in the list 'files'"},
        {"files = { 'a' } scripts = { 'a_sprites' } pictures = { { name = 'a', size = {1, 1} } }",
         "no sprite scripts or tables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so an error left from the case before can't satisfy the search
        // below.
        AtlasSpec desc;
        std::string error;
        EXPECT_FALSE(readDescription(c.text, "test", "x", desc, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ImagegenDescription, FilesNameEveryPictureOnce)
{
    AtlasSpec desc;
    std::string error;
    ASSERT_TRUE(readDescription("files = { 'b', 'a' } pictures = { { name = 'a', size = {2, 2} }, "
                                "{ name = 'b', size = {3, 1} } }",
                                "test", "x", desc, error))
        << error;
    // The files keep the order of the list, here the reverse of the pictures' order. Without a
    // list it stays empty, as the second description shows.
    EXPECT_EQ(desc.files, (std::vector<std::string>{"b", "a"}));
    AtlasSpec atlas;
    ASSERT_TRUE(readDescription("pictures = { { name = 'a', size = {2, 2} } }", "test", "x", atlas, error)) << error;
    EXPECT_TRUE(atlas.files.empty());
}

TEST(ImagegenAtlas, PacksWithoutOverlapAndWritesTheSpriteScript)
{
    AtlasSpec desc;
    std::string error;
    ASSERT_TRUE(readDescription(DESCRIPTION, "test", "things", desc, error)) << error;
    const Atlas atlas = buildAtlas(desc);
    // Tallest first on one shelf, each picture with a pixel of padding.
    EXPECT_EQ(atlas.width, 1 + 4 + 1 + 12 + 1 + 2 + 1);
    // One shelf as high as the tallest picture: 1 + 10 + 1.
    EXPECT_EQ(atlas.height, 12);
    for (size_t i = 0; i < desc.pictures.size(); ++i) {
        for (size_t j = i + 1; j < desc.pictures.size(); ++j) {
            const Placement& a = atlas.placements[i];
            const Placement& b = atlas.placements[j];
            // The strict comparison asks for at least one free column or row between two pictures,
            // not just for no overlap. "tall" ends before x = 5 and "wide" starts at 6, which
            // passes; starting at 5 would not.
            const bool apart = a.x + desc.pictures[i].width < b.x || b.x + desc.pictures[j].width < a.x ||
                               a.y + desc.pictures[i].height < b.y || b.y + desc.pictures[j].height < a.y;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }
    // The padding stays transparent; the red picture sits at (1, 1).
    EXPECT_EQ(atlas.rgba[3], 0);
    // In an atlas 22 wide this is byte (1 * 22 + 1) * 4 = 92. Red stays at 255 beside an alpha of
    // 128, so colours are stored without being multiplied by their opacity.
    const size_t inside = (size_t(1) * size_t(atlas.width) + 1) * 4;
    EXPECT_EQ(atlas.rgba[inside], 255);
    EXPECT_EQ(atlas.rgba[inside + 3], 128);

    // The rectangles are left, top, right and bottom, with the last two just past the picture:
    // "tall" at (1, 1) with size 4 x 10 gives {1, 1, 5, 11}. The picture's own sprite keys stand
    // between the rectangle and the size.
    const std::string script = spriteScript(desc, atlas, "things.imagegen");
    EXPECT_NE(script.find("tall = {\n    Image0 = \"things_png\",\n    SrcRect0 = {1, 1, 5, 11},\n"
                          "    Animation = {Frames = {{angle = 0, duration = 0.5}, {angle = 90, duration = 0}}, loop = 1},\n"
                          "    BlendMode = \"add\",\n    rotCenter = {0, 0},\n    Size = {4, 10},\n}\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("wide = {\n    Image0 = \"things_png\",\n    SrcRect0 = {6, 1, 18, 4},"),
              std::string::npos)
        << script;

    // Narrow rows start new shelves.
    int width = 0, height = 0;
    // The limit of 10 is too narrow for "wide", so the width grows to 1 + 12 + 1 = 14. That still
    // has no room for "tall" beside it, and the second shelf starts at 1 + 10 + 1 = 12.
    const auto placements = pack(desc.pictures, 1, 10, width, height);
    EXPECT_EQ(placements[0].y, 1);
    EXPECT_EQ(placements[1].y, 12);
    EXPECT_EQ(width, 14);
}

// Small pictures fill the room beside a tall one instead of starting rows below it.
TEST(ImagegenAtlas, SmallPicturesFillBesideTallOnes)
{
    std::vector<Picture> pictures(1);
    pictures[0].width = 20;
    pictures[0].height = 20;
    for (int i = 0; i < 6; ++i) {
        Picture small;
        small.width = small.height = 5;
        pictures.push_back(small);
    }
    int width = 0, height = 0;
    // The large picture with its padding takes x up to 22, and 34 leaves exactly two columns of 5
    // + 1 beside it. Six small ones make three rows there, 3 * 6 = 18 high, which fits beside 20,
    // so the height stays 1 + 20 + 1 = 22.
    const auto placements = pack(pictures, 1, 34, width, height);
    EXPECT_EQ(height, 22);
    EXPECT_LE(width, 34);
    // Starts at 1 because index 0 is the large picture; placements come back in the order of the
    // input, not in the order of packing.
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GE(placements[i].x, 22) << i;
        EXPECT_LE(placements[i].y + 5, 21) << i;
    }
}

// Pictures go to the sprite scripts they name; tables of their own refer to the pictures'
// rectangles and whole sprite tables; a picture that is not listed gets no table.
TEST(ImagegenAtlas, ScriptsTablesAndReferences)
{
    // "a" names no script and goes to the first in the list. "b" gets no table of its own but is
    // still drawn and placed, so its rectangle can be referred to. With padding 0 the pictures may
    // touch.
    const char* text = R"(
scripts = { "first_sprites", "second_sprites" }
padding = 0
pictures = {
    { name = "a", size = {2, 2}, sprite = { Frames = { { SrcRect0 = { rectOf = "b" } } } } },
    { name = "b", size = {2, 2}, listed = false },
    { name = "c", size = {2, 2}, script = "second_sprites", sprite = { BlendMode = "add" } },
}
tables = {
    { name = "List", script = "second_sprites", value = { { spriteOf = "c" }, { spriteOf = "b" } } },
}
)";
    AtlasSpec desc;
    std::string error;
    ASSERT_TRUE(readDescription(text, "test", "x", desc, error)) << error;
    EXPECT_EQ(desc.scripts, (std::vector<std::string>{"first_sprites", "second_sprites"}));
    const Atlas atlas = buildAtlas(desc);
    // Builds the expected rectangle from the actual placement, so the test doesn't depend on how
    // pictures of equal size are ordered. The 2 is the width and height of all three.
    const auto rect = [&](size_t i) {
        const Placement& p = atlas.placements[i];
        return "{" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.x + 2) + ", " +
               std::to_string(p.y + 2) + "}";
    };
    const std::string first = spriteScript(desc, atlas, "x.imagegen", "first_sprites");
    EXPECT_NE(first.find("a = {\n    Image0 = \"x_png\",\n    SrcRect0 = " + rect(0) + ",\n    Frames = {{SrcRect0 = " +
                         rect(1) + "}},\n"),
              std::string::npos)
        << first;
    EXPECT_EQ(first.find("b = "), std::string::npos);
    EXPECT_EQ(first.find("c = "), std::string::npos);
    const std::string second = spriteScript(desc, atlas, "x.imagegen", "second_sprites");
    EXPECT_NE(second.find("c = {"), std::string::npos) << second;
    // A spriteOf reference is replaced by the picture's whole table on one line, with its own keys
    // included for "c". It works for "b" too, although "b" is not listed.
    EXPECT_NE(second.find("List = {{Image0 = \"x_png\", SrcRect0 = " + rect(2) +
                          ", BlendMode = \"add\", Size = {2, 2}}, {Image0 = \"x_png\", SrcRect0 = " + rect(1) +
                          ", Size = {2, 2}}}\n"),
              std::string::npos)
        << second;
    EXPECT_EQ(second.find("a = {"), std::string::npos);

    // A picture that takes itself in cannot be written out.
    ASSERT_TRUE(readDescription("pictures = { { name = 'a', size = {1, 1}, sprite = { Me = { spriteOf = 'a' } } } }",
                                "test", "x", desc, error))
        << error;
    // Reading succeeds because the name 'a' exists; the loop shows when the reference is written
    // out. The writer then gives back an empty string instead of following the reference without
    // end, so callers have to treat an empty script as a failure.
    EXPECT_EQ(spriteScript(desc, buildAtlas(desc), "x.imagegen"), "");
}

TEST(ImagegenAtlas, PngIsDeterministicAndReadsBack)
{
    AtlasSpec desc;
    std::string error;
    ASSERT_TRUE(readDescription(DESCRIPTION, "test", "things", desc, error)) << error;
    const Atlas atlas = buildAtlas(desc);
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(encodePng(atlas.rgba, atlas.width, atlas.height, first));
    // Encodes an atlas built a second time, so equal bytes mean that drawing, packing and encoding
    // all repeat exactly.
    ASSERT_TRUE(encodePng(buildAtlas(desc).rgba, atlas.width, atlas.height, second));
    EXPECT_EQ(first, second);

    png_image image{};
    // libpng refuses the structure unless the version is set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, first.data(), first.size()));
    // Set between the two read calls: the format decides what finish_read delivers, and
    // PNG_IMAGE_SIZE uses it to work out the buffer size. A row stride of 0 then means rows
    // without gaps, which is how the atlas stores them.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(int(image.width), atlas.width);
    EXPECT_EQ(int(image.height), atlas.height);
    EXPECT_EQ(pixels, atlas.rgba);

    std::vector<uint8_t> none;
    // An empty picture is refused with false, so the caller can't mistake it for a written file.
    EXPECT_FALSE(encodePng({}, 0, 0, none));
}

} // namespace
