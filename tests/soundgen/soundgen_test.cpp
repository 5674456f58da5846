/*
 * Checks the sound generator along its whole path: a text description is parsed into specs, a spec
 * is rendered to samples, and the samples are encoded as Ogg Vorbis. The synthesis tests measure
 * the rendered sound, by its length, its peak, the level of single frequencies and the smoothness
 * of the loop, so they need no stored reference audio. Bad input is caught at two stages: the
 * parser refuses malformed lines and misplaced keys, while the renderers refuse values that are
 * out of range or do not fit together. In both cases the error text has to name the line.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
    // parse the caller gets a default spec instead of a read past the end of specs.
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
    // Writing leaves the position at the end of the file, and ov_open reads from the current
    // position.
    rewind(f);
    OggVorbis_File vf;
    // After a failed ov_open the file still belongs to the caller; after a successful one ov_clear
    // closes it. A failure returns the zeroed Decoded, which the caller's checks then report.
    if (ov_open(f, &vf, nullptr, 0) != 0) {
        fclose(f);
        return out;
    }
    out.channels = ov_info(&vf, -1)->channels;
    out.rate = ov_info(&vf, -1)->rate;
    char buffer[8192];
    int section = 0;
    long n;
    // Asks for little-endian, 2-byte, signed samples. ov_read returns bytes, not samples, so n is
    // halved for the resize. Zero means the end and a negative value an error; both stop the loop,
    // so a damaged stream shows up as too few samples.
    while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const size_t old = out.samples.size();
        out.samples.resize(old + size_t(n) / 2);
        std::memcpy(out.samples.data() + old, buffer, size_t(n));
    }
    ov_clear(&vf); // closes f
    return out;
}

// The amplitude of one frequency in a window of a mono or stereo render (Goertzel).
double toneLevel(const Audio& audio, double from, double seconds, double hz)
{
    // The channels are added together, and the sum is divided by the full count even where the
    // audio ends early. A mono sine of amplitude 0.8 over whole periods gives about 0.4, half its
    // amplitude, so the tests compare levels with each other and not with absolute values.
    const size_t first = size_t(from * 44100.0), count = size_t(seconds * 44100.0);
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / 44100.0);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = first; i < first + count && i < audio.frames(); ++i) {
        double x = 0.0;
        for (int c = 0; c < audio.mChannels; ++c)
            x += audio.mSamples[i * size_t(audio.mChannels) + size_t(c)];
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Rounding can push the squared magnitude slightly below zero for a frequency that is absent;
    // the max keeps sqrt from returning NaN.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / double(count);
}

Audio renderMusicLine(const std::string& line)
{
    Audio audio;
    std::string error;
    EXPECT_TRUE(soundgen::renderMusic(parseOne(line), audio, error)) << error;
    return audio;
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
    // Each text has one fault. Among them are a name used twice, a name with a hyphen, a key
    // before any sound, and += on a key that has no value yet or is not a list.
    const char* bad[] = {
        "noise a pop\n",
        "effect\n",
        "effect a buzz\n",
        "effect a pop freq\n",
        "effect a pop =3\n",
        "effect a pop\neffect a click\n",
        "effect a-b pop\n",
        // keys: unknown to the kind (a typo would fall back silently), twice, or out of place
        "effect a pop frq=300\n",
        "effect a pop count=3\n",
        "music m tempo=90 temp=80\n",
        "effect a pop freq=1 freq=2\n",
        "effect a pop\n  freq=1\n  freq=2\n",
        "tempo=90\n",
        "music m melody+=1:1\n",
        "music m tempo=90\n  tempo+=5\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::vector<SoundSpec> specs;
        std::string error;
        EXPECT_FALSE(soundgen::parseDescription(text, specs, error));
        EXPECT_NE(error.find("line "), std::string::npos);
    }
}

TEST(SoundgenDescription, ContinuationLinesAndListsThatGrow)
{
    std::vector<SoundSpec> specs;
    std::string error;
    ASSERT_TRUE(soundgen::parseDescription("music m tempo=90\n    melody=0:1,2:1 # first bar\n"
                                           "    melody+=4:2 bars=2\neffect e pop\n  length=0.1\n",
                                           specs, error))
        << error;
    ASSERT_EQ(specs.size(), 2u);
    // += joins the new items to the old ones with a comma, and the comment after the first part is
    // dropped.
    EXPECT_EQ(specs[0].text("melody", ""), "0:1,2:1,4:2");
    EXPECT_DOUBLE_EQ(specs[0].number("bars", 0), 2.0);
    EXPECT_DOUBLE_EQ(specs[1].number("length", 0), 0.1);
    // A sound keeps the number of the line it starts on, not that of its continuation lines.
    EXPECT_EQ(specs[0].mLine, 1);
}

TEST(SoundgenSynth, EffectsAreMonoNormalisedAndOfTheirLength)
{
    for (const std::string& kind : soundgen::effectKinds()) {
        SCOPED_TRACE(kind);
        // Sets the length alone, so each kind must also render with its default values. 0.2 s at
        // 44100 Hz is 8820 frames.
        const SoundSpec desc = parseOne("effect e " + kind + " length=0.2");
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
    // 30000 Hz is above 22050 Hz, the highest frequency that 44100 samples a second can hold.
    EXPECT_FALSE(soundgen::renderEffect(parseOne("effect e pop freq=30000"), audio, error));
    // These lines must pass the parser, as parseOne expects success; it is the renderer that has
    // to refuse their values.
    for (const char* line :
         {"effect e crack count=0", "effect e clink count=2.5", "effect e sweep to=30000",
          "effect e whoosh to=-5", "effect e jingle notes=0,,4", "effect e jingle notes=0+x",
          "effect e jingle tone=organ", "effect e jingle step=0", "effect e boom length=60"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(soundgen::renderEffect(parseOne(line), audio, error));
        EXPECT_NE(error.find("line 1: "), std::string::npos) << error;
    }
}

TEST(SoundgenSynth, JingleStrikesItsNotesInTurnOrTogether)
{
    // 440 Hz, then its octave 0.2 s later, then both with the fifth between them.
    Audio audio;
    std::string error;
    ASSERT_TRUE(
        soundgen::renderEffect(parseOne("effect j jingle freq=440 notes=0,12,0+7+12 step=0.2 tone=chime "
                                        "length=0.8"),
                               audio, error))
        << error;
    const double a = 440.0, octave = 880.0, fifth = 440.0 * std::pow(2.0, 7.0 / 12.0);
    // The strikes come at 0, 0.2 and 0.4 s. Each window starts 0.05 s after a strike and lasts 0.1
    // s, so it ends before the next one. It holds 44 whole periods of 440 Hz and 88 of 880 Hz,
    // which keeps one from leaking into the other.
    auto level = [&](double from, double hz) { return toneLevel(audio, from, 0.1, hz); };
    EXPECT_GT(level(0.05, a), 10.0 * level(0.05, octave));
    EXPECT_GT(level(0.05, a), 10.0 * level(0.05, fifth));
    EXPECT_GT(level(0.25, octave), 3.0 * level(0.25, fifth));
    EXPECT_GT(level(0.25, octave), level(0.05, octave) * 10.0);
    // The fifth, about 659 Hz, is struck only in the third group, so its level must jump there.
    EXPECT_GT(level(0.45, fifth), 10.0 * level(0.25, fifth));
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

    for (const char* line :
         {"music m bars=2.5", "music m chords=0x", "music m voices=pad,choir", "music m tempo=0"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(soundgen::renderMusic(parseOne(line), audio, error));
    }
}

TEST(SoundgenEncode, SameInputGivesSameBytesAndExactLength)
{
    const SoundSpec desc = parseOne("music m tempo=120 bars=1");
    std::vector<unsigned char> first, second;
    // Each pass renders again as well as encoding, so both steps have to be repeatable.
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
    // One bar is 4 beats of 0.5 s, or 2 s, times 2 channels: 176400 values, with no padding left
    // over from the codec.
    EXPECT_EQ(decoded.samples.size(), size_t(2 * 2 * 44100));
    int peak = 0;
    for (int16_t s : decoded.samples)
        peak = std::max(peak, std::abs(int(s)));
    // Vorbis is lossy and moves the peak a little, so the tolerance is far wider than for the raw
    // render.
    EXPECT_NEAR(peak / 32768.0, soundgen::PEAK, 0.08);
}

TEST(SoundgenMusic, ChordTypesSoundTheirTones)
{
    // The arpeggio plays every tone of the chord over two octaves from E4 (root A2 + 19).
    struct Case {
        const char* type;
        std::vector<int> tones; // semitones above A
    };
    const Case cases[] = {
        {"m7", {0, 3, 7, 10}}, {"D7", {0, 4, 7, 10}}, {"M7", {0, 4, 7, 11}},  {"sus4", {0, 5, 7}},
        {"dim", {0, 3, 6}},    {"M6", {0, 4, 7, 9}},  {"add9", {0, 2, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Audio audio =
            renderMusicLine(std::string("music m tempo=120 bars=2 root=45 reverb=0 voices=arp "
                                        "arprate=4 chords=0") +
                            c.type);
        // Energy per pitch class from E4 to D#6, summed over 0.1 s windows (a long window would
        // add the repeated notes' phases); harmonics put some on the fifth above a tone.
        double energy[12] = {};
        // Notes 64 to 87 are two octaves, so each pitch class is measured twice. Classes count
        // from A: note 64 gives 19 % 12 = 7, the E above A, and note 69 is the A at 440 Hz.
        for (int note = 64; note < 88; ++note)
            for (double from = 0.0; from < 3.9; from += 0.1)
                energy[(note - 45) % 12] +=
                    toneLevel(audio, from, 0.1, 440.0 * std::pow(2.0, (note - 69) / 12.0));
        double weakestTone = 1e9, strongestOther = 0.0;
        for (int pc = 0; pc < 12; ++pc) {
            auto has = [&](int p) {
                // The argument can be negative: for pc 3, pc - 7 is -4, which has to become class
                // 8.
                return std::find(c.tones.begin(), c.tones.end(), (p % 12 + 12) % 12) != c.tones.end();
            };
            if (has(pc))
                weakestTone = std::min(weakestTone, energy[pc]);
            else if (!has(pc - 7))
                strongestOther = std::max(strongestOther, energy[pc]);
        }
        EXPECT_GT(weakestTone, 5.0 * strongestOther);
    }
}

TEST(SoundgenMusic, MelodyFollowsTheScaleBeatsAndRests)
{
    // C minor from C4: degree 0 C4, 2 E flat 4, a rest, 7 C5; the second bar is silent.
    const Audio audio = renderMusicLine("music m tempo=60 bars=2 root=48 scale=minor leadoct=60 reverb=0 "
                                        "voices=lead lead=flute chords=0m melody=0:1,2:1,r:1,7:1,r:4");
    const double c4 = 261.63, e4 = 329.63, eb4 = 311.13, c5 = 523.25;
    // At tempo 60 a beat lasts one second, so the beat number is also the time. The window covers
    // 0.2 to 0.8 s of the beat, away from the notes on either side.
    auto level = [&](double beat, double hz) { return toneLevel(audio, beat + 0.2, 0.6, hz); };
    EXPECT_GT(level(0, c4), 10.0 * level(0, eb4));
    EXPECT_GT(level(1, eb4), 10.0 * level(1, c4));
    // E natural would be the third of C major, so this fails if the scale setting is ignored.
    EXPECT_GT(level(1, eb4), 10.0 * level(1, e4));
    EXPECT_GT(level(3, c5), 10.0 * level(3, eb4));
    EXPECT_LT(level(2, eb4) + level(2, c5), 0.1 * level(1, eb4)); // the rest
    EXPECT_LT(level(5, c4) + level(5, c5), 0.01 * level(0, c4));  // after the melody's end
}

TEST(SoundgenMusic, VoicesPlayOnlyInTheirBars)
{
    // Bars 1 and 3 of four: bars 2 and 4 hold only what rings on from the bar before.
    const Audio audio =
        renderMusicLine("music m tempo=120 bars=4 reverb=0 voices=bass@1-1,arp@3-3 chords=0m");
    // Takes both channels together, hence the factor 2 on the frame numbers. A bar lasts 2 s here,
    // so the quiet windows are the second halves of bars 2 and 4, after a second for the last
    // notes to die away.
    auto rms = [&](double from, double to) {
        double sum = 0.0;
        const size_t a = size_t(from * 44100), b = size_t(to * 44100);
        for (size_t i = 2 * a; i < 2 * b; ++i)
            sum += double(audio.mSamples[i]) * audio.mSamples[i];
        return std::sqrt(sum / double(2 * (b - a)));
    };
    EXPECT_GT(rms(0.5, 2.0), 0.05);
    EXPECT_GT(rms(4.5, 6.0), 0.05);
    EXPECT_LT(rms(3.0, 4.0), 0.002);
    EXPECT_LT(rms(7.0, 8.0), 0.002);
}

TEST(SoundgenMusic, LoopWithEveryVoiceAndStyleStaysSeamless)
{
    // The styles are added to one shared score whose chords and melody each fill the 8 beats of
    // the two bars. The last two entries set only the styles they name and leave the rest at their
    // defaults.
    for (const char* styles : {"pad=warm keys=halves bass=syncop arp=up perc=soft lead=flute",
                               "pad=glass keys=offbeat bass=pulse arp=updown perc=shaker lead=bell",
                               "pad=choir keys=charleston bass=walk arp=broken perc=brush lead=marimba",
                               "bass=root arp=down", "bass=octave"}) {
        SCOPED_TRACE(styles);
        const Audio audio =
            renderMusicLine(std::string("music m tempo=100 bars=2 reverb=0.5 chords=0m9:2,5D9:2,3M7:4 "
                                        "voices=pad,keys,bass,arp,lead,perc melody=7:3,4:3,2:2 ") +
                            styles);
        ASSERT_EQ(audio.frames(), size_t(std::lround(8 * 0.6 * 44100)));
        // The wrap is as smooth as the smoothest tenth of the loop: no click where it loops.
        std::vector<float> bends;
        const size_t frames = audio.frames();
        // The index wraps at the end, so the frame after the last one is frame 0. A bend is the
        // second difference: 0 for 0, 0.1, 0.2 but 0.5 for 0, 0, 0.5, so a sudden jump stands out
        // while a steady slope does not.
        auto at = [&](size_t i, int c) { return double(audio.mSamples[2 * (i % frames) + size_t(c)]); };
        for (int c = 0; c < 2; ++c) {
            bends.clear();
            for (size_t i = 1; i < frames; ++i)
                bends.push_back(float(std::fabs(at(i + 1, c) - 2.0 * at(i, c) + at(i - 1, c))));
            std::sort(bends.begin(), bends.end());
            // Two bends reach across the seam, one centred on the first frame and one on the last.
            const double wrap = std::max(std::fabs(at(1, c) - 2.0 * at(0, c) + at(frames - 1, c)),
                                         std::fabs(at(0, c) - 2.0 * at(frames - 1, c) + at(frames - 2, c)));
            // The limit is the 99.9th percentile: of 211679 sorted bends it takes index 211467,
            // which leaves 211 above it. Using the largest bend instead would let a single sharp
            // attack hide a click.
            EXPECT_LE(wrap, bends[bends.size() * 999 / 1000]) << "channel " << c;
        }
    }
}

TEST(SoundgenMusic, RejectsBadScores)
{
    // Each line parses but cannot be played as a score. Some values clash only with each other:
    // bars 1-9 in a loop of 4, a lead voice without a melody, or a 5-beat note in a single 4-beat
    // bar.
    for (const char* line : {
             "music m chords=0M7:0",
             "music m chords=0X",
             "music m chords=99M",
             "music m voices=arp@0-1",
             "music m voices=arp@2-1",
             "music m bars=4 voices=arp@1-9",
             "music m voices=arp:-1",
             "music m voices=lead",
             "music m voices=lead melody=1",
             "music m voices=lead melody=x:1",
             "music m bars=1 voices=lead melody=0:5",
             "music m scale=phrygian",
             "music m pad=bright",
             "music m arprate=5",
             "music m root=100",
             "music m reverb=2",
             "music m arpoct=0",
         }) {
        SCOPED_TRACE(line);
        Audio audio;
        std::string error;
        EXPECT_FALSE(soundgen::renderMusic(parseOne(line), audio, error));
        EXPECT_NE(error.find("line 1: "), std::string::npos) << error;
    }
}
