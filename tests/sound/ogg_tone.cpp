#include "ogg_tone.h"

#include <cmath>
#include <cstdio>

#include "ogg_writer.h"

namespace ogg_tone {

std::vector<unsigned char> encodeTone(const ToneSpec& spec)
{
    std::vector<float> samples(size_t(spec.samples) * size_t(spec.channels));
    for (long i = 0; i < spec.samples; ++i) {
        const double t = double(i) / double(spec.rate);
        const float v = float(spec.amplitude * std::sin(2.0 * M_PI * spec.frequency * t));
        for (int c = 0; c < spec.channels; ++c)
            samples[size_t(i) * size_t(spec.channels) + size_t(c)] = v;
    }
    std::vector<unsigned char> out;
    soundgen::encodeOggVorbis(samples, spec.channels, spec.rate, 0.5f, 1234, out);
    return out;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace ogg_tone
