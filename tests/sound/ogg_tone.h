#pragma once

#include <string>
#include <vector>

// Ogg Vorbis test material, encoded on the spot with libvorbisenc.
namespace ogg_tone {

struct ToneSpec {
    int channels = 1;
    long rate = 44100;
    long samples = 44100;
    double frequency = 440.0;
    double amplitude = 0.5;
};

// A sine tone, the same on every channel.
std::vector<unsigned char> encodeTone(const ToneSpec& tone);
// Writes the bytes to a file; false when that fails.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace ogg_tone
