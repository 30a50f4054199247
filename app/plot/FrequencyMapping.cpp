#include "FrequencyMapping.h"

#include "BeaconFormat.h"

#include <cstdint>

namespace
{

// 3796.875 Hz, the right edge, as an exact fraction: the last shown bin times the bin
// width, half the sample rate over the number of bins.
constexpr int64_t kEdgeNumerator =
    int64_t{BeaconFormat::kDisplayLastBin} * BeaconFormat::kSampleRate / 2;
constexpr int64_t kEdgeDenominator = BeaconFormat::kSpectrumBins;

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
