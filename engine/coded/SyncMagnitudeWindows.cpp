#include "SyncMagnitudeWindows.h"

#include "SoftScaling.h"

#include <algorithm>

void CSyncMagnitudeWindows::Fill(int nClass, const double* pValues)
{
    std::array<double, kSyncLength>& sorted = m_Sorted[nClass];
    for (int j = 0; j < kSyncLength; ++j)
        sorted[j] = SoftMagnitude(pValues[j]);
    std::sort(sorted.begin(), sorted.end());
}

void CSyncMagnitudeWindows::Slide(int nClass, double dLeaving, double dEntering)
{
    std::array<double, kSyncLength>& sorted = m_Sorted[nClass];
    const double dOld = SoftMagnitude(dLeaving);
    const double dNew = SoftMagnitude(dEntering);
    // The leaving magnitude's slot (any of equal ones will do) is moved along to where
    // the entering one belongs, shifting what lies between.
    int i = static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), dOld) - sorted.begin());
    if (i == kSyncLength)
        i = kSyncLength - 1;
    while (i + 1 < kSyncLength && sorted[i + 1] < dNew)
    {
        sorted[i] = sorted[i + 1];
        ++i;
    }
    while (i > 0 && sorted[i - 1] > dNew)
    {
        sorted[i] = sorted[i - 1];
        --i;
    }
    sorted[i] = dNew;
}
