// libFuzzer target: any bytes as an xml file read into the test scene.

#include <cstdint>
#include <memory>

#include "archive_exercise.h"
#include "archive_test_classes.h"
#include "core/stack_allocator.h"
#include "particles/particle_pool.h"
#include "support/fuzz_fatal_report.h"
#include "support/fuzz_input_files.h"

namespace {

// The input is read from memory: a file rewritten for every input costs more than the parse.
struct Services {
    FuzzInputFiles files{"fuzz", false};
    KX::EngineAllocators allocators;
    KX::ObjectFactory factory;

    Services()
    {
        allocators.init();
        archive_test::registerShapes(factory);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services* services = new Services();
    services->files.setInput(data, size);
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
