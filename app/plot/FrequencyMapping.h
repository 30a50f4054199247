// Horizontal position on the plot against audio frequency: the plot's full width stands
// for 486 spectrum bins of 7.8125 Hz, 0 Hz at the left edge, 3796.875 Hz at the right.
// Integer arithmetic truncating towards zero, in 64 bits so no plot width overflows.
#pragma once

namespace FrequencyMapping
{

// Frequency in Hz at pixel column nOffset from the plot's left edge; 0 for an empty plot.
int OffsetToFrequency(int nOffset, int nWidth);

// Pixel column, from the plot's left edge, of frequency nHz.
int FrequencyToOffset(int nHz, int nWidth);

} // namespace FrequencyMapping
