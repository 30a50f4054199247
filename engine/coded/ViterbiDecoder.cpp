#include "ViterbiDecoder.h"

#include "ConvolutionalCode.h"

#include <limits>

namespace
{

// The trellis falls into butterflies: states p and p + 32 (the oldest bit 0 and 1) both
// lead to states 2p and 2p + 1. Both generators tap the input and the oldest bit, so
// of the four branches two send the symbols of (p, input 0) and two their complements.
constexpr std::array<int, kConvStates / 2> MakeButterflySymbols()
{
    std::array<int, kConvStates / 2> symbols{};
    for (int p = 0; p < kConvStates / 2; ++p)
        symbols[p] = ConvBranchSymbols(p, 0);
    return symbols;
}

constexpr std::array<int, kConvStates / 2> kButterflySymbols = MakeButterflySymbols();

constexpr bool ButterfliesAreSymmetric()
{
    for (int p = 0; p < kConvStates / 2; ++p)
        if (ConvBranchSymbols(p, 1) != (3 ^ kButterflySymbols[p]) ||
            ConvBranchSymbols(p + kConvStates / 2, 0) != (3 ^ kButterflySymbols[p]) ||
            ConvBranchSymbols(p + kConvStates / 2, 1) != kButterflySymbols[p])
            return false;
    return true;
}
static_assert(ButterfliesAreSymmetric());

} // namespace

void CViterbiDecoder::Decode(const double* pSoft, unsigned char* pBytes)
{
    constexpr double kUnreachable = -std::numeric_limits<double>::infinity();
    constexpr int kHalf = kConvStates / 2;
    std::array<double, kConvStates> metrics;
    std::array<double, kConvStates> next;
    metrics.fill(kUnreachable);
    metrics[0] = 0.0;

    for (int n = 0; n < kConvInputBits; ++n)
    {
        // Correlation of the received pair with each symbol pair, index first symbol * 2 +
        // second, a 1 counting +1 and a 0 counting -1.
        const double dFirst = pSoft[2 * n];
        const double dSecond = pSoft[2 * n + 1];
        const double branch[4] = {-dFirst - dSecond, -dFirst + dSecond, dFirst - dSecond,
                                  dFirst + dSecond};
        uint64_t nChoices = 0;
        for (int p = 0; p < kHalf; ++p)
        {
            const double dBranch = branch[kButterflySymbols[p]];
            const double dZeroToEven = metrics[p] + dBranch;
            const double dOneToEven = metrics[p + kHalf] - dBranch;
            const double dZeroToOdd = metrics[p] - dBranch;
            const double dOneToOdd = metrics[p + kHalf] + dBranch;
            const bool bEven = dOneToEven > dZeroToEven;
            const bool bOdd = dOneToOdd > dZeroToOdd;
            next[2 * p] = bEven ? dOneToEven : dZeroToEven;
            next[2 * p + 1] = bOdd ? dOneToOdd : dZeroToOdd;
            nChoices |= (uint64_t{bEven} | uint64_t{bOdd} << 1) << (2 * p);
        }
        m_Survivors[n] = nChoices;
        metrics = next;
    }

    // The tail brings the encoder back to state 0: trace back from there.
    for (int i = 0; i < kRsBlockBytes; ++i)
        pBytes[i] = 0;
    int nState = 0;
    for (int n = kConvInputBits - 1; n >= 0; --n)
    {
        if (n < kRsBlockBytes * 8)
            pBytes[n / 8] = static_cast<unsigned char>(pBytes[n / 8] | (nState & 1) << (7 - n % 8));
        const int nOldest = static_cast<int>((m_Survivors[n] >> nState) & 1);
        nState = (nState >> 1) | (nOldest << (kConvMemory - 1));
    }
}
