#pragma once

#include <cstdint>
#include <memory>

namespace KX {

// One LIFO scratch block: a user remembers top() as its marker, allocates, and frees back to
// the marker when done. Nested users release in reverse order. No alignment is applied.
class StackAllocator {
public:
    static constexpr uint32_t DEFAULT_CAPACITY = 1572864;

    explicit StackAllocator(uint32_t capacity = DEFAULT_CAPACITY);

    // Null when fewer than size bytes are free.
    void* allocate(uint32_t size);
    void freeToMarker(uint32_t marker);

    uint32_t top() const { return mTop; }
    uint32_t capacity() const { return mCapacity; }

private:
    std::unique_ptr<uint8_t[]> mBase;
    uint32_t mCapacity;
    uint32_t mTop = 0;
};

// Holder of the engine's scratch allocator.
class EngineAllocators {
public:
    static inline EngineAllocators* instance = nullptr;

    EngineAllocators() { instance = this; }
    ~EngineAllocators();

    void init(); // creates the allocator when there is none
    StackAllocator* stackAllocator() const { return mStackAllocator.get(); }

private:
    std::unique_ptr<StackAllocator> mStackAllocator;
};

} // namespace KX
