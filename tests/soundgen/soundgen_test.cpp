#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "soundgen/description.h"
#include "soundgen/ogg_writer.h"
#include "soundgen/synth.h"

using soundgen::Audio;
using soundgen::SoundSpec;

namespace {

SoundSpec parseOne(const std::string& line)
{
    std::vector<SoundSpec> specs;
    std::string error;
    EXPECT_TRUE(soundgen::parseDescription(line, specs, error)) << error;
    EXPECT_EQ(specs.size(), 1u);
    return specs.empty() ? SoundSpec() : specs[0];
}

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;
};

// Decodes Ogg bytes from memory with vorbisfile's own memory-less path (a temporary FILE).
Decoded decode(const std::vector<unsigned char>& bytes)
{
    Decoded out;
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) != 0) {
        fclose(f);
        return out;
    }
    out.channels = ov_info(&vf, -1)->channels;
    out.rate = ov_info(&vf, -1)->rate;
    char buffer[8192];
    int section = 0;
    long n;
    while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const size_t old = out.samples.size();
        out.samples.resize(old + size_t(n) / 2);
        std::memcpy(out.samples.data() + old, buffer, size_t(n));
    }
    ov_clear(&vf); // closes f
    return out;
}

float peakOf(const Audio& audio)
{
    float peak = 0.0f;
    for (float s : audio.mSamples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

} // namespace

TEST(SoundgenDescription, ParsesEffectsMusicAndComments)
{
    std::vector<SoundSpec> specs;
    std::string error;
    ASSERT_TRUE(soundgen::parseDescription("# a comment\n\neffect a_1 pluck freq=440 length=0.5 # tail\n"
                                           "music loop tempo=90 chords=0m,5M\n",
                                           specs, error))
        << error;
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].mType, SoundSpec::EFFECT);
    EXPECT_EQ(specs[0].mName, "a_1");
    EXPECT_EQ(specs[0].mKind, "pluck");
    EXPECT_DOUBLE_EQ(specs[0].number("freq", 0), 440.0);
    EXPECT_DOUBLE_EQ(specs[0].number("missing", 7.0), 7.0);
    EXPECT_EQ(specs[0].mLine, 3);
    EXPECT_EQ(specs[1].mType, SoundSpec::MUSIC);
    EXPECT_EQ(specs[1].text("chords", ""), "0m,5M");
}

TEST(SoundgenDescription, RejectsMalformedLines)
{
    const char* bad[] = {
        "noise a pop\n",           "effect\n",          "effect a buzz\n",
        "effect a pop freq\n",     "effect a pop =3\n", "effect a pop\neffect a click\n",
        "effect a-b pop\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::vector<SoundSpec> specs;
        std::string error;
        EXPECT_FALSE(soundgen::parseDescription(text, specs, error));
        EXPECT_NE(error.find("line "), std::string::npos);
    }
}

TEST(SoundgenSynth, EffectsAreMonoNormalisedAndOfTheirLength)
{
    for (const char* kind : {"pop", "click", "pluck", "chime", "thud"}) {
        SCOPED_TRACE(kind);
        const SoundSpec desc = parseOne(std::string("effect e ") + kind + " length=0.2");
        Audio audio;
        std::string error;
        ASSERT_TRUE(soundgen::renderEffect(desc, audio, error)) << error;
        EXPECT_EQ(audio.mChannels, 1);
        EXPECT_EQ(audio.frames(), 8820u);
        EXPECT_NEAR(peakOf(audio), soundgen::PEAK, 1e-6);
        // Ends in silence: no click at the end.
        EXPECT_LT(std::fabs(audio.mSamples.back()), 0.01f);
    }
    Audio audio;
    std::string error;
    EXPECT_FALSE(soundgen::renderEffect(parseOne("effect e pop length=-1"), audio, error));
    EXPECT_FALSE(soundgen::renderEffect(parseOne("effect e pop freq=30000"), audio, error));
}

TEST(SoundgenSynth, MusicLoopIsWholeBarsAndSeamless)
{
    const SoundSpec desc = parseOne("music m tempo=120 bars=4 root=45 chords=0m,5M");
    Audio audio;
    std::string error;
    ASSERT_TRUE(soundgen::renderMusic(desc, audio, error)) << error;
    EXPECT_EQ(audio.mChannels, 2);
    EXPECT_EQ(audio.frames(), size_t(8 * 44100)); // 16 beats at 120 bpm
    EXPECT_NEAR(peakOf(audio), soundgen::PEAK, 1e-6);

    // The step from the last frame to the first is no larger than the steps inside the loop.
    float largestStep = 0.0f;
    const size_t frames = audio.frames();
    for (size_t i = 1; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            largestStep = std::max(largestStep, std::fabs(audio.mSamples[2 * i + size_t(c)] -
                                                          audio.mSamples[2 * (i - 1) + size_t(c)]));
    for (int c = 0; c < 2; ++c)
        EXPECT_LE(std::fabs(audio.mSamples[size_t(c)] - audio.mSamples[2 * (frames - 1) + size_t(c)]),
                  largestStep);

    for (const char* line : {"music m bars=2.5", "music m chords=0x", "music m voices=pad,choir",
                             "music m tempo=0"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(soundgen::renderMusic(parseOne(line), audio, error));
    }
}

TEST(SoundgenEncode, SameInputGivesSameBytesAndExactLength)
{
    const SoundSpec desc = parseOne("music m tempo=120 bars=1");
    std::vector<unsigned char> first, second;
    for (auto* out : {&first, &second}) {
        Audio audio;
        std::string error;
        ASSERT_TRUE(soundgen::renderMusic(desc, audio, error));
        ASSERT_TRUE(soundgen::encodeOggVorbis(audio.mSamples, 2, 44100, 0.4f, 77, *out));
    }
    EXPECT_EQ(first, second);
    const Decoded decoded = decode(first);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.samples.size(), size_t(2 * 2 * 44100));
    int peak = 0;
    for (int16_t s : decoded.samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_NEAR(peak / 32768.0, soundgen::PEAK, 0.08);
}
