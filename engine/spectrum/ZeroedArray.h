// Arrays that start as zeros without being written: calloc hands large ones over as
// fresh pages, already zero, which take no memory until something is stored in them,
// where new T[n]() writes every element at once. A receiver that is made but never run
// (the library's own, in a program that only decodes) then costs its buffers' address
// space, not their memory.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

struct SFreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

template <typename T> using ZeroedArray = std::unique_ptr<T[], SFreeDeleter>;

// nCount elements whose bytes are all zero (for the types allowed here, the value 0);
// throws std::bad_alloc as new would when there is no memory.
template <typename T> ZeroedArray<T> MakeZeroedArray(std::size_t nCount)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "created by allocation alone");
    void* p = std::calloc(nCount > 0 ? nCount : 1, sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return ZeroedArray<T>(static_cast<T*>(p));
}
