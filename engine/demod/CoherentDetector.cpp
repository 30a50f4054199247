#include "CoherentDetector.h"

#include "spectrum/ComplexProduct.h"

#include <algorithm>
#include <cmath>

CCoherentDetector::CCoherentDetector() : m_Tracker(1024)
{
    m_Tracker.SetBandwidth(kLoopHz, kSymbolRate);
}

void CCoherentDetector::Reset()
{
    m_nRecent = 0;
    m_nNext = 0;
    m_bTracking = false;
    m_dPrevious = 0.0;
}

double CCoherentDetector::Decide(std::complex<double> z)
{
    const double dY = std::real(z * UnitPhasor(-m_Tracker.Step(z)));
    const double dMagnitude = std::min(std::fabs(dY), std::fabs(m_dPrevious));
    // Opposite signs: the phase reversed, a 1.
    const double dSoft = (dY < 0.0) != (m_dPrevious < 0.0) ? dMagnitude : -dMagnitude;
    m_dPrevious = dY;
    return dSoft;
}

double CCoherentDetector::Take(double dI, double dQ)
{
    const std::complex<double> z(dI, dQ);
    m_Recent[m_nNext] = z;
    m_nNext = (m_nNext + 1) % kLeadIn;
    m_nRecent = std::min(m_nRecent + 1, kLeadIn);

    if (m_bTracking)
    {
        // The level drifts with fading and the radio's gain: refreshed once a lead-in.
        if (m_nNext == 0)
            m_Tracker.EstimateLevel(m_Recent, kLeadIn);
        return Decide(z);
    }
    if (m_nRecent < kLeadIn)
        return 0.0;

    // The lead-in filled from the start of m_Recent (m_nNext is back at 0): acquire on it
    // and run the loop through it to the present.
    m_Tracker.EstimateLevel(m_Recent, kLeadIn);
    if (!m_Tracker.Acquire(m_Recent, kLeadIn))
    {
        Reset();
        return 0.0;
    }
    // The last output of the lead-in is this bit's.
    double dSoft = 0.0;
    for (int k = 0; k < kLeadIn; ++k)
        dSoft = Decide(m_Recent[k]);
    m_bTracking = true;
    return dSoft;
}
