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
    // Clipping at the smaller of the two levels is clipping at both in turn; written
    // without branches, so that the loops vectorise.
    const double dClip = std::min(kSoftClip * dMedianMagnitude, kLargestSoftValue);
    double clipped[kSyncLength];
    for (int j = 0; j < kSyncLength; ++j)
    {
        double d = pValues[j] == pValues[j] ? pValues[j] : 0.0;
        d = d < -dClip ? -dClip : d;
        clipped[j] = d > dClip ? dClip : d;
    }
    DoublePair sums = {0.0, 0.0}; // the correlation and the magnitude
    for (int j = 0; j < kSyncLength; ++j)
        sums += DoublePair{kSyncSign.m_dSign[j] * clipped[j], std::fabs(clipped[j])};
    return sums[1] > 0.0 && sums[0] / sums[1] < dThreshold - kShortMargin;
}
