#include "SyncScore.h"

#include "SoftScaling.h"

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
