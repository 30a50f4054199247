#include "SyncScore.h"

#include "SoftScaling.h"

#include <cmath>

double SyncScore(const double* pValues)
{
    double scaled[kSyncLength];
    ScaleSoftValues(pValues, kSyncLength, scaled);
    double dCorrelation = 0.0;
    double dMagnitude = 0.0;
    for (int j = 0; j < kSyncLength; ++j)
    {
        dCorrelation += kSyncVector[j] ? scaled[j] : -scaled[j];
        dMagnitude += std::fabs(scaled[j]);
    }
    return dMagnitude > 0.0 ? dCorrelation / dMagnitude : 0.0;
}
