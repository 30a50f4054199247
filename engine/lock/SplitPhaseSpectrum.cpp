#include "SplitPhaseSpectrum.h"

#include "format/BeaconFormat.h"

#include <cmath>
#include <numbers>

double SplitPhaseDensity(double dOffsetHz)
{
    // The pulse is +1 over the first half of a bit and -1 over the second: its energy
    // spectrum is Tb^2 sin^4(x) / x^2 with x = pi f Tb / 2.
    constexpr double kBitSeconds = 1.0 / BeaconFormat::kBitRate;
    const double x = std::numbers::pi * dOffsetHz * kBitSeconds / 2.0;
    if (std::fabs(x) < 1e-9)
        return 0.0;
    const double dSin = std::sin(x);
    return kBitSeconds * dSin * dSin * dSin * dSin / (x * x);
}
