/*
 * Keeps the last four half-bit samples and compares the newest bit with the one before.
 */
#include "DifferentialDetector.h"

// With the history zeroed, the three products stay 0 for the next two calls.
void CDifferentialDetector::Reset()
{
    for (int n = 0; n < 4; ++n)
        m_dI[n] = m_dQ[n] = 0.0;
}

SDifferentialProduct CDifferentialDetector::Detect(double dI, double dQ)
{
    // Shifts from the oldest end; the other order would overwrite samples still needed.
    for (int n = 3; n > 0; --n)
    {
        m_dI[n] = m_dI[n - 1];
        m_dQ[n] = m_dQ[n - 1];
    }
    m_dI[0] = dI;
    m_dQ[0] = dQ;

    // Summed over the bit's two half-bit instants.
    const double dDot =
        (m_dI[0] * m_dI[2] + m_dQ[0] * m_dQ[2]) + (m_dI[1] * m_dI[3] + m_dQ[1] * m_dQ[3]);
    const double dCross =
        (m_dQ[0] * m_dI[2] - m_dI[0] * m_dQ[2]) + (m_dQ[1] * m_dI[3] - m_dQ[3] * m_dI[1]);
    const double dWholeBitDot =
        (m_dI[0] - m_dI[1]) * (m_dI[2] - m_dI[3]) + (m_dQ[0] - m_dQ[1]) * (m_dQ[2] - m_dQ[3]);
    return {dDot, dCross, dWholeBitDot, m_dI[0] - m_dI[1], m_dQ[0] - m_dQ[1]};
}
