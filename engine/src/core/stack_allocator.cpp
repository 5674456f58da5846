/*
 * Hands out scratch memory from one fixed block by moving an offset up, and frees it by moving the
 * offset back.
 */
#include "core/stack_allocator.h"

namespace KX {

StackAllocator::StackAllocator(uint32_t capacity)
    : mBase(new uint8_t[capacity]), mCapacity(capacity)
{
}

void* StackAllocator::allocate(uint32_t size)
{
    // mTop never exceeds mCapacity, so the subtraction cannot wrap, whereas mTop + size could.
    if (mCapacity - mTop < size)
        return nullptr;
    void* p = mBase.get() + mTop;
    mTop += size;
    return p;
}

void StackAllocator::freeToMarker(uint32_t marker)
{
    // A marker above the top is ignored.
    if (marker <= mTop)
        mTop = marker;
}

EngineAllocators::~EngineAllocators()
{
    if (instance == this)
        instance = nullptr;
}

void EngineAllocators::init()
{
    if (!mStackAllocator)
        mStackAllocator = std::make_unique<StackAllocator>();
}

} // namespace KX
