/*
 * Runs the PNG, KXT and DDS decoders over picture files built in memory and compares the decoded
 * pixels with values worked out in the tests. A fixture builder makes the bytes, MemoryFile wraps
 * them, and read() returns a result code that is checked together with the size, format and
 * pixels. The load() tests go through TestMedia instead, which writes the bytes to a temporary
 * folder and lists them in its file system. The KXT tests keep a TestMedia even when they list no
 * file, since that decoder takes working memory from its scratch allocator. Fatal reports are
 * checked in death-test child processes.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "textures/dds_image.h"
#include "image_fixtures.h"
#include "textures/kxt_image.h"
#include "memory_file.h"
#include "textures/png_image.h"
#include "test_media.h"

using fixtures::Bytes;
using KX::ImageReadResult;

namespace {

// The expected pixels are four bytes each even where format is IMAGE_FORMAT_RGB, whose fourth byte
// is a 255 filler. In the table that format goes with RGB pictures that have no transparent
// colour; grey and palette pictures come out as RGBA even when they are opaque.
struct PngCase {
    const char* name;
    fixtures::PngSpec desc;
    Bytes expected;
    int format;
};

// Other tests pick rows by position: [0] for loading through the file system and [1] for the
// truncation test. New rows therefore belong at the end.
std::vector<PngCase> pngCases()
{
    // An empty palette or trns makes writePng leave out the matching chunk, so the short rows of
    // the table describe pictures without one.
    auto desc = [](int w, int h, int colorType, int bitDepth, Bytes samples, Bytes palette = {},
                   Bytes trns = {}, bool interlaced = false) {
        fixtures::PngSpec s;
        s.width = w;
        s.height = h;
        s.colorType = colorType;
        s.bitDepth = bitDepth;
        s.samples = std::move(samples);
        s.palette = std::move(palette);
        s.trns = std::move(trns);
        s.interlaced = interlaced;
        return s;
    };
    // Entry i holds 3i+1, 3i+2 and 3i+3, so index 2 expands to 7, 8, 9.
    const Bytes palette3 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Bytes interlacedPixels;
    // The 36 values run from 1 to 246 without wrapping, so they are all different. A pixel put in
    // the wrong place by the interlace passes can't match by chance.
    for (int i = 0; i < 3 * 3 * 4; ++i)
        interlacedPixels.push_back(uint8_t(i * 7 + 1));
    // Some expected values need working out. In gray1, 0xA0 is 10100000 in bits, so pixels 0 and 2
    // are white. In palette2bit, 0x24 is 00 10 01 00, which gives indices 0, 2, 1, 0. Sixteen-bit
    // samples keep their high byte, so 0x1234 becomes 0x12. paletteTrns gives two alphas for three
    // entries, and the third stays at 255. In rgbTrns the transparent colour is 40, 50, 60, so the
    // second pixel gets alpha 0.
    return {
        {"rgb8", desc(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}),
         {10, 20, 30, 255, 40, 50, 60, 255}, KX::IMAGE_FORMAT_RGB},
        {"rgba8", desc(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8},
         KX::IMAGE_FORMAT_RGBA},
        {"gray8", desc(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200}), {7, 7, 7, 255, 200, 200, 200, 255},
         KX::IMAGE_FORMAT_RGBA},
        {"grayAlpha8", desc(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 99}), {9, 9, 9, 99}, KX::IMAGE_FORMAT_RGBA},
        {"gray1", desc(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
          0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255},
         KX::IMAGE_FORMAT_RGBA},
        {"paletteTrns", desc(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, palette3, {0, 128}),
         {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255}, KX::IMAGE_FORMAT_RGBA},
        {"paletteOpaque", desc(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0}, palette3),
         {7, 8, 9, 255, 1, 2, 3, 255}, KX::IMAGE_FORMAT_RGBA},
        {"palette2bit", desc(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x24}, palette3),
         {1, 2, 3, 255, 7, 8, 9, 255, 4, 5, 6, 255, 1, 2, 3, 255}, KX::IMAGE_FORMAT_RGBA},
        {"rgb16", desc(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
         {0x12, 0x56, 0x9A, 0xFF}, KX::IMAGE_FORMAT_RGB},
        {"rgba16", desc(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}),
         {0x12, 0x56, 0x9A, 0xDE}, KX::IMAGE_FORMAT_RGBA},
        {"grayAlpha16", desc(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0xAB, 0x01, 0xCD, 0x02}),
         {0xAB, 0xAB, 0xAB, 0xCD}, KX::IMAGE_FORMAT_RGBA},
        {"rgbTrns", desc(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}, {}, {0, 40, 0, 50, 0, 60}),
         {10, 20, 30, 255, 40, 50, 60, 0}, KX::IMAGE_FORMAT_RGBA},
        {"grayTrns", desc(2, 1, PNG_COLOR_TYPE_GRAY, 8, {5, 6}, {}, {0, 6}), {5, 5, 5, 255, 6, 6, 6, 0},
         KX::IMAGE_FORMAT_RGBA},
        {"interlaced", desc(3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, interlacedPixels, {}, {}, true), interlacedPixels,
         KX::IMAGE_FORMAT_RGBA},
    };
}

// Copying into a vector lets a failed comparison print both byte lists.
Bytes imageBytes(KX::Image& image)
{
    return Bytes(image.data(), image.data() + image.dataSize());
}

} // namespace

TEST(PngImage, EveryColourTypeComesOutAsEightBitRgba)
{
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = fixtures::writePng(c.desc);
        // Stops at an encoder failure, which writePng signals with an empty vector, before it can
        // be taken for a decoder failure.
        ASSERT_FALSE(file.empty());
        MemoryFile in(file);
        KX::PngImage image;
        ASSERT_EQ(image.read(in), ImageReadResult::OK);
        EXPECT_EQ(image.width(), c.desc.width);
        EXPECT_EQ(image.height(), c.desc.height);
        // PNG pitch is counted in bytes. The KXT test below expects 8 for a row of 8 pixels, which
        // is a count of pixels.
        EXPECT_EQ(image.pitch(), c.desc.width * 4);
        EXPECT_EQ(image.dataSize(), c.desc.width * c.desc.height * 4);
        EXPECT_EQ(image.pixelFormat(), c.format);
        EXPECT_EQ(imageBytes(image), c.expected);
    }
}

TEST(PngImage, TruncatedOrDamagedStreamsFailCleanly)
{
    // Every cut before the closing IEND chunk (the last 12 bytes) loses image data.
    const Bytes file = fixtures::writePng(pngCases()[1].desc);
    // Adding 12 to the cut, instead of taking 12 from the size, keeps the unsigned arithmetic from
    // wrapping if the file is empty. The longest cut keeps size - 13 bytes, so it still lacks the
    // last byte before IEND.
    for (size_t cut = 0; cut + 12 < file.size(); ++cut) {
        MemoryFile in(Bytes(file.begin(), file.begin() + long(cut)));
        KX::PngImage image;
        const ImageReadResult result = image.read(in);
        // The PNG signature is eight bytes long. With fewer the file can't be recognised at all;
        // from eight on it is a PNG whose contents are damaged.
        EXPECT_EQ(result, cut < 8 ? ImageReadResult::WRONG_MAGIC : ImageReadResult::BAD_DATA) << cut;
        // A failed read has to leave the image empty, with no partly decoded rows behind.
        EXPECT_EQ(image.data(), nullptr);
        EXPECT_EQ(image.dataSize(), 0);
    }
    Bytes wrongCrc = file;
    // The offset is 8 bytes of signature, 4 of chunk length, 4 of chunk type and 13 of header
    // data, so byte 29 is the first of the CRC. Flipping one bit there leaves the header fields
    // themselves intact.
    wrongCrc[8 + 4 + 4 + 13] ^= 1; // the header chunk's CRC
    MemoryFile in(wrongCrc);
    KX::PngImage image;
    EXPECT_EQ(image.read(in), ImageReadResult::BAD_DATA);
}

// The header alone decides: a picture larger than the device takes, or of more pixels than the
// cap, is refused before its pixels are allocated.
TEST(PngImage, PicturesBeyondTheSizeLimitsAreRefused)
{
    // One bit a pixel keeps the big case cheap: rows are rounded up to whole bytes, so 4096 x 4097
    // takes 512 * 4097 bytes, about 2 MB, where four bytes a pixel would need about 67 MB. A width
    // of 65 needs 9 bytes a row.
    auto blackGray1 = [](int width, int height) {
        fixtures::PngSpec picture;
        picture.width = width;
        picture.height = height;
        picture.colorType = PNG_COLOR_TYPE_GRAY;
        picture.bitDepth = 1;
        picture.samples.assign(size_t((width + 7) / 8) * size_t(height), 0);
        return fixtures::writePng(picture);
    };
    // The first three rows test the side limit on both axes. The last keeps both sides within the
    // default limit, so its refusal comes from the pixel count.
    const struct {
        const char* what;
        int side;
        int width, height;
        ImageReadResult result;
    } cases[] = {
        {"as wide as the device allows", 64, 64, 2, ImageReadResult::OK},
        {"one pixel wider", 64, 65, 2, ImageReadResult::BAD_DATA},
        {"one pixel taller", 64, 2, 65, ImageReadResult::BAD_DATA},
        {"sides allowed, one row of pixels over the cap", KX::DEFAULT_MAX_IMAGE_SIDE, 4096, 4097,
         ImageReadResult::BAD_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit is global state, not a property of the image, so it must be set before read()
        // is called.
        KX::setMaxImageSide(c.side);
        MemoryFile in(blackGray1(c.width, c.height));
        KX::PngImage image;
        EXPECT_EQ(image.read(in), c.result);
        // The accepted picture is 64 x 2, which gives 512 bytes; the refused ones must hold none.
        EXPECT_EQ(image.dataSize(), c.result == ImageReadResult::OK ? c.width * c.height * 4 : 0);
    }
    // Put the default back, or the check below and later tests in this process would run with the
    // last case's limit.
    KX::setMaxImageSide(KX::DEFAULT_MAX_IMAGE_SIDE);
    // 4096 x 4096 is 16,777,216 pixels and is allowed, while one more row was refused above. The
    // two checks together pin the cap's edge.
    EXPECT_TRUE(KX::imageSizeAllowed(4096, 4096));
}

TEST(PngImage, LoadsThroughTheFileSystemAndReportsFailures)
{
    TestMedia media;
    const Bytes good = fixtures::writePng(pngCases()[0].desc);
    media.add("pic", "default", good);
    // Forty bytes cover the signature and the whole header chunk, which end at byte 33, but no
    // complete chunk after them. The file is still recognised as a PNG, yet loading it fails.
    media.add("pic", "other", Bytes(good.begin(), good.begin() + 40));
    // Eleven bytes are more than the signature needs, so this file is turned down for its contents
    // and not for its length.
    media.add("text", "default", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});

    EXPECT_TRUE(KX::isPngImage("pic", "default"));
    EXPECT_TRUE(KX::isPngImage("pic", "other"));
    EXPECT_FALSE(KX::isPngImage("text", "default"));
    KX::PngImage image;
    EXPECT_EQ(image.load("pic", "default"), 1);
    EXPECT_EQ(imageBytes(image), pngCases()[0].expected);

    // A missing file is a fatal error even for the type check, not a plain false. The statement
    // runs in a child process, so neither the environment variable nor the exit reaches this one.
    EXPECT_EXIT((answerFatalWithCancel(), KX::isPngImage("nothing", "pkg")), testing::ExitedWithCode(255),
                "ERROR: file 'nothing' not found in package 'pkg'");
    // The pattern wants a description line with nothing but two spaces, so the test fails if PNG
    // errors start to carry a text.
    EXPECT_EXIT((answerFatalWithCancel(), KX::PngImage().load("pic", "other")), testing::ExitedWithCode(255),
                "Description:\n  \n");
    EXPECT_EXIT((answerFatalWithCancel(), KX::PngImage().load("text", "default")),
                testing::ExitedWithCode(255), "Description:\n  \n");
}

TEST(KXTImage, Type2UntilesFourByEightTiles)
{
    // 8 x 8: tile 0 covers columns 0-3, tile 1 columns 4-7; pixel p's red byte is p.
    Bytes payload;
    // Lists no file; it is here for the scratch allocator that KXTImage::read uses.
    TestMedia media;
    // Green is the pixel number plus 100, at most 163, so it doesn't wrap and a mix-up of red and
    // green shows.
    for (int p = 0; p < 64; ++p)
        payload.insert(payload.end(), {uint8_t(p), uint8_t(p + 100), 7, 255});
    MemoryFile in(fixtures::makeKxt(2, 8, 8, payload));
    KX::KXTImage image;
    ASSERT_EQ(image.read(in), ImageReadResult::OK);
    ASSERT_EQ(image.dataSize(), 8 * 8 * 4);
    EXPECT_EQ(image.pixelFormat(), KX::IMAGE_FORMAT_RGBA);
    // Counted in pixels, although a row takes 32 bytes.
    EXPECT_EQ(image.pitch(), 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int tile = x / 4;
            // A tile holds 4 * 8 = 32 pixels, stored row by row. Pixel (5, 2) is in tile 1 at
            // column 1 and row 2, so it comes from 32 + 8 + 1 = 41, and its red must be 41 and its
            // green 141.
            const int source = tile * 32 + y * 4 + x % 4;
            const uint8_t* pixel = image.data() + (y * 8 + x) * 4;
            EXPECT_EQ(pixel[0], source) << x << "," << y;
            EXPECT_EQ(pixel[1], source + 100);
        }
    }
}

TEST(KXTImage, Type3ExpandsIndicesThroughThePaletteInSixteenByEightTiles)
{
    // 32 x 16: four tiles, top-left, top-right, bottom-left, bottom-right; tile t uses index t.
    TestMedia media;
    // The payload starts with the palette, 256 entries of four bytes; the indices are appended
    // after it.
    Bytes payload(1024);
    // The channels follow different formulas, so a swapped channel or a wrong entry changes the
    // result.
    for (int i = 0; i < 256; ++i) {
        payload[size_t(i) * 4] = uint8_t(i);
        payload[size_t(i) * 4 + 1] = uint8_t(255 - i);
        payload[size_t(i) * 4 + 2] = 3;
        payload[size_t(i) * 4 + 3] = uint8_t(i * 2);
    }
    // A tile has 16 * 8 = 128 indices. The odd one at position 17 lies at column 1 of row 1, and
    // would turn up elsewhere if the decoder took a wrong tile width.
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 128; ++k)
            payload.push_back(uint8_t(t * 10 + (k == 17 ? 1 : 0)));
    MemoryFile in(fixtures::makeKxt(3, 32, 16, payload));
    KX::KXTImage image;
    ASSERT_EQ(image.read(in), ImageReadResult::OK);
    ASSERT_EQ(image.dataSize(), 32 * 16 * 4);
    EXPECT_EQ(image.pixelFormat(), KX::IMAGE_FORMAT_RGBA);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Pixel (17, 9) is in tile 2 + 1 = 3 and sits on that tile's marked position, so its
            // index is 31. Its neighbour (18, 9) has index 30.
            const int tile = (y / 8) * 2 + x / 16;
            const bool marked = x % 16 == 1 && y % 8 == 1; // index 17 of each tile
            const int index = tile * 10 + (marked ? 1 : 0);
            const uint8_t* pixel = image.data() + (y * 32 + x) * 4;
            EXPECT_EQ(Bytes(pixel, pixel + 4), (Bytes{uint8_t(index), uint8_t(255 - index), 3, uint8_t(index * 2)}))
                << x << "," << y;
        }
    }
}

TEST(KXTImage, HeadersThatDoNotFitThePayloadAreRejected)
{
    TestMedia media; // the scratch allocator
    struct Case {
        const char* name;
        Bytes file;
        ImageReadResult result;
    };
    const Bytes rgba8x8(8 * 8 * 4, 1);
    // The palette and one 16 x 8 tile, 1152 bytes in all.
    const Bytes indexed16x8(1024 + 16 * 8, 2);
    // The sizes are chosen to miss narrowly or to wrap. An 8 x 16 picture of type 2 needs 512
    // bytes and gets 256; a 16 x 16 one of type 3 needs 1280 and gets 1152. For 0x10000 x 0x10000
    // the byte count is 2^34, which is 0 in 32 bits and would seem to fit. The last case claims
    // far more than the file holds, but must fail on the scratch request first, hence NO_SCRATCH
    // and not BAD_DATA.
    const Case cases[] = {
        {"not KXT", {'K', 'X', 'T', ','}, ImageReadResult::WRONG_MAGIC},
        {"short header", Bytes{'K', 'X', 'T', '.', 2, 0, 0, 0, 8}, ImageReadResult::BAD_DATA},
        {"unknown type", fixtures::makeKxt(4, 8, 8, rgba8x8), ImageReadResult::UNKNOWN_TYPE},
        {"width not whole tiles", fixtures::makeKxt(2, 6, 8, rgba8x8), ImageReadResult::BAD_DATA},
        {"height not whole tiles", fixtures::makeKxt(2, 8, 6, rgba8x8), ImageReadResult::BAD_DATA},
        {"type 3 width not whole tiles", fixtures::makeKxt(3, 8, 8, indexed16x8), ImageReadResult::BAD_DATA},
        {"zero width", fixtures::makeKxt(2, 0, 8, rgba8x8), ImageReadResult::BAD_DATA},
        {"payload smaller than the pixels", fixtures::makeKxt(2, 8, 16, rgba8x8), ImageReadResult::BAD_DATA},
        {"payload without the whole palette", fixtures::makeKxt(3, 16, 16, indexed16x8), ImageReadResult::BAD_DATA},
        {"payload size beyond the file", fixtures::makeKxt(2, 8, 8, rgba8x8, 8 * 8 * 4 + 1), ImageReadResult::BAD_DATA},
        {"size overflowing 32 bits", fixtures::makeKxt(2, 0x10000, 0x10000, rgba8x8), ImageReadResult::BAD_DATA},
        {"payload above the scratch space", fixtures::makeKxt(2, 8, 8, rgba8x8, 0x7FFFFFFF), ImageReadResult::NO_SCRATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile in(c.file);
        KX::KXTImage image;
        EXPECT_EQ(image.read(in), c.result);
        EXPECT_EQ(image.data(), nullptr);
        EXPECT_EQ(image.dataSize(), 0);
        // A rejected file must give back what it took from the scratch space. The allocator is
        // shared by the whole loop, so a leak would also show in the cases that follow.
        EXPECT_EQ(media.scratch().top(), 0u);
    }
}

TEST(KXTImage, LoadGivesTheScratchBackAndReportsFailures)
{
    TestMedia media;
    media.add("tiles", "default", fixtures::makeKxt(2, 4, 8, Bytes(4 * 8 * 4, 9)));
    media.add("odd", "default", fixtures::makeKxt(7, 4, 8, Bytes(4 * 8 * 4, 9)));
    // Two tiles need 256 bytes and the payload has 128.
    media.add("short", "default", fixtures::makeKxt(2, 4, 16, Bytes(4 * 8 * 4, 9)));
    // The header claims 2,000,000 bytes, more than the scratch allocator can give, so load()
    // reaches its allocation failure.
    media.add("huge", "default", fixtures::makeKxt(2, 4, 8, Bytes(4 * 8 * 4, 9), 2000000));
    // Moves the top away from zero first. The check after load() then shows that the old mark is
    // restored and that the stack isn't simply emptied.
    media.scratch().allocate(100);

    EXPECT_TRUE(KX::isKXTImage("tiles", "default"));
    KX::KXTImage image;
    EXPECT_EQ(image.load("tiles", "default"), 1);
    EXPECT_EQ(image.dataSize(), 4 * 8 * 4);
    EXPECT_EQ(media.scratch().top(), 100u);

    // An unknown type is reported with a blank description, whereas a payload that is too short
    // gets a message naming the file and package.
    EXPECT_EXIT((answerFatalWithCancel(), KX::KXTImage().load("odd", "default")), testing::ExitedWithCode(255),
                "Description:\n  \n");
    EXPECT_EXIT((answerFatalWithCancel(), KX::KXTImage().load("short", "default")),
                testing::ExitedWithCode(255), "Bad KXT image 'short' in package 'default'");
    EXPECT_EXIT((answerFatalWithCancel(), KX::KXTImage().load("huge", "default")), testing::ExitedWithCode(255),
                "Failed to allocated memory block through the stack allocator");
}

TEST(DDSImage, FormatsFromFlagsAndFourCC)
{
    struct Case {
        const char* name;
        uint32_t flags;
        const char* fourCC;
        int format;
    };
    // The value 0x20 alone selects the palette path, as the next test shows; with another bit set
    // the FourCC decides. An unknown FourCC isn't a read error: the data is kept and the format
    // alone tells that it can't be interpreted.
    const Case cases[] = {
        {"DXT1", 4, "DXT1", KX::IMAGE_FORMAT_DXT1},
        {"DXT3", 4, "DXT3", KX::IMAGE_FORMAT_DXT3},
        {"DXT5", 4, "DXT5", KX::IMAGE_FORMAT_DXT5},
        {"palette flag plus another bit", 0x21, "DXT1", KX::IMAGE_FORMAT_DXT1},
        {"unknown FourCC", 4, "ATI2", KX::IMAGE_FORMAT_UNKNOWN},
    };
    // More than the first level needs: 8 x 4 pixels are two blocks, 16 bytes for DXT1 and 32 for
    // DXT3 or DXT5. The surplus must be kept too.
    Bytes blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(uint8_t(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile in(fixtures::makeDds(8, 4, c.flags, c.fourCC, blocks));
        KX::DDSImage image;
        ASSERT_EQ(image.read(in), ImageReadResult::OK);
        EXPECT_EQ(image.pixelFormat(), c.format);
        EXPECT_EQ(image.width(), 8);
        EXPECT_EQ(image.height(), 4);
        // Block data has no rows of pixels to measure, so the pitch is zero.
        EXPECT_EQ(image.pitch(), 0);
        EXPECT_EQ(imageBytes(image), blocks); // the rest of the file, as stored
    }
}

TEST(DDSImage, EightBitPaletteIsExpanded)
{
    // The palette comes first. Channel c of entry i is i + 50c, wrapped to a byte, so entry 255
    // has 255 + 50 = 305, stored as 49, in its second channel.
    Bytes data(1024);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c)
            data[size_t(i * 4 + c)] = uint8_t(i + c * 50);
    data.insert(data.end(), {0, 1, 255, 3, 3, 2, 1, 0});
    MemoryFile in(fixtures::makeDds(4, 2, 0x20, nullptr, data));
    KX::DDSImage image;
    ASSERT_EQ(image.read(in), ImageReadResult::OK);
    EXPECT_EQ(image.pixelFormat(), KX::IMAGE_FORMAT_RGBA);
    ASSERT_EQ(image.dataSize(), 4 * 2 * 4);
    const uint8_t indices[8] = {0, 1, 255, 3, 3, 2, 1, 0};
    // The same formula and the same wrap to a byte as in the palette above, applied to the index
    // of pixel p.
    for (int p = 0; p < 8; ++p)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(image.data()[p * 4 + c], uint8_t(indices[p] + c * 50));
}

TEST(DDSImage, TruncatedAndLyingHeadersAreRejected)
{
    // 8 x 8 pixels are four DXT1 blocks of 8 bytes. With the 128 bytes of magic and header the
    // file is 160 bytes long.
    const Bytes dxt1 = fixtures::makeDds(8, 8, 4, "DXT1", Bytes(32, 1));
    struct Case {
        const char* name;
        Bytes file;
        ImageReadResult result;
    };
    // In the overflow case 0x80000000 * 2 is 2^32, which is 0 in 32 bits. The palette needs 1024
    // bytes and gets 1000. The last case has the whole palette but 15 of the 16 indices.
    const Case cases[] = {
        {"not DDS", {'D', 'D', 'S', '_'}, ImageReadResult::WRONG_MAGIC},
        {"header cut short", Bytes(dxt1.begin(), dxt1.begin() + 100), ImageReadResult::BAD_DATA},
        {"zero height", fixtures::makeDds(8, 0, 4, "DXT1", Bytes(32, 1)), ImageReadResult::BAD_DATA},
        {"size overflowing 32 bits", fixtures::makeDds(0x80000000u, 2, 4, "DXT1", Bytes(32, 1)),
         ImageReadResult::BAD_DATA},
        {"palette cut short", fixtures::makeDds(4, 4, 0x20, nullptr, Bytes(1000, 1)), ImageReadResult::BAD_DATA},
        {"indices cut short", fixtures::makeDds(4, 4, 0x20, nullptr, Bytes(1024 + 15, 1)),
         ImageReadResult::BAD_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile in(c.file);
        KX::DDSImage image;
        EXPECT_EQ(image.read(in), c.result);
        EXPECT_EQ(image.data(), nullptr);
        EXPECT_EQ(image.dataSize(), 0);
    }
    // Blocks short of the first level are kept: the upload stops at the end of the data.
    MemoryFile shortBlocks(Bytes(dxt1.begin(), dxt1.end() - 20));
    KX::DDSImage image;
    EXPECT_EQ(image.read(shortBlocks), ImageReadResult::OK);
    // Of the 160 bytes 140 are left, and 128 of those are magic and header, so one and a half
    // blocks remain.
    EXPECT_EQ(image.dataSize(), 12);
}

TEST(DDSImage, LoadThroughTheFileSystem)
{
    TestMedia media;
    media.add("blocks", "default", fixtures::makeDds(4, 4, 4, "DXT5", Bytes(16, 5)));
    // Palette format with ten bytes of data, far short of the 1024 the palette takes. The type
    // check would still accept the magic, so the failure has to come from load().
    media.add("cut", "default", fixtures::makeDds(4, 4, 0x20, nullptr, Bytes(10, 5)));
    EXPECT_TRUE(KX::isDDSImage("blocks", "default"));
    EXPECT_FALSE(KX::isKXTImage("blocks", "default"));
    EXPECT_FALSE(KX::isPngImage("blocks", "default"));
    KX::DDSImage image;
    EXPECT_EQ(image.load("blocks", "default"), 1);
    EXPECT_EQ(image.pixelFormat(), KX::IMAGE_FORMAT_DXT5);
    EXPECT_EXIT((answerFatalWithCancel(), KX::DDSImage().load("cut", "default")), testing::ExitedWithCode(255),
                "Bad DDS image 'cut' in package 'default'");
    EXPECT_EXIT((answerFatalWithCancel(), KX::isDDSImage("gone", "default")), testing::ExitedWithCode(255),
                "ERROR: file 'gone' not found in package 'default'");
}
