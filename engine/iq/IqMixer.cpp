#include "IqMixer.h"

#include <cmath>
#include <numbers>

void CIqMixer::Mix(const std::complex<double>* pIn, int nIn, double dHz, std::complex<double>* pOut)
{
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * dHz / m_dRate);
    std::complex<double> phasor = m_Phasor;
    for (int n = 0; n < nIn; ++n)
    {
        pOut[n] = pIn[n] * phasor;
        phasor *= step;
    }
    m_Phasor = phasor / std::abs(phasor);
}
