/*
 * Checks the two steps of placing axis ticks: AxisTicks::Step picks a step of 1, 2 or 5 times a
 * power of ten for a span and a maximum number of intervals, and AxisTicks::Multiples lists the
 * multiples of a step within a range. Fixed cases pin known results, and a sweep over many spans
 * checks the rule itself.
 */
#include "AxisTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{

struct SStepCase
{
    double dSpan;
    int nMaxIntervals;
    double dStep;
};

// Readable case names in the test list.
void PrintTo(const SStepCase& c, std::ostream* pStream)
{
    *pStream << c.dSpan << " in " << c.nMaxIntervals;
}

class TickStep : public ::testing::TestWithParam<SStepCase>
{
};

TEST_P(TickStep, IsTheSmallestOneTwoFiveStepThatFits)
{
    // For a span of 80 and at most 7 intervals, a step of 10 would need 8, so 20 is expected.
    const SStepCase& c = GetParam();
    EXPECT_DOUBLE_EQ(AxisTicks::Step(c.dSpan, c.nMaxIntervals), c.dStep);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, TickStep,
    ::testing::Values(SStepCase{80.0, 8, 10.0},       // exactly ten-dB steps
                      SStepCase{80.0, 7, 20.0},       // 11.4 rounds up to 2 x 10
                      SStepCase{80.0, 3, 50.0},       // 26.7 rounds up to 5 x 10
                      SStepCase{80.0, 1, 100.0},      // beyond 5 x 10: the next decade
                      SStepCase{1000.0, 5, 200.0},    // exact fit is not pushed up
                      SStepCase{3796.875, 38, 100.0}, // a wide plot
                      SStepCase{3796.875, 22, 200.0}, SStepCase{3796.875, 9, 500.0},
                      SStepCase{3796.875, 6, 1000.0}, // a narrow plot
                      SStepCase{0.3, 3, 0.1},         // below one
                      SStepCase{0.0, 5, 0.0},         // nothing to cut
                      SStepCase{100.0, 0, 0.0}));     // no room for a tick

TEST(TickStep, EveryStepIsOneTwoOrFiveAndTheNextSmallerOneWouldCrowd)
{
    const double smaller[] = {0.5, 0.5, 0.4}; // factor from 1, 2, 5 to the 1-2-5 step below
    for (double dSpan = 0.7; dSpan < 1e6; dSpan *= 1.37)
        for (int nMax = 1; nMax <= 40; nMax += 3)
        {
            const double dStep = AxisTicks::Step(dSpan, nMax);
            // The small addend keeps a logarithm that comes out just under a whole number, as
            // 2.9999999999 for 1000, from dropping a decade and giving a mantissa of 10.
            const double dDecade = std::pow(10.0, std::floor(std::log10(dStep) + 1e-9));
            const double dMantissa = dStep / dDecade;
            int nKind = -1;
            for (int k = 0; k < 3; ++k)
                if (std::fabs(dMantissa - (k == 0 ? 1.0 : k == 1 ? 2.0 : 5.0)) < 1e-6)
                    nKind = k;
            // Must stop here on failure, because nKind indexes smaller below.
            ASSERT_GE(nKind, 0) << dSpan << " / " << nMax << " gave " << dStep;
            EXPECT_LE(dSpan / dStep, nMax * (1.0 + 1e-9)) << dSpan << " / " << nMax;
            // The step must also be the smallest that fits: the next one down has to need more
            // than nMax intervals. The tolerances absorb rounding where a span divides exactly.
            EXPECT_GT(dSpan / (dStep * smaller[nKind]), nMax * (1.0 - 1e-9))
                << dSpan << " / " << nMax;
        }
}

TEST(TickMultiples, CoverTheRangeOnMultiplesOfTheStep)
{
    const std::vector<double> ticks = AxisTicks::Multiples(0.0, 3796.875, 500.0);
    // 0 to 3500 makes eight ticks; 4000 would lie beyond the range.
    ASSERT_EQ(ticks.size(), 8u);
    for (size_t n = 0; n < ticks.size(); ++n)
        EXPECT_DOUBLE_EQ(ticks[n], 500.0 * static_cast<double>(n));

    const std::vector<double> levels = AxisTicks::Multiples(-80.0, 0.0, 20.0);
    // Both ends are multiples of 20 and both count, hence five ticks.
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_DOUBLE_EQ(levels.front(), -80.0);
    EXPECT_DOUBLE_EQ(levels.back(), 0.0);

    // A zero step, which Step returns when there is nothing to cut, gives no ticks, and neither
    // does a reversed range.
    EXPECT_TRUE(AxisTicks::Multiples(0.0, 10.0, 0.0).empty());
    EXPECT_TRUE(AxisTicks::Multiples(10.0, 0.0, 1.0).empty());
}

} // namespace
