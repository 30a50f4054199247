#include "IterativeFrameDecoder.h"

#include "CodedFrameDecoder.h"
#include "Interleaver.h"

namespace
{

// The a priori LLR of a known channel bit: certain, yet far from overflowing a metric.
constexpr double kKnown = 60.0;

} // namespace

bool CIterativeFrameDecoder::Decode(const double* pChannel, SCodedFrame* pFrame, int nIterations,
                                    int* pnIterations)
{
    // Sync bits are known, the fill symbols are zeros; the code symbols start unknown.
    m_InnerApriori.fill(-kKnown);
    for (int j = 0; j < kSyncLength; ++j)
        m_InnerApriori[SyncSymbolPosition(j)] = kSyncVector[j] ? kKnown : -kKnown;
    for (int q = 0; q < kConvSymbols; ++q)
        m_InnerApriori[CodeSymbolPosition(q)] = 0.0;

    pFrame->bOk = false;
    int nRun = 0;
    while (nRun < nIterations && !pFrame->bOk)
    {
        ++nRun;
        m_Inner.Decode(pChannel, m_InnerApriori.data(), m_InnerExtrinsic.data());
        Deinterleave(m_InnerExtrinsic.data(), m_OuterApriori.data());
        m_Outer.Decode(m_OuterApriori.data(), m_OuterExtrinsic.data(), m_Block.data());
        CCodedFrameDecoder::Correct(m_Block.data(), pFrame);
        for (int q = 0; q < kConvSymbols; ++q)
            m_InnerApriori[CodeSymbolPosition(q)] = m_OuterExtrinsic[q];
    }
    if (pnIterations)
        *pnIterations = nRun;
    return pFrame->bOk;
}
