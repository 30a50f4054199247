/*
 * Runs a forward and a backward sweep over the terminated trellis. The forward sweep stores the
 * state metrics before each input bit; the backward sweep keeps only the current step's metrics
 * and joins them with the stored ones into extrinsic LLRs and bit decisions. Each call overwrites
 * the stored metrics, so one object cannot serve two calls at once.
 */
#include "ConvolutionalSiso.h"

#include "ConvolutionalCode.h"
#include "MaxStar.h"

namespace
{

constexpr int kDataBits = kRsBlockBytes * 8; // the tail's inputs after them are zeros

// Branch symbols (first in bit 1, second in bit 0) for every state and input.
constexpr std::array<std::array<int, 2>, kConvStates> MakeBranchSymbols()
{
    std::array<std::array<int, 2>, kConvStates> symbols{};
    for (int s = 0; s < kConvStates; ++s)
        for (int u = 0; u < 2; ++u)
            symbols[s][u] = ConvBranchSymbols(s, u);
    return symbols;
}

constexpr auto kBranchSymbols = MakeBranchSymbols();

// The metric of each symbol pair (index first * 2 + second) for the pair of LLRs.
std::array<double, 4> PairMetrics(double dFirst, double dSecond)
{
    // A symbol adds +L/2 when it is 1 and -L/2 when it is 0: LLRs 2 and -4 give index 2 (symbols
    // 1, 0) the metric 1 + 2 = 3.
    return {-0.5 * dFirst - 0.5 * dSecond, -0.5 * dFirst + 0.5 * dSecond,
            0.5 * dFirst - 0.5 * dSecond, 0.5 * dFirst + 0.5 * dSecond};
}

} // namespace

CConvolutionalSiso::CConvolutionalSiso() : m_pForward(new SMetrics[kConvInputBits + 1]) {}

void CConvolutionalSiso::Decode(const double* pApriori, double* pExtrinsic, unsigned char* pDecided)
{
    // The encoder starts in state 0, so paths from the other states are ruled out.
    m_pForward[0].fill(kLogImpossible);
    m_pForward[0][0] = 0.0;
    for (int n = 0; n < kConvInputBits; ++n)
    {
        const std::array<double, 4> pair = PairMetrics(pApriori[2 * n], pApriori[2 * n + 1]);
        const SMetrics& from = m_pForward[n];
        SMetrics& to = m_pForward[n + 1];
        const int nInputs = n < kDataBits ? 2 : 1;
        to.fill(kLogImpossible);
        double dBest = kLogImpossible;
        for (int q = 0; q < kConvStates; ++q)
        {
            const int u = q & 1;
            if (u >= nInputs)
                continue;
            // The two predecessors differ only in the oldest bit, which the shift drops: q = 5 is
            // reached from 2 and from 34, both with input 1.
            const int p0 = q >> 1, p1 = p0 | kConvStates / 2;
            to[q] = MaxStar(from[p0] + pair[kBranchSymbols[p0][u]],
                            from[p1] + pair[kBranchSymbols[p1][u]]);
            dBest = std::max(dBest, to[q]);
        }
        // Keeps the metrics from growing along the trellis; an offset common to all states cancels
        // in the differences taken later.
        for (double& dMetric : to)
            dMetric -= dBest;
    }

    for (int i = 0; i < kRsBlockBytes; ++i)
        pDecided[i] = 0;
    SMetrics backward;
    backward.fill(kLogImpossible);
    backward[0] = 0.0; // the tail ends in state 0
    SMetrics previous;
    for (int n = kConvInputBits - 1; n >= 0; --n)
    {
        const double dFirst = pApriori[2 * n], dSecond = pApriori[2 * n + 1];
        const std::array<double, 4> pair = PairMetrics(dFirst, dSecond);
        const SMetrics& from = m_pForward[n];
        // Per symbol pair, and per input bit, the paths through the branches that send it.
        std::array<double, 4> bySymbols = {kLogImpossible, kLogImpossible, kLogImpossible,
                                           kLogImpossible};
        std::array<double, 2> byInput = {kLogImpossible, kLogImpossible};
        double dBest = kLogImpossible;
        for (int p = 0; p < kConvStates; ++p)
        {
            double dState = kLogImpossible;
            // Input 1 needs no exclusion in the tail: a state whose newest bit is 1 cannot get
            // back to state 0 in the five or fewer steps left, so its backward metric already
            // rules it out.
            for (int u = 0; u < 2; ++u)
            {
                const int q = ConvNextState(p, u);
                const int nSymbols = kBranchSymbols[p][u];
                // The branch metric is left out here so that the extrinsic output can add back
                // just the other symbol's half.
                const double dPath = from[p] + backward[q];
                bySymbols[nSymbols] = MaxStar(bySymbols[nSymbols], dPath);
                byInput[u] = MaxStar(byInput[u], dPath + pair[nSymbols]);
                dState = MaxStar(dState, backward[q] + pair[nSymbols]);
            }
            previous[p] = dState;
            dBest = std::max(dBest, dState);
        }
        for (int p = 0; p < kConvStates; ++p)
            backward[p] = previous[p] - dBest;
        // Each symbol's own a priori term left out: the other symbol of the pair stays in.
        pExtrinsic[2 * n] = MaxStar(bySymbols[2] - 0.5 * dSecond, bySymbols[3] + 0.5 * dSecond) -
                            MaxStar(bySymbols[0] - 0.5 * dSecond, bySymbols[1] + 0.5 * dSecond);
        pExtrinsic[2 * n + 1] = MaxStar(bySymbols[1] - 0.5 * dFirst, bySymbols[3] + 0.5 * dFirst) -
                                MaxStar(bySymbols[0] - 0.5 * dFirst, bySymbols[2] + 0.5 * dFirst);
        // A tie decides 0, and tail bits are skipped because pDecided has no room for them.
        if (n < kDataBits && byInput[1] > byInput[0])
            pDecided[n / 8] = static_cast<unsigned char>(pDecided[n / 8] | 1 << (7 - n % 8));
    }
}
