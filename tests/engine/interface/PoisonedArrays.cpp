// For every test of this program: arrays that the engine allocates with new (nothrow)
// come filled with a loud pattern instead of whatever the heap held, so a read of
// memory the engine never wrote shows up as a signal far above full scale, in every
// build. Memory comes from the ordinary array new and goes back through its delete.
#include <cstddef>
#include <cstring>
#include <new>

constexpr unsigned char kPoisonByte = 0x41; // as doubles: about 2.3e6

void* operator new[](std::size_t nBytes, const std::nothrow_t&) noexcept
{
    try
    {
        void* p = ::operator new[](nBytes);
        std::memset(p, kPoisonByte, nBytes);
        return p;
    }
    catch (...)
    {
        return nullptr;
    }
}
