/*
 * Brings display settings into range without changing the original.
 */
#include "DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace
{

// On a tie the earlier choice wins: a span of 1500 Hz becomes 2000, not 1000.
template <size_t N> int Nearest(const int (&choices)[N], int nValue)
{
    return *std::min_element(std::begin(choices), std::end(choices),
                             [nValue](int a, int b)
                             { return std::abs(a - nValue) < std::abs(b - nValue); });
}

} // namespace

SDisplaySettings SDisplaySettings::Valid() const
{
    using namespace DisplaySettings;
    SDisplaySettings valid = *this;
    const double dMin = std::isfinite(dMinDb) ? dMinDb : kLowestDb;
    const double dMax = std::isfinite(dMaxDb) ? dMaxDb : kHighestDb;
    // The top is settled first because the floor's limit depends on it: -5 and -3 dB become -13
    // and -3.
    valid.dMaxDb = std::clamp(dMax, kLowestDb + kNarrowestRangeDb, kHighestDb);
    valid.dMinDb = std::clamp(dMin, kLowestDb, valid.dMaxDb - kNarrowestRangeDb);
    valid.nSpanHz = Nearest(kSpans, nSpanHz);
    valid.nPassesPerRow = Nearest(kPassesPerRow, nPassesPerRow);
    valid.nAverage = Nearest(kAverages, nAverage);
    return valid;
}
