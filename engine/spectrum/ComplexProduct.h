// The product of two complex numbers, written out. std::complex's operator* computes the
// same for finite values but checks for infinities at every call, which stops the loops
// over samples and bins from being fast.
#pragma once

#include <cmath>
#include <complex>

inline std::complex<double> Times(std::complex<double> a, std::complex<double> b)
{
    return std::complex<double>(a.real() * b.real() - a.imag() * b.imag(),
                                a.real() * b.imag() + a.imag() * b.real());
}

// Turns the unit phasor (dCos, dSin) by the step whose cosine and sine are given: the
// oscillators' way from one sample to the next between their resets from the phase.
inline void RotatePhasor(double& dCos, double& dSin, double dStepCos, double dStepSin)
{
    const double dTurnedCos = dCos * dStepCos - dSin * dStepSin;
    dSin = dSin * dStepCos + dCos * dStepSin;
    dCos = dTurnedCos;
}

// The unit phasor at dAngle rad: std::polar(1.0, dAngle) to the last bit, its cosine and
// sine found by one call rather than two.
inline std::complex<double> UnitPhasor(double dAngle)
{
    double dSin, dCos;
    ::sincos(dAngle, &dSin, &dCos);
    return std::complex<double>(dCos, dSin);
}
