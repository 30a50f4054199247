/*
 * Converts between plot columns, audio frequencies and spectrum bins by integer ratios against a
 * window's low edge and span. Callers take a window from Window and hand the same one to each
 * conversion, so that the axis, the line and the waterfall agree.
 */
#include "FrequencyMapping.h"

#include "BeaconFormat.h"

#include <algorithm>

namespace
{

// A spectrum bin, 7.8125 Hz: half the sample rate over the number of bins.
constexpr int64_t kBin64 =
    int64_t{BeaconFormat::kSampleRate} * 64 / 2 / BeaconFormat::kSpectrumBins;
static_assert(kBin64 * BeaconFormat::kDisplayLastBin == FrequencyMapping::kFullSpan64,
              "the shown bins span the whole window");

} // namespace

// A span of 400 Hz may start no higher than (243000 - 25600) / 64 = 3396 Hz. So a centre of 3700
// starts at 3396, not 3500, and a centre of 100 starts at 0. The early return keeps that highest
// start from going negative, which clamp needs.
FrequencyMapping::SWindow FrequencyMapping::Window(int nSpanHz, int nCentreHz)
{
    const int64_t nSpan64 = int64_t{nSpanHz} * 64;
    if (nSpanHz <= 0 || nSpan64 >= kFullSpan64)
        return SWindow{};
    const int nHighestLow = static_cast<int>((kFullSpan64 - nSpan64) / 64);
    return SWindow{std::clamp(nCentreHz - nSpanHz / 2, 0, nHighestLow), nSpan64};
}

// Column 400 of 800 over the full window is 1898 Hz (1898.4375 cut short). FrequencyToOffset(1898)
// gives 399, so a round trip can end one column lower.
int FrequencyMapping::OffsetToFrequency(int nOffset, int nWidth, const SWindow& window)
{
    if (nWidth <= 0)
        return window.nLowHz;
    return window.nLowHz +
           static_cast<int>(int64_t{nOffset} * window.nSpan64 / (int64_t{nWidth} * 64));
}

int FrequencyMapping::FrequencyToOffset(int nHz, int nWidth, const SWindow& window)
{
    return static_cast<int>(int64_t{nHz - window.nLowHz} * 64 * nWidth / window.nSpan64);
}

// Not clamped: bins outside the window get columns below 0 or beyond nWidth.
int FrequencyMapping::BinToOffset(int nBin, int nWidth, const SWindow& window)
{
    return static_cast<int>((int64_t{nBin} * kBin64 - int64_t{window.nLowHz} * 64) * nWidth /
                            window.nSpan64);
}

int FrequencyMapping::OffsetToBin(int nOffset, int nWidth, const SWindow& window)
{
    if (nWidth <= 0)
        return 0;
    const int64_t nAt64 = int64_t{window.nLowHz} * 64 + int64_t{nOffset} * window.nSpan64 / nWidth;
    return static_cast<int>(nAt64 / kBin64);
}

int FrequencyMapping::OffsetToFrequency(int nOffset, int nWidth)
{
    return OffsetToFrequency(nOffset, nWidth, SWindow{});
}

int FrequencyMapping::FrequencyToOffset(int nHz, int nWidth)
{
    return FrequencyToOffset(nHz, nWidth, SWindow{});
}
