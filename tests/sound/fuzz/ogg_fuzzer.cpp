// libFuzzer target: any bytes as a sound resource, opened and cut into chunks as the sound
// manager does, then the first chunks and the last one decoded (no OpenAL device: the uploads
// go nowhere).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "sound_system/sound_resource.h"
#include "textures/memory_file.h"

namespace {

// Hands out the current input under every name.
class InputReader : public KX::FileReader {
public:
    KX::File* open(const std::string&) override { return new MemoryFile(mBytes); }
    std::vector<uint8_t> mBytes;
};

struct Services {
    InputReader* reader = nullptr;
    std::unique_ptr<KX::FileSystem> fileSystem;

    Services()
    {
        auto input = std::make_unique<InputReader>();
        reader = input.get();
        std::vector<std::unique_ptr<KX::FileReader>> readers;
        readers.push_back(std::move(input));
        fileSystem = std::make_unique<KX::FileSystem>(std::move(readers));
        fileSystem->setEntry("default", "fuzz_ogg", "fuzz.ogg");
        KX::FileSystem::instance = fileSystem.get();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services* services = new Services();
    services->reader->mBytes.assign(data, data + size);
    KX::SoundDesc desc;
    desc.mFileName = "fuzz_ogg";
    KX::SoundResource sound;
    sound.load(desc);
    const int chunks = sound.mChunkCount;
    for (int i = 0; i < chunks; i = i < 2 ? i + 1 : std::max(i + 1, chunks - 1))
        sound.loadChunk(*sound.chunk(i));
    return 0;
}
