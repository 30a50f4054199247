/*
 * Designs linear-phase low-pass filters: KaiserLength and KaiserBeta turn the wanted attenuation
 * into a length and a window shape, and KaiserLowpass weights a sinc with KaiserWindow and scales
 * the result.
 */
#include "KaiserLowpass.h"

#include <cmath>
#include <numbers>

namespace
{

// The modified Bessel function of the first kind, order 0, by its series.
double BesselI0(double x)
{
    double dSum = 1.0, dTerm = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        // Each term is the last times (x / 2k)^2; for x = 2 they run 1, 1, 0.25, 0.028. All are
        // positive, so the sum can stop once a term is below double precision.
        const double dHalf = x / (2.0 * k);
        dTerm *= dHalf * dHalf;
        dSum += dTerm;
        if (dTerm < 1e-17 * dSum)
            break;
    }
    return dSum;
}

} // namespace

double KaiserBeta(double dAttenuationDb)
{
    if (dAttenuationDb > 50.0)
        return 0.1102 * (dAttenuationDb - 8.7);
    if (dAttenuationDb >= 21.0)
        return 0.5842 * std::pow(dAttenuationDb - 21.0, 0.4) + 0.07886 * (dAttenuationDb - 21.0);
    return 0.0;
}

int KaiserLength(double dTransition, double dAttenuationDb)
{
    const double dOrder = (dAttenuationDb - 7.95) / (14.36 * dTransition);
    const int nTaps = static_cast<int>(std::ceil(dOrder)) + 1;
    // Setting the lowest bit makes the count odd, giving a centre tap: 20 becomes 21.
    return nTaps | 1;
}

double KaiserWindow(double dOffset, double dHalfSpan, double dBeta)
{
    const double r = dOffset / dHalfSpan;
    if (r <= -1.0 || r >= 1.0)
        return 0.0;
    return BesselI0(dBeta * std::sqrt(1.0 - r * r)) / BesselI0(dBeta);
}

std::vector<double> KaiserLowpass(int nTaps, double dCutoff, double dAttenuationDb)
{
    std::vector<double> taps(static_cast<size_t>(nTaps));
    const double dBeta = KaiserBeta(dAttenuationDb);
    const double dCentre = (nTaps - 1) / 2.0;
    double dSum = 0.0;
    for (int n = 0; n < nTaps; ++n)
    {
        const double t = n - dCentre;
        const double dSinc =
            t == 0.0 ? 2.0 * dCutoff
                     : std::sin(2.0 * std::numbers::pi * dCutoff * t) / (std::numbers::pi * t);
        // One step beyond the outermost tap, where the window reaches zero, so the end taps still
        // count.
        taps[static_cast<size_t>(n)] = dSinc * KaiserWindow(t, dCentre + 1.0, dBeta);
        dSum += taps[static_cast<size_t>(n)];
    }
    for (double& dTap : taps)
        dTap /= dSum;
    return taps;
}
