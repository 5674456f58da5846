/*
 * Checks the stack allocator at its exact capacity and that repeated initialisation keeps the
 * first allocator.
 */
#include <gtest/gtest.h>

#include "core/stack_allocator.h"

TEST(StackAllocator, ExactFitSucceedsOneByteOverFails)
{
    KX::StackAllocator allocator;
    EXPECT_EQ(allocator.capacity(), 1572864u);
    const uint32_t marker = allocator.top();
    void* a = allocator.allocate(1000);
    ASSERT_NE(a, nullptr);
    // One byte more than the 1571864 left. The failure must leave the top where it was, or the
    // exact fit below would fail too.
    EXPECT_EQ(allocator.allocate(allocator.capacity() - 1000 + 1), nullptr);
    void* b = allocator.allocate(allocator.capacity() - 1000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(b), static_cast<uint8_t*>(a) + 1000);
    EXPECT_EQ(allocator.allocate(1), nullptr);
    // A request for zero bytes succeeds even when the stack is full.
    EXPECT_NE(allocator.allocate(0), nullptr);
    allocator.freeToMarker(marker);
    EXPECT_EQ(allocator.top(), 0u);
    EXPECT_EQ(allocator.allocate(1000), a);
}

TEST(EngineAllocators, InitCreatesOnce)
{
    KX::EngineAllocators holder;
    EXPECT_EQ(KX::EngineAllocators::instance, &holder);
    holder.init();
    KX::StackAllocator* first = holder.stackAllocator();
    holder.init();
    EXPECT_EQ(holder.stackAllocator(), first);
}
