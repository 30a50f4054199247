#include "IqFollower.h"

#include <algorithm>

namespace
{

constexpr double kDriftWeight = 0.4; // of each new pair of seconds in the smoothed drift

} // namespace

void CIqFollower::Add(double dStart, double dHz, double dSlope)
{
    m_Ramps[m_nRamps % kHistory] = SRamp{dStart, dHz, dSlope};
    ++m_nRamps;
}

double CIqFollower::FrequencyAt(double dSeconds) const
{
    if (m_nRamps == 0)
        return 0.0;
    // The newest ramp that had started by then; before the oldest kept, the oldest.
    const int nOldest = std::max(0, m_nRamps - kHistory);
    int n = m_nRamps - 1;
    while (n > nOldest && m_Ramps[n % kHistory].dStart > dSeconds)
        --n;
    const SRamp& ramp = m_Ramps[n % kHistory];
    return ramp.dHz + ramp.dSlope * (dSeconds - ramp.dStart);
}

void CIqFollower::Retune(double dNow, double dHz)
{
    Add(dNow, dHz, 0.0);
    m_bHavePrevious = false;
    m_bHaveDrift = false;
    m_dDrift = 0.0;
}

void CIqFollower::OnSecond(double dSeconds, double dNow, bool bLocked, double dAudioHz)
{
    if (!bLocked)
    {
        // Carry on at the drift alone, without pulling towards a measure that is gone.
        if (m_nRamps > 0)
            Add(dNow, FrequencyAt(dNow), DriftHzPerS());
        m_bHavePrevious = false;
        return;
    }
    const double dOffset = OffsetHz(dSeconds, dAudioHz);
    // The first lock takes on the course the search steered: the beacon's drift as far
    // as it is known yet.
    if (!m_bHaveDrift && m_nRamps > 0)
    {
        m_dDrift = m_Ramps[(m_nRamps - 1) % kHistory].dSlope;
        m_bHaveDrift = true;
    }
    if (m_bHavePrevious && dSeconds - m_dPreviousSeconds <= kDriftMemorySeconds &&
        dSeconds > m_dPreviousSeconds)
    {
        const double dRaw = (dOffset - m_dPreviousOffset) / (dSeconds - m_dPreviousSeconds);
        m_dDrift = m_bHaveDrift ? m_dDrift + kDriftWeight * (dRaw - m_dDrift) : dRaw;
        m_bHaveDrift = true;
    }
    m_bHavePrevious = true;
    m_dPreviousSeconds = dSeconds;
    m_dPreviousOffset = dOffset;
    const double dAway = dAudioHz - kRestingHz;
    const double dPull = dAway > kDeadbandHz    ? dAway - kDeadbandHz
                         : dAway < -kDeadbandHz ? dAway + kDeadbandHz
                                                : 0.0;
    const double dSlope =
        std::clamp(DriftHzPerS() + dPull / kPullSeconds, -kMaxSlopeHzPerS, kMaxSlopeHzPerS);
    Add(dNow, FrequencyAt(dNow), dSlope);
}
