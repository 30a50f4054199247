// Soft-input Viterbi decoder of the terminated inner code: 64 states, start and end in
// state 0, correlation metrics in double precision, traceback through a survivor array
// of one bit per state and input bit, allocated with the decoder.
#pragma once

#include "CodedFrameFormat.h"

#include <array>
#include <cstdint>

class CViterbiDecoder
{
public:
    // pSoft: the 5132 code symbols' soft values in code order, > 0 for a 1 (the second
    // symbol of each pair as sent, inversion included). Writes the 2560 decided data bits,
    // the tail left out, as 320 bytes most significant bit first.
    void Decode(const double* pSoft, unsigned char* pBytes);

private:
    // Bit s of entry n: which predecessor survived into state s after input bit n.
    std::array<uint64_t, kConvInputBits> m_Survivors{};
};
