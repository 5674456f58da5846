// soundgen DESCRIPTION OUTDIR: writes OUTDIR/NAME.ogg for every sound the description lists.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "description.h"
#include "ogg_writer.h"
#include "synth.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen DESCRIPTION OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<soundgen::SoundSpec> specs;
    std::string error;
    if (!soundgen::parseDescription(text.str(), specs, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path outDir(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    for (const soundgen::SoundSpec& desc : specs) {
        soundgen::Audio audio;
        const bool ok = desc.mType == soundgen::SoundSpec::EFFECT ? soundgen::renderEffect(desc, audio, error)
                                                                  : soundgen::renderMusic(desc, audio, error);
        if (!ok) {
            std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
            return 1;
        }
        std::vector<unsigned char> bytes;
        const float quality = desc.mType == soundgen::SoundSpec::EFFECT ? 0.5f : 0.4f;
        if (!soundgen::encodeOggVorbis(audio.mSamples, audio.mChannels, soundgen::SAMPLE_RATE, quality,
                                       int(soundgen::nameHash(desc.mName) & 0x7FFFFFFF), bytes)) {
            std::fprintf(stderr, "soundgen: %s: the encoder refused the format\n", desc.mName.c_str());
            return 1;
        }
        const std::filesystem::path path = outDir / (desc.mName + ".ogg");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
