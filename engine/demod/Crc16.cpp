/*
 * Computes the CRC a byte at a time, with a 256-entry table built at compile time replacing eight
 * shifts per byte.
 */
#include "Crc16.h"

#include <array>

namespace
{

// Entry i: the register i << 8 shifted through eight steps of the polynomial.
constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned reg = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? ((reg << 1) ^ 0x1021) : (reg << 1);
        // The mask drops bits shifted past bit 15: entry 1 reaches 0x8000 after seven steps, then
        // 0x11021, stored as 0x1021.
        table[i] = static_cast<uint16_t>(reg & 0xFFFF);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

} // namespace

uint16_t Crc16CcittFalse(const unsigned char* pBytes, size_t nBytes)
{
    unsigned crc = 0xFFFF;
    for (size_t i = 0; i < nBytes; ++i)
        crc = kCrcTable[((crc >> 8) ^ pBytes[i]) & 0xFF] ^ ((crc << 8) & 0xFFFF);
    return static_cast<uint16_t>(crc);
}
