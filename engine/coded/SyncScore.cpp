#include "SyncScore.h"

#include "SoftScaling.h"
#include "spectrum/DoublePair.h"

#include <algorithm>
#include <cmath>

namespace
{

double Correlation(const double* pScaled)
{
    double dCorrelation = 0.0;
    double dMagnitude = 0.0;
    for (int j = 0; j < kSyncLength; ++j)
    {
        dCorrelation += kSyncVector[j] ? pScaled[j] : -pScaled[j];
        dMagnitude += std::fabs(pScaled[j]);
    }
    return dMagnitude > 0.0 ? dCorrelation / dMagnitude : 0.0;
}

// Far beyond the difference rounding makes between the two ways of summing 65 values.
constexpr double kShortMargin = 1e-9;

// The sync vector as +1 and -1.
struct CSyncSign
{
    double m_dSign[kSyncLength];
    constexpr CSyncSign() : m_dSign()
    {
        for (int j = 0; j < kSyncLength; ++j)
            m_dSign[j] = kSyncVector[j] ? 1.0 : -1.0;
    }
};
constexpr CSyncSign kSyncSign;

} // namespace

double SyncScore(const double* pValues)
{
    double scaled[kSyncLength];
    ScaleSoftValues(pValues, kSyncLength, scaled);
    return Correlation(scaled);
}

double SyncScore(const double* pValues, double dMedianMagnitude)
{
    double scaled[kSyncLength];
    ScaleSoftValuesByMedian(pValues, kSyncLength, dMedianMagnitude, scaled);
    return Correlation(scaled);
}

bool SyncScoreFallsShort(const double* pValues, double dMedianMagnitude, double dThreshold)
{
    if (!(dMedianMagnitude > 0.0))
        return false;
    // Clipping at the smaller of the two levels is clipping at both in turn. The values are
    // taken in pairs, the even ones in one lane and the odd ones in the other, and summed
    // so: another order than the score's, which the margin covers, and half the additions
    // in a row.
    static_assert(kSyncLength % 2 == 1, "pairs and one value left");
    const double dClip = std::min(kSoftClip * dMedianMagnitude, kLargestSoftValue);
    const DoublePair clip = {dClip, dClip};
    const DoublePair zero = {0.0, 0.0};
    DoublePair correlation = zero, magnitude = zero;
    for (int j = 0; j + 1 < kSyncLength; j += 2)
    {
        DoublePair d = LoadPair(&pValues[j]);
        d = d == d ? d : zero; // not a number counts as 0
        d = d < -clip ? -clip : d;
        d = d > clip ? clip : d;
        correlation += LoadPair(&kSyncSign.m_dSign[j]) * d;
        magnitude += AbsolutePair(d);
    }
    double dLast =
        pValues[kSyncLength - 1] == pValues[kSyncLength - 1] ? pValues[kSyncLength - 1] : 0.0;
    dLast = std::clamp(dLast, -dClip, dClip);
    const DoublePair sums = {correlation[0] + correlation[1] +
                                 kSyncSign.m_dSign[kSyncLength - 1] * dLast,
                             magnitude[0] + magnitude[1] + std::fabs(dLast)};
    return sums[1] > 0.0 && sums[0] / sums[1] < dThreshold - kShortMargin;
}
