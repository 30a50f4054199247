// Systematic encoder of the Reed-Solomon code with 32 parity bytes whose generator has
// the roots alpha^(11 (112 + i)), i = 0 .. 31.
#pragma once

#include "CodedFrameFormat.h"
#include "GaloisField.h"

#include <array>

// The root of index i (0 .. 31) of the generator polynomial.
constexpr unsigned char RsRoot(int i)
{
    return GfPower(kRsRootStep * (kRsFirstRoot + i));
}

// Coefficients of g(x), that of x^32 first.
using RsGenerator = std::array<unsigned char, kRsParityBytes + 1>;

constexpr RsGenerator MakeRsGenerator()
{
    RsGenerator g{};
    g[0] = 1;
    // Multiply by (x + root) one root at a time; g holds degree i, highest power first.
    for (int i = 0; i < kRsParityBytes; ++i)
    {
        const unsigned char nRoot = RsRoot(i);
        for (int k = i + 1; k > 0; --k)
            g[k] = static_cast<unsigned char>(g[k] ^ GfMul(g[k - 1], nRoot));
    }
    return g;
}

inline constexpr RsGenerator kRsGenerator = MakeRsGenerator();

// The 32 parity bytes of a message of nLength bytes (1 .. 223), the first byte the
// coefficient of the highest power; pParity[0] is the coefficient of x^31. A shortened
// code simply leaves its leading zeros out of the message.
void RsParity(const unsigned char* pMessage, int nLength, unsigned char* pParity);
