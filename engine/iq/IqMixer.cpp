#include "IqMixer.h"

#include <cmath>
#include <numbers>

void CIqMixer::Mix(const std::complex<double>* pIn, int nIn, double dHz, std::complex<double>* pOut)
{
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * dHz / m_dRate);
    // Products written out: std::complex's operator* guards against infinities and NaN
    // at a cost per sample that finite samples never need.
    double dRe = m_Phasor.real(), dIm = m_Phasor.imag();
    const double dStepRe = step.real(), dStepIm = step.imag();
    for (int n = 0; n < nIn; ++n)
    {
        const double x = pIn[n].real(), y = pIn[n].imag();
        pOut[n] = {x * dRe - y * dIm, x * dIm + y * dRe};
        const double dNextRe = dRe * dStepRe - dIm * dStepIm;
        dIm = dRe * dStepIm + dIm * dStepRe;
        dRe = dNextRe;
    }
    const std::complex<double> phasor(dRe, dIm);
    m_Phasor = phasor / std::abs(phasor);
}
