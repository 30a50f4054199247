/*
 * Runs the filter as one dot product per kept output over a history stored twice, so the inner
 * loop never has to wrap. Position and phase carry over between calls, so a stream may be cut into
 * pieces of any size.
 */
#include "IqDecimator.h"

CIqDecimator::CIqDecimator(const std::vector<double>& taps, int nFactor)
    : m_nTaps(static_cast<int>(taps.size())), m_nFactor(nFactor < 1 ? 1 : nFactor),
      m_pTaps(std::make_unique<double[]>(taps.size())),
      m_pHistory(std::make_unique<DoublePair[]>(2 * taps.size()))
{
    // Reversed because the history is read from oldest to newest.
    for (int n = 0; n < m_nTaps; ++n)
        m_pTaps[n] = taps[static_cast<size_t>(m_nTaps - 1 - n)];
    for (int n = 0; n < 2 * m_nTaps; ++n)
        m_pHistory[n] = DoublePair{0.0, 0.0};
}

CIqDecimator::~CIqDecimator() = default;

int CIqDecimator::Process(const std::complex<double>* pIn, int nIn, std::complex<double>* pOut)
{
    int nOut = 0;
    for (int n = 0; n < nIn; ++n)
    {
        const DoublePair x = {pIn[n].real(), pIn[n].imag()};
        m_pHistory[m_nAt] = x;
        // With 5 taps and m_nAt at 3, the run 3 to 7 takes slots 3 and 4, then the copies of 0, 1
        // and 2.
        m_pHistory[m_nAt + m_nTaps] = x;
        if (++m_nAt == m_nTaps)
            m_nAt = 0;
        // With a factor of 4 the first output comes with the fourth input.
        if (++m_nPhase < m_nFactor)
            continue;
        m_nPhase = 0;
        // The oldest sample is at m_nAt, the newest just before it: one contiguous run.
        const DoublePair* pHistory = &m_pHistory[m_nAt];
        DoublePair sum = {0.0, 0.0};
        for (int k = 0; k < m_nTaps; ++k)
            sum += m_pTaps[k] * pHistory[k];
        pOut[nOut++] = {sum[0], sum[1]};
    }
    return nOut;
}
