// soundgen DESCRIPTION OUTDIR: writes OUTDIR/NAME.ogg for every sound the description lists.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "description.h"
#include "ogg_writer.h"
#include "synth.h"

namespace {

// Renders, encodes and writes one sound; an empty string when it worked.
std::string makeSound(const soundgen::SoundSpec& desc, const std::filesystem::path& outDir)
{
    soundgen::Audio audio;
    std::string error;
    const bool ok = desc.mType == soundgen::SoundSpec::EFFECT ? soundgen::renderEffect(desc, audio, error)
                                                              : soundgen::renderMusic(desc, audio, error);
    if (!ok)
        return error;
    std::vector<unsigned char> bytes;
    const float quality = desc.mType == soundgen::SoundSpec::EFFECT ? 0.5f : 0.4f;
    // The last number comes from the name alone, so it is the same on each run; the mask keeps it
    // within a non-negative int.
    if (!soundgen::encodeOggVorbis(audio.mSamples, audio.mChannels, soundgen::SAMPLE_RATE, quality,
                                   int(soundgen::nameHash(desc.mName) & 0x7FFFFFFF), bytes))
        return desc.mName + ": the encoder refused the format";
    const std::filesystem::path path = outDir / (desc.mName + ".ogg");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both the
    // open and the write.
    return out ? std::string() : "cannot write " + path.string();
}

} // namespace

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
    // The ec overload reports by code instead of throwing. If the directory cannot be made, the
    // sounds fail to open their files and makeSound names the path.
    std::filesystem::create_directories(outDir, ec);

    // Each sound depends on its own line only, so they render side by side; the longest
    // (the music) go first to keep the wall time short.
    std::vector<size_t> order(specs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Only music against effect counts here; the stable sort keeps the description's order within
    // each group.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return specs[a].mType == soundgen::SoundSpec::MUSIC && specs[b].mType != soundgen::SoundSpec::MUSIC;
    });
    // One slot per sound, sized before the threads start: workers write to different elements, so
    // they need no lock.
    std::vector<std::string> errors(specs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // next++ hands each position to exactly one worker; a worker stops at its first position
        // past the end.
        for (size_t k = next++; k < order.size(); k = next++)
            errors[order[k]] = makeSound(specs[order[k]], outDir);
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    // The joins must come before errors is read, as they make the workers' writes visible here.
    for (std::thread& thread : pool)
        thread.join();
    int status = 0;
    // Messages follow the description's order, whichever sound finished first, and one failure
    // does not stop the others.
    for (size_t i = 0; i < specs.size(); ++i) {
        if (!errors[i].empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[1], errors[i].c_str());
            status = 1;
        }
    }
    return status;
}
