/*
 * Stores samples in a ring and sums the window only when asked.
 */
#include "HalfBitIntegrator.h"

// The window spans ages 0 to kLength; at 16 the oldest would wrap onto the newest.
static_assert(CHalfBitIntegrator::kLength < 16);

void CHalfBitIntegrator::Reset()
{
    for (int n = 0; n < kHistory; ++n)
        m_dI[n] = m_dQ[n] = 0.0;
    m_nNewest = 0;
}

void CHalfBitIntegrator::Take(double dI, double dQ)
{
    m_nNewest = (m_nNewest + 1) & (kHistory - 1);
    m_dI[m_nNewest] = dI;
    m_dQ[m_nNewest] = dQ;
}

std::pair<double, double> CHalfBitIntegrator::HalfBit() const
{
    // Unsigned wrap-around plus the mask: newest 3, age 10 gives slot 9.
    auto slot = [this](int nAge)
    { return (m_nNewest - static_cast<unsigned>(nAge)) & (kHistory - 1); };
    double dI = 0.5 * (m_dI[slot(0)] + m_dI[slot(kLength)]);
    double dQ = 0.5 * (m_dQ[slot(0)] + m_dQ[slot(kLength)]);
    for (int nAge = 1; nAge < kLength; ++nAge)
    {
        dI += m_dI[slot(nAge)];
        dQ += m_dQ[slot(nAge)];
    }
    return {dI, dQ};
}
