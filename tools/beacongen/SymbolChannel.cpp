/*
 * Simulates differential signalling at one sample per bit. The constructor fixes the carrier and
 * receives a reference sample; each sent bit then keeps or turns the phase and is judged against
 * the sample before it.
 */
#include "SymbolChannel.h"

#include <cmath>

CSymbolChannel::CSymbolChannel(double dEsN0Db, uint32_t nSeed, bool bSignal)
    : m_Noise(nSeed),
      // Es = 1 and N0 = 2 sigma^2 per complex sample.
      m_dSigma(std::sqrt(0.5 / std::pow(10.0, dEsN0Db / 10.0)))
{
    // A uniformly distributed phase: the angle of a circular Gaussian pair.
    const double dX = m_Noise.Next();
    const double dY = m_Noise.Next();
    m_Carrier = bSignal ? std::polar(1.0, std::atan2(dY, dX)) : 0.0;
    m_Previous = Received();
}

std::complex<double> CSymbolChannel::Received()
{
    const double dI = m_dSigma * m_Noise.Next();
    const double dQ = m_dSigma * m_Noise.Next();
    return m_Carrier * static_cast<double>(m_nPhase) + std::complex<double>(dI, dQ);
}

double CSymbolChannel::Send(int nBit)
{
    if (nBit)
        m_nPhase = -m_nPhase;
    const std::complex<double> z = Received();
    // Without noise a kept phase gives -1 and a reversal +1; the carrier's own phase cancels in
    // the product.
    const double dSoft = -std::real(z * std::conj(m_Previous));
    m_Previous = z;
    return dSoft;
}

void CSymbolChannel::Send(const unsigned char* pBits, size_t nCount, double* pSoft)
{
    for (size_t i = 0; i < nCount; ++i)
        pSoft[i] = Send(pBits[i]);
}
