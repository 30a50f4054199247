#include "ViterbiDecoder.h"

#include "ConvolutionalCode.h"

#include <limits>

namespace
{

// For every state and each of its two predecessors (the oldest input bit 0 or 1), the
// code symbols of the branch between them.
struct SBranchTable
{
    std::array<std::array<int, 2>, kConvStates> symbols{};
};

constexpr SBranchTable MakeBranchTable()
{
    SBranchTable table;
    for (int nState = 0; nState < kConvStates; ++nState)
        for (int nOldest = 0; nOldest < 2; ++nOldest)
        {
            const int nPredecessor = (nState >> 1) | (nOldest << (kConvMemory - 1));
            table.symbols[nState][nOldest] = ConvBranchSymbols(nPredecessor, nState & 1);
        }
    return table;
}

constexpr SBranchTable kBranches = MakeBranchTable();

} // namespace

void CViterbiDecoder::Decode(const double* pSoft, unsigned char* pBytes)
{
    constexpr double kUnreachable = -std::numeric_limits<double>::infinity();
    std::array<double, kConvStates> metrics;
    std::array<double, kConvStates> next;
    metrics.fill(kUnreachable);
    metrics[0] = 0.0;

    for (int n = 0; n < kConvInputBits; ++n)
    {
        // Correlation of the received pair with each of the four symbol pairs, index
        // first symbol * 2 + second, a 1 counting +1 and a 0 counting -1.
        const double dFirst = pSoft[2 * n];
        const double dSecond = pSoft[2 * n + 1];
        const double branch[4] = {-dFirst - dSecond, -dFirst + dSecond, dFirst - dSecond,
                                  dFirst + dSecond};
        uint64_t nChoices = 0;
        for (int nState = 0; nState < kConvStates; ++nState)
        {
            const int nPredecessor = nState >> 1;
            const double dZero = metrics[nPredecessor] + branch[kBranches.symbols[nState][0]];
            const double dOne =
                metrics[nPredecessor | (kConvStates >> 1)] + branch[kBranches.symbols[nState][1]];
            if (dOne > dZero)
            {
                next[nState] = dOne;
                nChoices |= uint64_t{1} << nState;
            }
            else
                next[nState] = dZero;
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
