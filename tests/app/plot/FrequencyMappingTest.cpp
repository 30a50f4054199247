#include "FrequencyMapping.h"

#include <gtest/gtest.h>

namespace
{

struct SOffsetCase
{
    int nOffset;
    int nWidth;
    int nHz;
};

class OffsetToFrequency : public ::testing::TestWithParam<SOffsetCase>
{
};

TEST_P(OffsetToFrequency, TruncatesTowardsZero)
{
    const SOffsetCase& c = GetParam();
    EXPECT_EQ(FrequencyMapping::OffsetToFrequency(c.nOffset, c.nWidth), c.nHz);
}

INSTANTIATE_TEST_SUITE_P(
    Plots, OffsetToFrequency,
    ::testing::Values(SOffsetCase{0, 468, 0},         // left edge: 0 Hz, before the engine clamps
                      SOffsetCase{234, 468, 1898},    // the middle of a 468-pixel plot
                      SOffsetCase{467, 468, 3788},    // last column
                      SOffsetCase{468, 468, 3796},    // the right edge, 3796.875 Hz
                      SOffsetCase{-1, 468, -8},       // left of the plot: towards zero
                      SOffsetCase{5000, 10000, 1898}, // (5000 x 1944000) exceeds 32 bits
                      SOffsetCase{0, 0, 0}));         // no plot yet: no division by zero

struct SCursorCase
{
    int nHz;
    int nWidth;
    int nOffset;
};

class FrequencyToOffset : public ::testing::TestWithParam<SCursorCase>
{
};

TEST_P(FrequencyToOffset, TruncatesTowardsZero)
{
    const SCursorCase& c = GetParam();
    EXPECT_EQ(FrequencyMapping::FrequencyToOffset(c.nHz, c.nWidth), c.nOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Plots, FrequencyToOffset,
    ::testing::Values(SCursorCase{1600, 468, 197}, // the receiver's resting frequency
                      SCursorCase{200, 468, 24}, SCursorCase{3400, 468, 419},
                      // 3400 x 2000 x 512 and 3400 x 100000 x 512 exceed 32 bits.
                      SCursorCase{3400, 2000, 1790}, SCursorCase{3400, 100000, 89547},
                      SCursorCase{1600, 0, 0}));

TEST(FrequencyMapping, CursorOfAClickedFrequencyIsTheClickedColumnOnAWidePlot)
{
    // 1104 pixels is where 32-bit products start to overflow; go well past it.
    for (int nWidth : {468, 1105, 4096, 65536})
        for (int nOffset = 0; nOffset < nWidth; nOffset += nWidth / 97 + 1)
        {
            const int nHz = FrequencyMapping::OffsetToFrequency(nOffset, nWidth);
            const int nBack = FrequencyMapping::FrequencyToOffset(nHz, nWidth);
            EXPECT_LE(nBack, nOffset) << nWidth << " " << nOffset;
            EXPECT_GE(nBack, nOffset - 1 - nWidth / 3797) << nWidth << " " << nOffset;
        }
}

} // namespace
