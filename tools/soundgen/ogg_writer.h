#pragma once

#include <cstdint>
#include <vector>

namespace soundgen {

// Encodes interleaved float samples (-1..1) as one Ogg Vorbis stream. The same input, serial
// and quality give the same bytes. False when libvorbisenc refuses the format.
bool encodeOggVorbis(const std::vector<float>& interleaved, int channels, long rate, float quality,
                     int serial, std::vector<unsigned char>& out);

} // namespace soundgen
