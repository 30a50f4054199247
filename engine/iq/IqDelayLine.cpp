/*
 * Delays a stream by a fixed number of samples, kept in single precision: Process gives nothing
 * until the ring is full, and Drain empties it at the end.
 */
#include "IqDelayLine.h"

CIqDelayLine::CIqDelayLine(int nDelay)
    : m_nDelay(nDelay < 1 ? 1 : nDelay),
      m_pRing(std::make_unique<std::complex<float>[]>(static_cast<size_t>(m_nDelay)))
{
}

int CIqDelayLine::Process(const std::complex<double>* pIn, int nIn, std::complex<double>* pOut)
{
    int nOut = 0;
    for (int n = 0; n < nIn; ++n)
    {
        const std::complex<float> value(static_cast<float>(pIn[n].real()),
                                        static_cast<float>(pIn[n].imag()));
        if (m_nHeld < m_nDelay)
        {
            // The free place is m_nHeld past the oldest sample, which need not be at 0 after a
            // drain.
            m_pRing[(m_nAt + m_nHeld++) % m_nDelay] = value;
            continue;
        }
        // The oldest sample must be read before the new one takes its place.
        pOut[nOut++] = m_pRing[m_nAt];
        m_pRing[m_nAt] = value;
        if (++m_nAt == m_nDelay)
            m_nAt = 0;
    }
    return nOut;
}

// Returns 0 once nothing is held, so it can be called repeatedly with a small nMax.
int CIqDelayLine::Drain(std::complex<double>* pOut, int nMax)
{
    int nOut = 0;
    for (; nOut < nMax && m_nHeld > 0; ++nOut, --m_nHeld)
    {
        pOut[nOut] = m_pRing[m_nAt];
        if (++m_nAt == m_nDelay)
            m_nAt = 0;
    }
    return nOut;
}
