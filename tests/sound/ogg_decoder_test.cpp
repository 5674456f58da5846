/*
 * Exercises Ogg decoding from the in-memory stream callbacks up to the chunk table of a sound
 * resource. The first test drives the callbacks on ten hand-made bytes; the others put tones or
 * raw bytes under a name, which SoundResource::load() or OggDecoder::open() then looks up. Samples
 * are counted per channel, so one 16-bit stereo sample takes 4 bytes, and a chunk covers at most
 * 11025 samples.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound_system/ogg_decoder.h"
#include "sound_system/sound_resource.h"
#include "sound_test_support.h"

using KX::OggDecoder;
using KX::OggMemorySource;
using KX::SoundDesc;
using KX::SoundResource;

using OggDecoderTest = SoundFilesTest;

TEST(OggMemorySource, SeekTellReadClose)
{
    OggMemorySource src;
    src.mData = std::make_unique<unsigned char[]>(10);
    // Each byte holds its own offset, so a value that is read tells where it came from.
    for (int i = 0; i < 10; ++i)
        src.mData[i] = static_cast<unsigned char>(i);
    src.mSize = 10;

    // From the end, offset 0 is the last byte.
    EXPECT_EQ(KX::oggMemorySeek(&src, 0, SEEK_END), 0);
    EXPECT_EQ(KX::oggMemoryTell(&src), 9);
    EXPECT_EQ(KX::oggMemorySeek(&src, -9, SEEK_END), 0);
    EXPECT_EQ(KX::oggMemoryTell(&src), 0);
    // Outside the data: refused, position kept.
    EXPECT_EQ(KX::oggMemorySeek(&src, 10, SEEK_SET), -1);
    // The position is 0 here, so one step back would be -1; a refused seek must leave the 0 in
    // place.
    EXPECT_EQ(KX::oggMemorySeek(&src, -1, SEEK_CUR), -1);
    EXPECT_EQ(KX::oggMemoryTell(&src), 0);
    EXPECT_EQ(KX::oggMemorySeek(&src, 6, SEEK_SET), 0);
    EXPECT_EQ(KX::oggMemorySeek(&src, 2, SEEK_CUR), 0);
    EXPECT_EQ(KX::oggMemoryTell(&src), 8);

    // A read past the end is cut to the whole elements that are left.
    unsigned char out[8] = {};
    EXPECT_EQ(KX::oggMemorySeek(&src, 5, SEEK_SET), 0);
    // Five bytes are left from offset 5, so two of the four 2-byte elements fit: bytes 5 to 8 are
    // copied, the result counts elements as fread() does, and the position stops at 9.
    EXPECT_EQ(KX::oggMemoryRead(out, 2, 4, &src), 2u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[3], 8);
    EXPECT_EQ(KX::oggMemoryTell(&src), 9);
    // The odd byte left over can still be read as a 1-byte element; after it the end shows as a
    // count of 0.
    EXPECT_EQ(KX::oggMemoryRead(out, 1, 4, &src), 1u);
    EXPECT_EQ(KX::oggMemoryRead(out, 1, 4, &src), 0u);
    EXPECT_EQ(KX::oggMemoryRead(nullptr, 1, 4, &src), 0u);

    EXPECT_EQ(KX::oggMemoryClose(&src), 0);
    // Without a source, close, tell and seek answer -1.
    EXPECT_EQ(KX::oggMemoryClose(nullptr), -1);
    EXPECT_EQ(KX::oggMemoryTell(nullptr), -1);
    EXPECT_EQ(KX::oggMemorySeek(nullptr, 0, SEEK_SET), -1);
}

TEST_F(OggDecoderTest, ChunksAreContiguousAndCoverTheStream)
{
    struct Case {
        long samples;
        std::vector<unsigned> counts;
    };
    // An exact multiple leaves no empty chunk behind: 22050 gives two. For 30000 the third chunk
    // gets 30000 - 2 x 11025 = 7950.
    const Case cases[] = {
        {11025, {11025}},
        {11026, {11025, 1}},
        {22050, {11025, 11025}},
        {30000, {11025, 11025, 7950}},
        {100, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const std::string name = "tone" + std::to_string(c.samples);
        // The length is part of the name, so each case loads a file of its own.
        addTone(name, {1, 44100, c.samples, 440.0, 0.5});
        SoundResource resource;
        resource.load(SoundDesc{name, 0, 1.0f, false, 0});
        ASSERT_TRUE(resource.mDecoder && resource.mDecoder->mOpen);
        // Seeking from the end to the last byte still measures the whole stream.
        EXPECT_EQ(resource.mDecoder->mTotalSamples, c.samples);
        ASSERT_EQ(resource.mChunkCount, int(c.counts.size()));
        unsigned first = 0;
        for (int i = 0; i < resource.mChunkCount; ++i) {
            EXPECT_EQ(resource.chunk(i)->mOwner, &resource);
            EXPECT_EQ(resource.chunk(i)->mFirstSample, first);
            EXPECT_EQ(resource.chunk(i)->mSampleCount, c.counts[size_t(i)]);
            // load() only lays the chunks out; decoding waits until a chunk is needed.
            EXPECT_FALSE(resource.chunk(i)->mLoaded);
            first += resource.chunk(i)->mSampleCount;
        }
        // An index on either side of the table gives null, so the chunk count itself is already
        // out of range.
        EXPECT_EQ(resource.chunk(resource.mChunkCount), nullptr);
        EXPECT_EQ(resource.chunk(-1), nullptr);
    }
}

TEST_F(OggDecoderTest, ChunkDecodesJoinIntoTheWholeStream)
{
    const long samples = 30000;
    addTone("stereo", {2, 44100, samples, 523.0, 0.6});
    SoundResource resource;
    resource.load(SoundDesc{"stereo", 0, 1.0f, false, 0});
    ASSERT_EQ(resource.mChunkCount, 3);
    OggDecoder& decoder = *resource.mDecoder;
    EXPECT_EQ(decoder.mChannels, 2);
    EXPECT_EQ(decoder.mRate, 44100);

    std::vector<unsigned char> whole(size_t(samples) * 4 + 64);
    // The result is in bytes while the request is in samples: 30000 stereo samples give 120000.
    ASSERT_EQ(decoder.decode(0, whole.data(), samples), samples * 4);
    whole.resize(size_t(samples) * 4);

    std::vector<unsigned char> joined;
    for (int i = 0; i < resource.mChunkCount; ++i) {
        const auto* chunk = resource.chunk(i);
        std::vector<unsigned char> part(SoundResource::CHUNK_BUFFER_BYTES);
        // The read of the whole stream left the decoder at its end, so the first chunk comes out
        // right only if decode() seeks to the sample it is given.
        const int bytes = decoder.decode(chunk->mFirstSample, part.data(), chunk->mSampleCount);
        EXPECT_EQ(bytes, int(chunk->mSampleCount) * 4);
        joined.insert(joined.end(), part.begin(), part.begin() + bytes);
    }
    EXPECT_EQ(joined, whole);

    // Asking past the end yields only what is left.
    std::vector<unsigned char> tail(4000);
    // Ten samples remain, and 10 x 4 = 40 bytes.
    EXPECT_EQ(decoder.decode(samples - 10, tail.data(), 1000), 40);
}

TEST_F(OggDecoderTest, UnplayableResourcesHaveNoChunks)
{
    // Six channels would not fit a chunk buffer.
    addTone("six", {6, 44100, 30000, 440.0, 0.5});
    const std::vector<unsigned char> notOgg(5000, 0x41);
    addFile("text", notOgg);
    addFile("empty", {});

    for (const char* name : {"six", "text", "empty", "missing"}) {
        SCOPED_TRACE(name);
        SoundResource resource;
        resource.load(SoundDesc{name, 0, 1.0f, false, 0});
        // The decoder object exists even for a file that cannot be used, so mOpen and the chunk
        // count have to be checked, not the pointer.
        ASSERT_TRUE(resource.mDecoder);
        EXPECT_FALSE(resource.mDecoder->mOpen);
        EXPECT_EQ(resource.mChunkCount, 0);
        EXPECT_EQ(resource.chunk(0), nullptr);
        unsigned char buffer[64];
        EXPECT_EQ(resource.mDecoder->decode(0, buffer, 16), 0);
    }
}

TEST_F(OggDecoderTest, ReopeningReplacesTheStream)
{
    addTone("a", {1, 44100, 5000, 440.0, 0.5});
    addTone("b", {2, 22050, 7000, 440.0, 0.5});
    OggDecoder decoder;
    ASSERT_TRUE(decoder.open("a"));
    EXPECT_EQ(decoder.mTotalSamples, 5000);
    ASSERT_TRUE(decoder.open("b"));
    EXPECT_EQ(decoder.mTotalSamples, 7000);
    EXPECT_EQ(decoder.mChannels, 2);
    EXPECT_EQ(decoder.mRate, 22050);
    EXPECT_GT(decoder.mBitrate, 0);
    // A failed open() also gives up the stream that was open before, rather than keeping it
    // playable.
    EXPECT_FALSE(decoder.open("missing"));
    EXPECT_FALSE(decoder.mOpen);
}
