#include "BitAlignment.h"

#include <cmath>

void CBitAlignment::Reset()
{
    m_dAverage[0] = m_dAverage[1] = 0.0;
    m_nCount[0] = m_nCount[1] = 0;
    m_nParity = 0;
    m_nChosen = 0;
}

bool CBitAlignment::Take(double dPower)
{
    const int nParity = m_nParity;
    m_nParity ^= 1;
    if (m_nCount[nParity] < kSpan)
        ++m_nCount[nParity];
    m_dAverage[nParity] += (dPower - m_dAverage[nParity]) / m_nCount[nParity];

    const int nOther = m_nChosen ^ 1;
    // An exponential average over kSpan values is as steady as a mean of about 2 kSpan.
    const double dEffective = m_nCount[nOther] < kSpan ? m_nCount[nOther] : 2.0 * kSpan;
    // Each mean of powers of noise has a relative deviation of 1/sqrt(n); the ratio of two
    // such means sqrt(2/n).
    if (m_nCount[nOther] >= 64 &&
        m_dAverage[nOther] > m_dAverage[m_nChosen] * (1.0 + 4.0 * std::sqrt(2.0 / dEffective)))
        m_nChosen = nOther;
    return nParity == m_nChosen;
}
