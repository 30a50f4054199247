// CRC-32 as zlib and Ethernet compute it (reflected polynomial 0x04C11DB7, initial value
// and final XOR 0xFFFFFFFF), one bit at a time: for comparing byte streams with published
// checksums in tests.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint32_t Crc32(const unsigned char* pBytes, size_t nBytes)
{
    uint32_t nCrc = 0xFFFFFFFFu;
    for (size_t i = 0; i < nBytes; ++i)
    {
        nCrc ^= pBytes[i];
        for (int nBit = 0; nBit < 8; ++nBit)
            nCrc = (nCrc & 1) ? (nCrc >> 1) ^ 0xEDB88320u : nCrc >> 1;
    }
    return ~nCrc;
}
