/*
 * Normalises soft values by their median magnitude, or their mean if that median is zero, then
 * clips them. The output array first serves as scratch space for the magnitudes.
 */
#include "SoftScaling.h"

#include <algorithm>
#include <cmath>

namespace
{

void Divide(const double* pIn, int nCount, double dScale, double* pOut, double dClip)
{
    for (int i = 0; i < nCount; ++i)
        pOut[i] = std::clamp(SanitisedSoftValue(pIn[i]) / dScale, -dClip, dClip);
}

} // namespace

double SoftMagnitude(double dValue)
{
    return std::fabs(SanitisedSoftValue(dValue));
}

void ScaleSoftValues(const double* pIn, int nCount, double* pOut, double dClip)
{
    if (nCount <= 0)
        return;
    for (int i = 0; i < nCount; ++i)
        pOut[i] = SoftMagnitude(pIn[i]);
    // Only rank nCount / 2 must land in place; the shuffled order is lost when Divide refills pOut
    // from pIn.
    std::nth_element(pOut, pOut + nCount / 2, pOut + nCount);
    double dScale = pOut[nCount / 2];
    if (!(dScale > 0.0))
    {
        // Mostly erasures: the mean of what is left sets the scale.
        dScale = 0.0;
        // Dividing before adding keeps the sum finite even with magnitudes of 1e300.
        for (int i = 0; i < nCount; ++i)
            dScale += pOut[i] / nCount;
    }
    if (!(dScale > 0.0))
    {
        // Dividing by a zero scale would turn zeros into NaN.
        std::fill(pOut, pOut + nCount, 0.0);
        return;
    }
    Divide(pIn, nCount, dScale, pOut, dClip);
}

void ScaleSoftValuesByMedian(const double* pIn, int nCount, double dMedian, double* pOut,
                             double dClip)
{
    if (nCount <= 0)
        return;
    // Mostly erasures: the general path, whose scale then comes from the mean.
    if (dMedian > 0.0)
        Divide(pIn, nCount, dMedian, pOut, dClip);
    else
        ScaleSoftValues(pIn, nCount, pOut, dClip);
}
