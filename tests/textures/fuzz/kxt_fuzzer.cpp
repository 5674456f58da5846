/*
 * Feeds arbitrary bytes to the KXT reader, reads the last decoded byte and traps if the scratch
 * stack is not empty afterwards.
 */
#include <cstddef>
#include <cstdint>

#include "textures/kxt_image.h"
#include "textures/memory_file.h"
#include "core/stack_allocator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set up once and kept for all inputs, so leftovers would accumulate.
    static KX::EngineAllocators* allocators = [] {
        auto* a = new KX::EngineAllocators;
        a->init();
        return a;
    }();
    MemoryFile file(data, size);
    KX::KXTImage image;
    if (image.read(file) == KX::ImageReadResult::OK) {
        volatile uint8_t last = image.data()[image.dataSize() - 1];
        (void)last;
    }
    if (allocators->stackAllocator()->top() != 0)
        __builtin_trap(); // the scratch block must always be given back
    return 0;
}
