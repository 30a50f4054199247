/*
 * Simulates a differentially encoded carrier one matched output at a time: each Send flips or
 * keeps the symbol, adds noise at the current phase, then advances that phase for the next symbol.
 */
#include "CarrierSymbolChannel.h"

#include <numbers>

CCarrierSymbolChannel::CCarrierSymbolChannel(const SCarrierSymbolOptions& options)
    : m_Options(options), m_Noise(options.nSeed), m_Walk(options.nSeed ^ 0x5bd1e995u),
      m_Bits(options.nSeed + 1), m_dSigma(std::sqrt(0.5 * std::pow(10.0, -options.dEsN0Db / 10.0)))
{
}

void CCarrierSymbolChannel::Send(int nBit)
{
    constexpr double kPi = std::numbers::pi;
    m_nSymbol ^= nBit & 1;
    const double dSeconds = static_cast<double>(m_Outputs.size()) / m_Options.dSymbolRate;
    const double dHz = m_Options.dOffsetHz + m_Options.dDriftHzPerSec * dSeconds;
    const double dNoiseI = m_dSigma * m_Noise.Next();
    const double dNoiseQ = m_dSigma * m_Noise.Next();
    m_Outputs.push_back(std::polar(m_nSymbol ? -1.0 : 1.0, m_dPhase) +
                        std::complex<double>(dNoiseI, dNoiseQ));
    // An offset of 2.5 Hz at 400 symbols a second turns the phase by 2.25 degrees per symbol.
    m_dPhase += 2.0 * kPi * dHz / m_Options.dSymbolRate +
                m_Options.dPhaseNoiseDeg * kPi / 180.0 * m_Walk.Next();
}

void CCarrierSymbolChannel::SendRandom(int nCount)
{
    for (int i = 0; i < nCount; ++i)
        Send(static_cast<int>(m_Bits() & 1));
}

void CCarrierSymbolChannel::Send(const unsigned char* pBits, size_t nCount)
{
    for (size_t i = 0; i < nCount; ++i)
        Send(pBits[i]);
}

std::vector<double> CCarrierSymbolChannel::DifferentialSoft() const
{
    std::vector<double> soft(m_Outputs.size(), 0.0);
    // Without noise, 1 followed by -1 gives +1, a reversal.
    for (size_t k = 1; k < m_Outputs.size(); ++k)
        soft[k] = -(m_Outputs[k] * std::conj(m_Outputs[k - 1])).real();
    return soft;
}
