// Plays a tone through OpenAL Soft's "wave" backend and reads back what was written.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "sound_system/sound_manager.h"
#include "sound_test_support.h"

namespace {

// The 16-bit samples of the "data" chunk of a RIFF WAVE file.
bool readWave(const std::string& path, int& channels, int& rate, std::vector<int16_t>& samples)
{
    // A file that cannot be opened gives an empty vector and fails the size check. Samples are
    // appended, so the caller passes an empty vector; channels and rate may already be set when
    // the result is false.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    // WAVE numbers are little-endian. The uint8_t casts stop a negative char from spreading its
    // sign: bytes 44 AC (hex) give 0xAC44, which is 44100. Neither lambda checks bounds, so
    // callers do.
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    size_t at = 12;
    int bits = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            channels = u16(body + 2);
            rate = int(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // bits is still 0 if no "fmt " chunk came first, so such a file is refused too.
            if (bits != 16)
                return false;
            // The size may not be patched yet: take what is there.
            const size_t end = std::min(bytes.size(), body + size_t(size));
            for (size_t i = body; i + 1 < end; i += 2)
                samples.push_back(int16_t(u16(i)));
            return true;
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes is followed by one pad byte.
        at = body + size + (size & 1);
    }
    return false;
}

} // namespace

using SoundWaveTest = SoundFilesTest;

TEST_F(SoundWaveTest, ToneIsWrittenAtTheExpectedGain)
{
    const std::string conf = (mDir / "alsoft.conf").string();
    const std::string wave = (mDir / "out.wav").string();
    {
        std::ofstream out(conf);
        // The output matches what is read back: int16 is the one format readWave accepts, and mono
        // at 44100 Hz keeps the tone's own layout and rate.
        out << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
            << "[wave]\nfile = " << wave << "\n";
    }
    // Both variables must be set before the manager opens its device.
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    const double frequency = 441.0; // 100 samples a period at 44100 Hz
    addTone("tone", {1, 44100, 22050, frequency, 0.8});
    {
        KX::SoundManager manager;
        ASSERT_TRUE(manager.mEnabled);
        manager.mGroupVolumes[0] = 0.5f;
        manager.mMasterVolume = 0.75f;
        const int channel = manager.play("tone");
        ASSERT_NE(channel, 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The channel's entry becomes null once the sound has ended. The deadline keeps a sound
        // that never ends from hanging the test.
        while (manager.mChannels[size_t(channel)] && std::chrono::steady_clock::now() < end) {
            manager.mDevice.updateListenerGain(true);
            manager.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(manager.mChannels[size_t(channel)], nullptr);
        // Closing the device finishes the file.
    }

    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
    ASSERT_TRUE(readWave(wave, channels, rate, samples));
    ASSERT_EQ(channels, 1);
    ASSERT_EQ(rate, 44100);

    // Find the tone and measure its peak and period over its middle part.
    size_t first = 0;
    // Skips the silence written before the tone. If there is no tone, first reaches the end and
    // the ASSERT below fails.
    while (first < samples.size() && std::abs(samples[first]) < 200)
        ++first;
    // Leaves out the first 0.1 s and stops at 0.4 s, clear of both ends of the half-second tone.
    // It also keeps samples[i - 1] in range.
    const size_t from = first + 4410;
    const size_t to = first + 17640;
    ASSERT_LT(to, samples.size()) << "the tone is missing from the output";
    int peak = 0;
    int crossings = 0;
    for (size_t i = from; i < to; ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    }
    // 0.8 x group 0.5 x master 0.75 = 0.3 of full scale.
    EXPECT_NEAR(peak / 32767.0, 0.3, 0.02);
    // One upward crossing per period: 441 x 13230 / 44100 = 132.3. The window may cut a period at
    // either end, hence the tolerance of 2.
    EXPECT_NEAR(crossings, frequency * double(to - from) / 44100.0, 2.0);
}
