#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "description.h"

namespace soundgen {

constexpr long SAMPLE_RATE = 44100;
// Peaks are normalised to about -1 dBFS, leaving room for the codec.
constexpr float PEAK = 0.89f;

struct Audio {
    int mChannels = 1;
    std::vector<float> mSamples; // interleaved
    size_t frames() const { return mSamples.size() / size_t(mChannels); }
};

// A mono effect of the desc's kind. False with a message on a bad value.
bool renderEffect(const SoundSpec& desc, Audio& out, std::string& error);
// A stereo loop of a whole number of bars whose end runs seamlessly into its start.
bool renderMusic(const SoundSpec& desc, Audio& out, std::string& error);
// Scales so that the largest magnitude is peak (silence stays silent).
void normalisePeak(Audio& audio, float peak);
// A stable number from a name (seeds the noise, serials the stream).
uint32_t nameHash(const std::string& name);

} // namespace soundgen
