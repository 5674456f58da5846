// Writes the starting corpus of the Ogg fuzzer: short tones, mono, stereo and one with more
// channels than a chunk holds. write_ogg_seeds DIR
#include <cstdio>
#include <string>

#include "sound/ogg_tone.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        ogg_tone::ToneSpec tone;
    } seeds[] = {
        {"mono.ogg", {1, 8000, 3000, 440.0, 0.5}},
        {"stereo.ogg", {2, 11025, 12000, 220.0, 0.3}},
        {"three_channels.ogg", {3, 8000, 1000, 880.0, 0.5}},
    };
    for (const auto& seed : seeds) {
        if (!ogg_tone::writeFile(dir + "/" + seed.name, ogg_tone::encodeTone(seed.tone)))
            return 1;
    }
    return 0;
}
