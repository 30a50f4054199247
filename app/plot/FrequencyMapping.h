// Horizontal position on the plot against audio frequency. The plot's width shows a window
// of the spectrum: all of it (486 spectrum bins of 7.8125 Hz, 0 Hz at the left edge,
// 3796.875 Hz at the right), or a narrower span around the beacon. Integer arithmetic in
// sixty-fourths of a hertz (a bin is 500 of them), truncating towards zero, in 64 bits so no
// plot width overflows.
#pragma once

#include <cstdint>

namespace FrequencyMapping
{

// The whole shown spectrum, 3796.875 Hz, in sixty-fourths of a hertz.
inline constexpr int64_t kFullSpan64 = 243000;

// The frequencies across the plot: from nLowHz over nSpan64 sixty-fourths of a hertz.
struct SWindow
{
    int nLowHz = 0;
    int64_t nSpan64 = kFullSpan64;

    bool operator==(const SWindow&) const = default;
    bool IsFull() const { return nLowHz == 0 && nSpan64 == kFullSpan64; }
    double LowHz() const { return nLowHz; }
    double HighHz() const { return nLowHz + nSpan64 / 64.0; }
};

// nSpanHz around nCentreHz, kept inside the spectrum; the whole of it for a span of 0 or
// less, or one as wide as the spectrum.
SWindow Window(int nSpanHz, int nCentreHz);

// Frequency in Hz at pixel column nOffset from the plot's left edge; the window's low edge
// for an empty plot.
int OffsetToFrequency(int nOffset, int nWidth, const SWindow& window);
// Pixel column, from the plot's left edge, of frequency nHz.
int FrequencyToOffset(int nHz, int nWidth, const SWindow& window);
// Pixel column of spectrum bin nBin's frequency.
int BinToOffset(int nBin, int nWidth, const SWindow& window);
// The spectrum bin whose frequency lies at or just below column nOffset.
int OffsetToBin(int nOffset, int nWidth, const SWindow& window);

// The whole spectrum across the plot.
int OffsetToFrequency(int nOffset, int nWidth);
int FrequencyToOffset(int nHz, int nWidth);

} // namespace FrequencyMapping
