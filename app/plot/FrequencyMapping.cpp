#include "FrequencyMapping.h"

#include <cstdint>

namespace
{

// 3796.875 Hz, the right edge, as 1944000 / 512.
constexpr int64_t kEdgeNumerator = 1944000;
constexpr int64_t kEdgeDenominator = 512;

} // namespace

int FrequencyMapping::OffsetToFrequency(int nOffset, int nWidth)
{
    if (nWidth <= 0)
        return 0;
    return static_cast<int>((static_cast<int64_t>(nOffset) * kEdgeNumerator) /
                            (static_cast<int64_t>(nWidth) * kEdgeDenominator));
}

int FrequencyMapping::FrequencyToOffset(int nHz, int nWidth)
{
    return static_cast<int>((static_cast<int64_t>(nHz) * nWidth * kEdgeDenominator) /
                            kEdgeNumerator);
}
