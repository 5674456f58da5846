/*
 * Makes sine tones as Ogg Vorbis bytes in memory and writes byte vectors to disk, for tests that
 * need real encoded input.
 */
#include "ogg_tone.h"

#include <cmath>
#include <cstdio>

#include "soundgen/ogg_writer.h"

namespace ogg_tone {

std::vector<unsigned char> encodeTone(const ToneSpec& tone)
{
    // Interleaved: channel c of sample i sits at i * channels + c.
    std::vector<float> samples(size_t(tone.samples) * size_t(tone.channels));
    for (long i = 0; i < tone.samples; ++i) {
        const double t = double(i) / double(tone.rate);
        const float v = float(tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * t));
        for (int c = 0; c < tone.channels; ++c)
            samples[size_t(i) * size_t(tone.channels) + size_t(c)] = v;
    }
    std::vector<unsigned char> out;
    soundgen::encodeOggVorbis(samples, tone.channels, tone.rate, 0.5f, 1234, out);
    return out;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose() is called first so that the file is closed even after a short write; it flushes
    // buffered bytes, so its failure counts too.
    return std::fclose(f) == 0 && ok;
}

} // namespace ogg_tone
