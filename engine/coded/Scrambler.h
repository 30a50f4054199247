// The additive scrambler laid over the 320 Reed-Solomon bytes: the bit sequence of the
// LFSR x^8 + x^7 + x^5 + x^3 + 1 from all ones, r[n] = r[n-8] ^ r[n-5] ^ r[n-3] ^ r[n-1],
// packed most significant bit first and restarted for every frame. Scrambling and
// descrambling are the same XOR.
#pragma once

#include "CodedFrameFormat.h"

#include <array>

using ScramblerSequence = std::array<unsigned char, kRsBlockBytes>;

constexpr ScramblerSequence MakeScramblerSequence()
{
    ScramblerSequence sequence{};
    unsigned char bits[kRsBlockBytes * 8]{};
    for (int n = 0; n < kRsBlockBytes * 8; ++n)
    {
        bits[n] =
            n < kScramblerStages
                ? 1
                : static_cast<unsigned char>(bits[n - 8] ^ bits[n - 5] ^ bits[n - 3] ^ bits[n - 1]);
        sequence[n / 8] = static_cast<unsigned char>(sequence[n / 8] | bits[n] << (7 - n % 8));
    }
    return sequence;
}

inline constexpr ScramblerSequence kScramblerSequence = MakeScramblerSequence();

// XORs the sequence onto the first nBytes (at most 320) bytes, from its start.
void Scramble(unsigned char* pBytes, int nBytes);
