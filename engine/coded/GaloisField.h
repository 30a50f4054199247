// Arithmetic in GF(2^8) with the field polynomial 0x187 and alpha = 0x02, in the
// conventional basis: a byte is the field element as it stands. Logarithm and
// exponential tables, built at compile time.
#pragma once

#include "CodedFrameFormat.h"

#include <array>

struct SGaloisTables
{
    // alpha^i for i = 0 .. 509, so that the sum of two logarithms needs no reduction.
    std::array<unsigned char, 2 * 255> exp{};
    // log[x] for x = 1 .. 255; log[0] is unused.
    std::array<int, 256> log{};
};

constexpr SGaloisTables MakeGaloisTables()
{
    SGaloisTables tables;
    unsigned nValue = 1;
    for (int i = 0; i < 255; ++i)
    {
        tables.exp[i] = static_cast<unsigned char>(nValue);
        tables.exp[i + 255] = static_cast<unsigned char>(nValue);
        tables.log[nValue] = i;
        nValue <<= 1;
        if (nValue & 0x100)
            nValue ^= kGfPolynomial;
    }
    return tables;
}

inline constexpr SGaloisTables kGalois = MakeGaloisTables();

// alpha^n for any n, negative too.
constexpr unsigned char GfPower(int n)
{
    n %= 255;
    return kGalois.exp[n < 0 ? n + 255 : n];
}

// The logarithm of a non-zero element, 0 .. 254.
constexpr int GfLog(unsigned char x)
{
    return kGalois.log[x];
}

constexpr unsigned char GfMul(unsigned char a, unsigned char b)
{
    return a == 0 || b == 0 ? 0 : kGalois.exp[kGalois.log[a] + kGalois.log[b]];
}

// a / b for non-zero b.
constexpr unsigned char GfDiv(unsigned char a, unsigned char b)
{
    return a == 0 ? 0 : kGalois.exp[kGalois.log[a] + 255 - kGalois.log[b]];
}
