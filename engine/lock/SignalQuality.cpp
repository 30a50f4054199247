/*
 * Builds signal figures from a ring of per-second pair sums. Feed adds to the second under way,
 * EndSecond moves it into the ring, and Cn0DbHz totals the newest slots before estimating once.
 * Audio fed since the last EndSecond is in no figure yet.
 */
#include "SignalQuality.h"

#include <algorithm>
#include <cmath>

void CSignalQuality::Start()
{
    m_Spectrum.Start();
    m_Current.Clear();
    for (SPairSums& second : m_Seconds)
        second.Clear();
    m_nHistory = m_nNext = 0;
    m_bMixing = false;
}

void CSignalQuality::Feed(const double* pSamples, int nSamples, double dCarrierHz)
{
    if (dCarrierHz <= 0.0)
    {
        m_bMixing = false;
        return;
    }
    if (!m_bMixing)
    {
        // Segments held from before the gap would otherwise share phase sums with those after it.
        m_Spectrum.Start();
        m_bMixing = true;
    }
    m_Spectrum.Feed(pSamples, nSamples, dCarrierHz, &m_Current);
}

void CSignalQuality::EndSecond()
{
    m_Seconds[m_nNext] = m_Current;
    m_nNext = (m_nNext + 1) % kSeconds;
    m_nHistory = std::min(m_nHistory + 1, kSeconds);
    m_Current.Clear();
}

double CSignalQuality::Cn0DbHz(int nSeconds)
{
    nSeconds = std::clamp(nSeconds, 0, m_nHistory);
    m_Combined.Clear();
    // Adding kSeconds keeps the index from going negative: with m_nNext at 2, n = 3 gives (2 - 3 +
    // 16) % 16 = 15.
    for (int n = nSeconds; n >= 1; --n)
        m_Combined.Add(m_Seconds[(m_nNext - n + kSeconds) % kSeconds]);
    bool bEdge = false;
    const double dRatio = m_Estimator.RatioHz(m_Combined, &bEdge);
    // Written as a negation so that a NaN ratio is turned down too.
    if (!(dRatio > 0.0))
        return kNotMeasured;
    // Where a passband edge runs through the beacon the figure is no number to give; one
    // far beyond the ceiling still says the beacon is at least that strong.
    const double dCn0 = 10.0 * std::log10(dRatio);
    if (dCn0 >= kHighestCn0DbHz + (bEdge ? kEdgeMarginDb : 0.0))
        return kHighestCn0DbHz;
    return bEdge ? kNotMeasured : dCn0;
}

double CSignalQuality::EbN0Db(int nSeconds)
{
    const double dCn0 = Cn0DbHz(nSeconds);
    return dCn0 > kNotMeasured ? dCn0 - kBitsPerSecondDb : kNotMeasured;
}
