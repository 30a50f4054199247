// Colours of the waterfall, indexed by spectrum display value: black rises through blue,
// cyan and yellow to white at 254; 255 is black again.
#pragma once

#include <cstdint>

namespace WaterfallPalette
{

// 0xAARRGGBB with full alpha. Values above 255 take the colour of 254, so that a clipped
// input paints white instead of holes; negative values take the colour of 0.
uint32_t ColourOf(int nValue);

} // namespace WaterfallPalette
