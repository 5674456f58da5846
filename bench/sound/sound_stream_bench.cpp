// CPU cost of streaming one music track: decoding it chunk by chunk as the sources do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "soundgen/description.h"
#include "files/file_system.h"
#include "soundgen/ogg_writer.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_resource.h"
#include "soundgen/synth.h"

namespace {

// A 16-bar loop at 92 bpm (about 42 s of stereo), written once per run.
const std::string& musicFile()
{
    static const std::string path = [] {
        std::vector<soundgen::SoundSpec> specs;
        std::string error;
        soundgen::parseDescription("music bench tempo=92 bars=16 root=45 chords=0m,8M,3M,10M\n", specs, error);
        soundgen::Audio audio;
        soundgen::renderMusic(specs[0], audio, error);
        std::vector<unsigned char> bytes;
        soundgen::encodeOggVorbis(audio.mSamples, 2, soundgen::SAMPLE_RATE, 0.4f, 1, bytes);
        const auto file = std::filesystem::temp_directory_path() / "kx_sound_bench_music.ogg";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
        return file.string();
    }();
    return path;
}

void reportAudioSeconds(benchmark::State& state, double secondsPerIteration)
{
    // Seconds of audio decoded per second of CPU; its inverse is the cost per second of audio.
    state.counters["audio_x_realtime"] =
        benchmark::Counter(secondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

// Decoding only: every chunk of the track, in order, through the decoder's seek and read.
void BM_DecodeMusicChunks(benchmark::State& state)
{
    KX::FileSystem files;
    files.setEntry("default", "music_ogg", musicFile());
    KX::SoundResource resource;
    resource.load(KX::SoundDesc{"music_ogg", 1, 1.0f, true, 1});
    if (resource.mChunkCount == 0) {
        state.SkipWithError("music did not load");
        return;
    }
    unsigned char buffer[KX::SoundResource::CHUNK_BUFFER_BYTES];
    for (auto _ : state) {
        for (int i = 0; i < resource.mChunkCount; ++i) {
            const KX::SoundBufferOAL* chunk = resource.chunk(i);
            benchmark::DoNotOptimize(resource.mDecoder->decode(chunk->mFirstSample, buffer, chunk->mSampleCount));
        }
    }
    reportAudioSeconds(state, double(resource.mDecoder->mTotalSamples) / double(resource.mDecoder->mRate));
}
BENCHMARK(BM_DecodeMusicChunks)->Unit(benchmark::kMillisecond);

// The whole per-chunk work of a playing source: decode, upload into an OpenAL buffer, free it.
void BM_StreamMusicChunksOpenAL(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    KX::FileSystem files;
    files.setEntry("default", "music_ogg", musicFile());
    KX::SoundManager manager;
    if (!manager.mEnabled) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    const int slot = manager.loadSound(KX::SoundDesc{"music_ogg", 1, 1.0f, true, 1});
    KX::SoundResource& resource = *manager.mSlots[size_t(slot)];
    for (auto _ : state) {
        for (int i = 0; i < resource.mChunkCount; ++i) {
            resource.loadChunk(*resource.chunk(i));
            resource.chunk(i)->release();
        }
    }
    reportAudioSeconds(state, double(resource.mDecoder->mTotalSamples) / double(resource.mDecoder->mRate));
}
BENCHMARK(BM_StreamMusicChunksOpenAL)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
