#include "IqResampler.h"

#include "KaiserLowpass.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr double kAttenuationDb = 80.0;

} // namespace

CIqResampler::CIqResampler(int64_t nInRate, int64_t nInDivisor, int64_t nOutRate, double dPassHz,
                           double dStopHz)
    : m_nStep(nInRate), m_nDenominator(nOutRate * nInDivisor)
{
    const double dInRate = static_cast<double>(nInRate) / static_cast<double>(nInDivisor);
    const int nLength = KaiserLength((dStopHz - dPassHz) / dInRate, kAttenuationDb);
    m_nHalf = (nLength + 1) / 2;
    m_nTaps = 2 * m_nHalf;
    m_pTable = std::make_unique<double[]>(static_cast<size_t>((kPhases + 1) * m_nTaps));
    m_pHistory = std::make_unique<DoublePair[]>(static_cast<size_t>(2 * m_nTaps));
    for (int n = 0; n < 2 * m_nTaps; ++n)
        m_pHistory[n] = DoublePair{0.0, 0.0};

    // h(tau) at tau = (m_nHalf - 1 - j) + p / kPhases: tap j of the run of inputs that
    // ends at the newest, for an output a fraction p / kPhases past input m_nHalf - 1.
    const double dCutoff = (dPassHz + dStopHz) / 2.0 / dInRate;
    const double dBeta = KaiserBeta(kAttenuationDb);
    for (int p = 0; p <= kPhases; ++p)
    {
        double dSum = 0.0;
        double* pRow = &m_pTable[static_cast<size_t>(p * m_nTaps)];
        for (int j = 0; j < m_nTaps; ++j)
        {
            const double tau = (m_nHalf - 1 - j) + static_cast<double>(p) / kPhases;
            const double dSinc =
                std::fabs(tau) < 1e-12
                    ? 2.0 * dCutoff
                    : std::sin(2.0 * std::numbers::pi * dCutoff * tau) / (std::numbers::pi * tau);
            pRow[j] = dSinc * KaiserWindow(tau, m_nHalf, dBeta);
            dSum += pRow[j];
        }
        for (int j = 0; j < m_nTaps; ++j)
            pRow[j] /= dSum;
    }
}

CIqResampler::~CIqResampler() = default;

int CIqResampler::Process(const std::complex<double>* pIn, int nIn, std::complex<double>* pOut)
{
    int nOut = 0;
    for (int n = 0; n < nIn; ++n)
    {
        const DoublePair x = {pIn[n].real(), pIn[n].imag()};
        m_pHistory[m_nAt] = x;
        m_pHistory[m_nAt + m_nTaps] = x;
        if (++m_nAt == m_nTaps)
            m_nAt = 0;
        ++m_nInputs;
        // The newest input is m_nInputs - 1; an output at time t (floor k, fraction f)
        // needs inputs k - m_nHalf + 1 .. k + m_nHalf.
        for (;;)
        {
            const int64_t k = m_nNumerator / m_nDenominator;
            if (k + m_nHalf > m_nInputs - 1)
                break;
            // Outputs keep up with the inputs, so the run ends at the newest input or
            // just before it.
            const int nBack = static_cast<int>(m_nInputs - 1 - (k + m_nHalf));
            if (nBack >= m_nTaps)
            {
                m_nNumerator += m_nStep;
                continue;
            }
            const double dFraction =
                static_cast<double>(m_nNumerator % m_nDenominator) / m_nDenominator;
            const double dRow = dFraction * kPhases;
            const int p = static_cast<int>(dRow);
            const double w = dRow - p;
            const double* pA = &m_pTable[static_cast<size_t>(p * m_nTaps)];
            const double* pB = pA + m_nTaps;
            int nStart = m_nAt - nBack; // the run's first sample, m_nTaps before its end
            if (nStart < 0)
                nStart += m_nTaps;
            const DoublePair* pHistory = &m_pHistory[nStart];
            DoublePair sumA = {0.0, 0.0}, sumB = {0.0, 0.0};
            for (int j = 0; j < m_nTaps; ++j)
            {
                sumA += pA[j] * pHistory[j];
                sumB += pB[j] * pHistory[j];
            }
            const DoublePair sum = sumA + w * (sumB - sumA);
            pOut[nOut++] = {sum[0], sum[1]};
            m_nNumerator += m_nStep;
        }
    }
    return nOut;
}
