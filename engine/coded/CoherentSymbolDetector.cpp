/*
 * Turns a buffer of matched outputs into LLRs: level and carrier are estimated first, then two
 * tracking passes fill one phase array each, and the combined phase derotates each symbol.
 */
#include "CoherentSymbolDetector.h"

#include "spectrum/ComplexProduct.h"

#include <algorithm>

CCoherentSymbolDetector::CCoherentSymbolDetector()
    : m_Tracker(4096), m_pForward(new double[kMaxSymbols]), m_pBackward(new double[kMaxSymbols])
{
    m_Tracker.SetBandwidth(kLoopHz, kSymbolRate);
}

bool CCoherentSymbolDetector::Detect(const std::complex<double>* pZ, int nCount, double* pLlr)
{
    // Symbols beyond kMaxSymbols are ignored, as the phase arrays hold no more; their pLlr entries
    // stay unwritten.
    nCount = std::min(nCount, kMaxSymbols);
    if (nCount <= 0 || !m_Tracker.EstimateLevel(pZ, nCount) ||
        !m_Tracker.Acquire(pZ, std::min(nCount, kAcquisitionSymbols)))
        return false;
    m_Tracker.TrackForward(pZ, nCount, m_pForward.get());
    m_Tracker.TrackBackward(pZ, nCount, m_pBackward.get());
    // The LLR of a BPSK symbol y = +-A + n, n complex of power N: 4 A Re(y) / N.
    const double dScale = 4.0 * m_Tracker.Amplitude() / m_Tracker.NoiseVariance();
    for (int k = 0; k < nCount; ++k)
    {
        const double dPhase = CombineCarrierPhases(m_pForward[k], m_pBackward[k]);
        pLlr[k] = dScale * (pZ[k] * UnitPhasor(-dPhase)).real();
    }
    return true;
}
