#include <gtest/gtest.h>

#include "textures/dds_image.h"
#include "image_fixtures.h"
#include "textures/kxt_image.h"
#include "memory_file.h"
#include "textures/png_image.h"
#include "test_media.h"

// Every decoder sees every fixture and damaged copies of it. The checks that matter here are
// the sanitizers' (no read or write out of bounds, no leak); the decoders must also agree with
// themselves: a successful read has data of the size it claims.
namespace {

template <typename ImageType>
void feed(const fixtures::Bytes& bytes)
{
    MemoryFile in(bytes);
    ImageType image;
    if (image.read(in) != KX::ImageReadResult::OK) {
        ASSERT_EQ(image.dataSize(), 0);
        return;
    }
    ASSERT_GT(image.width(), 0);
    ASSERT_GT(image.height(), 0);
    const int format = image.pixelFormat();
    if (format == KX::IMAGE_FORMAT_RGB || format == KX::IMAGE_FORMAT_RGBA) {
        ASSERT_EQ(image.dataSize(), image.width() * image.height() * 4);
    }
    // Every byte is read, so a short array shows up under the sanitizers; the filler byte of
    // an RGB picture is opaque.
    unsigned sum = 0;
    int translucentFillers = 0;
    for (int i = 0; i < image.dataSize(); ++i) {
        const uint8_t byte = image.data()[i];
        sum += byte;
        if (format == KX::IMAGE_FORMAT_RGB && i % 4 == 3 && byte != 0xFF)
            ++translucentFillers;
    }
    volatile unsigned sink = sum;
    (void)sink;
    EXPECT_EQ(translucentFillers, 0);
}

} // namespace

TEST(ImageReplay, FixturesAndDamagedCopiesThroughEveryDecoder)
{
    TestMedia media; // the scratch allocator for KXT
    int inputs = 0;
    for (const fixtures::Fixture& fixture : fixtures::allFixtures()) {
        SCOPED_TRACE(fixture.name);
        std::vector<fixtures::Bytes> all = fixtures::damagedVariants(fixture.bytes);
        all.push_back(fixture.bytes);
        for (const fixtures::Bytes& bytes : all) {
            feed<KX::PngImage>(bytes);
            feed<KX::KXTImage>(bytes);
            feed<KX::DDSImage>(bytes);
            ASSERT_EQ(media.scratch().top(), 0u);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 1000);
}

TEST(ImageReplay, EveryFixtureDecodes)
{
    TestMedia media;
    for (const fixtures::Fixture& fixture : fixtures::allFixtures()) {
        SCOPED_TRACE(fixture.name);
        MemoryFile a(fixture.bytes), b(fixture.bytes), c(fixture.bytes);
        KX::PngImage png;
        KX::KXTImage kxt;
        KX::DDSImage dds;
        const int ok = (png.read(a) == KX::ImageReadResult::OK) + (kxt.read(b) == KX::ImageReadResult::OK) +
                       (dds.read(c) == KX::ImageReadResult::OK);
        EXPECT_EQ(ok, 1);
    }
}
