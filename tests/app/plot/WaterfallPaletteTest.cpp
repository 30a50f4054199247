/*
 * Checks single waterfall values against their colours, from black through blue, cyan and yellow
 * to white, where the ramps meet and beyond both ends of the range.
 */
#include "WaterfallPalette.h"

#include <gtest/gtest.h>

namespace
{

struct SColourCase
{
    int nValue;
    uint32_t nRgb; // without the alpha byte
};

class WaterfallColour : public ::testing::TestWithParam<SColourCase>
{
};

TEST_P(WaterfallColour, MatchesTheRamps)
{
    const SColourCase& c = GetParam();
    // The table leaves the alpha byte out, and every entry must be opaque: 62 expects 0xFF0000F8.
    EXPECT_EQ(WaterfallPalette::ColourOf(c.nValue), 0xFF000000u | c.nRgb) << c.nValue;
}

// The lowest int is written as a difference because 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Ramps, WaterfallColour,
    ::testing::Values(
        SColourCase{0, 0x000000}, SColourCase{1, 0x000004}, SColourCase{62, 0x0000F8},
        SColourCase{63, 0x0000FF}, SColourCase{64, 0x0000FF}, SColourCase{126, 0x00F8FF},
        SColourCase{127, 0x00FFFF}, SColourCase{128, 0x00FFFF}, SColourCase{129, 0x04FFFC},
        SColourCase{190, 0xF8FF08}, SColourCase{191, 0xFFFF00}, SColourCase{192, 0xFFFF00},
        SColourCase{193, 0xFFFF04}, SColourCase{253, 0xFFFFF4}, SColourCase{254, 0xFFFFFF}, // white
        SColourCase{255, 0x000000}, // the top entry is black, not white
        // A clipped input: white like 254, never a black hole.
        SColourCase{256, 0xFFFFFF}, SColourCase{300, 0xFFFFFF}, SColourCase{2147483647, 0xFFFFFF},
        SColourCase{-1, 0x000000}, SColourCase{-2147483647 - 1, 0x000000}));

} // namespace
