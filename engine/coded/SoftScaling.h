// Brings soft values to a common scale before they are compared or decoded: each is
// divided by the median magnitude of the set and clipped. The differential detector's
// product grows with the square of the amplitude, so its largest values overstate their
// confidence; clipping keeps a few of them, or a burst of interference, from outvoting
// their neighbours, and the median is not moved by them either. Values that are not
// numbers count as erasures (0).
#pragma once

#include <algorithm>
#include <cmath>

// Clip level in units of the median magnitude (about twice the mean magnitude of the
// detector's output near the decoding threshold).
constexpr double kSoftClip = 3.0;

// pIn and pOut are distinct arrays of nCount values. All zeros when every value is zero.
void ScaleSoftValues(const double* pIn, int nCount, double* pOut, double dClip = kSoftClip);

// The same, when the median magnitude of the set (of SoftMagnitude over pIn, the element of
// rank nCount / 2) is already known: the result is identical to ScaleSoftValues'.
void ScaleSoftValuesByMedian(const double* pIn, int nCount, double dMedian, double* pOut,
                             double dClip = kSoftClip);

// Far beyond any detector output, small enough that a sum of fractions of it stays finite.
constexpr double kLargestSoftValue = 1e300;

// A value as the scaling takes it: erasures 0, the infinite made finite.
inline double SanitisedSoftValue(double dValue)
{
    return std::isnan(dValue) ? 0.0 : std::clamp(dValue, -kLargestSoftValue, kLargestSoftValue);
}

// A value's magnitude as the scaling sees it: erasures 0, the infinite made finite.
double SoftMagnitude(double dValue);
