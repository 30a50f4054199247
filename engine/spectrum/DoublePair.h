// Two doubles that one vector instruction handles together: the real and imaginary parts
// (or I and Q) of a filter's sum take the same coefficient, so a pair halves the work,
// and each lane rounds exactly as the same sum written for one part alone would.
#pragma once

#include <cstring>

using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

// Reads two consecutive doubles, whatever their alignment.
inline DoublePair LoadPair(const double* p)
{
    DoublePair pair;
    std::memcpy(&pair, p, sizeof(pair));
    return pair;
}

// Both values' magnitudes: their sign bits cleared, as std::fabs does.
inline DoublePair AbsolutePair(DoublePair pair)
{
    using BitsPair = long long __attribute__((vector_size(2 * sizeof(long long))));
    constexpr long long kAllButSign = 0x7fffffffffffffffLL;
    return reinterpret_cast<DoublePair>(reinterpret_cast<BitsPair>(pair) & kAllButSign);
}
