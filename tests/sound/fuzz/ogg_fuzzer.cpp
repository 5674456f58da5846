// libFuzzer target: any bytes as a sound resource, opened and cut into chunks as the sound
// manager does, then the first chunks and the last one decoded (no OpenAL device: the uploads
// go nowhere).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sound_system/sound_resource.h"
#include "support/fuzz_input_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzInputFiles* files = new FuzzInputFiles("fuzz_ogg", false);
    files->setInput(data, size);
    KX::SoundDesc desc;
    desc.mFileName = "fuzz_ogg";
    KX::SoundResource sound;
    sound.load(desc);
    const int chunks = sound.mChunkCount;
    for (int i = 0; i < chunks; i = i < 2 ? i + 1 : std::max(i + 1, chunks - 1))
        sound.loadChunk(*sound.chunk(i));
    return 0;
}
