// The I/Q stage's numerically controlled mixer: turns complex samples down by a frequency
// that may change from one call to the next, without a jump in phase. A phasor rotated
// sample by sample, brought back to unit length at the end of each call so that rounding
// does not grow.
#pragma once

#include <complex>

class CIqMixer
{
public:
    explicit CIqMixer(double dRate) : m_dRate(dRate) {}

    // pOut[n] = pIn[n] e^{-j phase}, the phase advancing 2 pi dHz / rate a sample.
    void Mix(const std::complex<double>* pIn, int nIn, double dHz, std::complex<double>* pOut);

private:
    double m_dRate;
    std::complex<double> m_Phasor = 1.0;
};
