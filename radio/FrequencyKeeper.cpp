/*
 * Counts confident seconds off target and turns a run of them into one limited step; the frame
 * hold only delays that step.
 */
#include "FrequencyKeeper.h"

#include <cmath>

double CFrequencyKeeper::OnSecond(double dSeconds, bool bLocked, double dHz, double dSigmaHz,
                                  bool bReadingBlock)
{
    const bool bFrameOnAir = m_nHoldSeconds > 0;
    if (bFrameOnAir)
        --m_nHoldSeconds;
    const double dOffset = dHz - m_Settings.dTargetHz;
    if (!bLocked || dSigmaHz > kMaxSigmaHz || std::fabs(dOffset) <= m_Settings.dDeadbandHz)
    {
        m_nBeyond = 0;
        return 0.0;
    }
    // The count is raised before the other tests, so it goes on through a block or hold and the
    // retune follows at once when they end.
    if (++m_nBeyond < kConfidentSeconds || bReadingBlock || bFrameOnAir ||
        dSeconds - m_dLastRetune < kMinIntervalS)
        return 0.0;
    m_nBeyond = 0;
    m_dLastRetune = dSeconds;
    return std::fmax(-m_Settings.dMaxStepHz, std::fmin(m_Settings.dMaxStepHz, dOffset));
}

void CFrequencyKeeper::OnBlockEnd()
{
    if (m_bFramesSent)
        m_nHoldSeconds = kFrameHoldSeconds;
}

void CFrequencyKeeper::OnCodedFrame()
{
    m_bFramesSent = true;
    m_nHoldSeconds = 0;
}
