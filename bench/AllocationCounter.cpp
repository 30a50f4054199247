/*
 * Replaces the global operator new and delete with malloc and free plus one relaxed atomic
 * counter. Array new goes through the scalar form, so it counts once, and frees never lower the
 * count.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::size_t> g_nAllocations{0};
}

std::size_t AllocationCount()
{
    return g_nAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t nBytes)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhausted memory, so zero bytes
    // become one.
    if (void* p = std::malloc(nBytes ? nBytes : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t nBytes)
{
    return operator new(nBytes);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
