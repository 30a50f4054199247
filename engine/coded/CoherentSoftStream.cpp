#include "CoherentSoftStream.h"

#include "CoherentSymbolDetector.h"
#include "DifferentialSiso.h"
#include "spectrum/ComplexProduct.h"

#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;
// The loop is taken to have wandered off when a fresh acquisition disagrees by more.
constexpr double kWanderHz = 1.0;
// A check every ten seconds.
constexpr int kCheckSymbols = 4000;
// A line that stands out less is noise: a reception that begins with seconds of noise
// would otherwise acquire it, and hold it until the next check, ten seconds on.
constexpr double kLeastProminence = 25.0;

} // namespace

CCoherentSoftStream::CCoherentSoftStream() : m_Tracker(4096), m_Check(4096)
{
    m_Tracker.SetBandwidth(CCoherentSymbolDetector::kLoopHz, CCoherentSymbolDetector::kSymbolRate);
}

void CCoherentSoftStream::Reset()
{
    m_nSeen = 0;
    m_bAcquired = false;
    m_dPreviousLlr = 0.0;
}

double CCoherentSoftStream::Push(std::complex<double> z)
{
    m_History[m_nSeen % kHistory] = z;
    ++m_nSeen;
    if (!m_bAcquired)
    {
        // Tried every second, so that silence costs little.
        if (m_nSeen >= kHistory && m_nSeen % (kHistory / 2) == 0)
            Reacquire();
        return 0.0;
    }
    if (m_nSeen % (kHistory / 2) == 0 && m_Tracker.EstimateLevel(m_History.data(), kHistory))
        m_dLlrScale = 4.0 * m_Tracker.Amplitude() / m_Tracker.NoiseVariance();
    if (m_nSeen % kCheckSymbols == 0)
    {
        for (int k = 0; k < kHistory; ++k)
            m_Ordered[k] = m_History[(m_nSeen + k) % kHistory];
        if (m_Check.Acquire(m_Ordered.data(), kHistory) &&
            std::fabs(m_Check.Frequency() - m_Tracker.Frequency()) >
                2.0 * kPi * kWanderHz / CCoherentSymbolDetector::kSymbolRate)
            Reacquire();
    }
    const double dPhase = m_Tracker.Step(z);
    const double dLlr = m_dLlrScale * (z * UnitPhasor(-dPhase)).real();
    const double channel[2] = {m_dPreviousLlr, dLlr};
    m_dPreviousLlr = dLlr;
    double dSoft = 0.0;
    SoftDifferentialDecode(channel, 1, &dSoft);
    return dSoft;
}

void CCoherentSoftStream::Reacquire()
{
    // The last kHistory symbols in order, the newest last; the loop is then run over them
    // so that it stands at the next symbol.
    for (int k = 0; k < kHistory; ++k)
        m_Ordered[k] = m_History[(m_nSeen + k) % kHistory];
    if (!m_Tracker.EstimateLevel(m_Ordered.data(), kHistory) ||
        !m_Tracker.Acquire(m_Ordered.data(), kHistory) || m_Tracker.Prominence() < kLeastProminence)
        return;
    m_dLlrScale = 4.0 * m_Tracker.Amplitude() / m_Tracker.NoiseVariance();
    for (int k = 0; k < kHistory; ++k)
        m_Tracker.Step(m_Ordered[k]);
    m_bAcquired = true;
    m_dPreviousLlr = 0.0;
}
