// libFuzzer target: any bytes as an xml file read into the test scene.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "archive_exercise.h"
#include "archive_test_classes.h"
#include "files/file_system.h"
#include "core/stack_allocator.h"
#include "particles/particle_pool.h"

namespace {

// A fatal report ends one input, not the fuzzing run.
struct FatalReport {
};

struct Services {
    KX::FileSystem fileSystem;
    KX::EngineAllocators allocators;
    KX::ObjectFactory factory;
    std::string path = "/tmp/kx_xml_iarchive_fuzz_" + std::to_string(getpid()) + ".xml";

    Services()
    {
        allocators.init();
        archive_test::registerShapes(factory);
        fileSystem.setEntry("default", "fuzz", path);
    }
};

} // namespace

// Replaces the engine's report for this binary only.
namespace KX {
[[noreturn]] void engineAssert(const std::string&, const std::string&, const char*, int)
{
    throw FatalReport();
}
} // namespace KX

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services* services = new Services();
    FILE* file = std::fopen(services->path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // The inputs before must not fill the pool: a fresh one once half of it is used (the
    // objects of an input end with it).
    static std::unique_ptr<KX::ParticlePool> pool;
    if (!pool || pool->used() > KX::ParticlePool::CAPACITY / 2) {
        pool.reset();
        pool = std::make_unique<KX::ParticlePool>();
    }
    try {
        archive_test::exerciseScene("fuzz");
    } catch (const FatalReport&) {
    }
    return 0;
}
