// CRC-16/CCITT-FALSE: polynomial 0x1021, MSB first, initial 0xFFFF, no final XOR.
// Run over a block followed by its own CRC (high byte first) it yields 0.
#pragma once

#include <cstddef>
#include <cstdint>

uint16_t Crc16CcittFalse(const unsigned char* pBytes, size_t nBytes);
