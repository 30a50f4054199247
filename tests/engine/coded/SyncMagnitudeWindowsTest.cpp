// The sliding sync-position medians against a full selection at every start of a stream,
// and the sync score from a known median against the score that finds it itself. Streams
// of several kinds: plain noise, values on a coarse grid (many ties), mostly erasures
// (a zero median), and the odd non-number or infinity; and the quick test of a score that
// falls short against the score itself.
#include "coded/SyncMagnitudeWindows.h"
#include "coded/SoftScaling.h"
#include "coded/SyncScore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

enum class EKind
{
    Noise,
    Ties,
    MostlyErased,
    Extremes
};

struct SStreamCase
{
    const char* pName;
    EKind kind;
};

std::vector<double> MakeStream(EKind kind, int nCount, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    std::normal_distribution<double> gauss(0.3, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> values(nCount);
    for (double& d : values)
    {
        d = gauss(rng);
        switch (kind)
        {
        case EKind::Noise:
            break;
        case EKind::Ties:
            d = std::round(d * 2.0) / 2.0;
            break;
        case EKind::MostlyErased:
            if (uniform(rng) < 0.6)
                d = uniform(rng) < 0.5 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
            break;
        case EKind::Extremes:
            if (uniform(rng) < 0.02)
                d = uniform(rng) < 0.5 ? std::numeric_limits<double>::quiet_NaN()
                                       : -std::numeric_limits<double>::infinity();
            else if (uniform(rng) < 0.02)
                d = 1e305;
            break;
        }
    }
    return values;
}

class SyncMagnitudeWindowsStream : public ::testing::TestWithParam<SStreamCase>
{
};

TEST_P(SyncMagnitudeWindowsStream, MedianAndScoreMatchAFullSelectionAtEveryStart)
{
    const SStreamCase& c = GetParam();
    constexpr int kStarts = 4 * kSyncSpacing + 7;
    const int nSpan = kSyncSpacing * (kSyncLength - 1) + 1;
    const std::vector<double> stream = MakeStream(c.kind, kStarts + nSpan, 11u);

    CSyncMagnitudeWindows windows;
    int nZeroMedians = 0;
    for (int nStart = 0; nStart < kStarts; ++nStart)
    {
        double values[kSyncLength];
        double magnitudes[kSyncLength];
        for (int j = 0; j < kSyncLength; ++j)
        {
            values[j] = stream[nStart + kSyncSpacing * j];
            magnitudes[j] = SoftMagnitude(values[j]);
        }
        const int nClass = nStart % kSyncSpacing;
        if (nStart < kSyncSpacing)
            windows.Fill(nClass, values);
        else
            windows.Slide(nClass, stream[nStart - kSyncSpacing], values[kSyncLength - 1]);

        std::nth_element(magnitudes, magnitudes + kSyncLength / 2, magnitudes + kSyncLength);
        const double dMedian = magnitudes[kSyncLength / 2];
        ASSERT_EQ(windows.Median(nClass), dMedian) << c.pName << " start " << nStart;
        nZeroMedians += dMedian == 0.0;
        // Bit for bit: the threshold and the best start compare these scores.
        const double dScore = SyncScore(values);
        const double dKnown = SyncScore(values, windows.Median(nClass));
        ASSERT_TRUE(dScore == dKnown) << c.pName << " start " << nStart;
        // The quick test never calls short a score that reaches the threshold, and calls
        // short every one clearly below it (a zero median leaves it to the score).
        const double dMedianKnown = windows.Median(nClass);
        EXPECT_FALSE(SyncScoreFallsShort(values, dMedianKnown, dScore))
            << c.pName << " start " << nStart;
        EXPECT_FALSE(SyncScoreFallsShort(values, dMedianKnown, dScore - 1e-3))
            << c.pName << " start " << nStart;
        EXPECT_EQ(SyncScoreFallsShort(values, dMedianKnown, dScore + 1e-6), dMedianKnown > 0.0)
            << c.pName << " start " << nStart;
    }
    if (c.kind == EKind::MostlyErased)
    {
        EXPECT_GT(nZeroMedians, 0) << "the fallback for a zero median was not reached";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, SyncMagnitudeWindowsStream,
                         ::testing::Values(SStreamCase{"noise", EKind::Noise},
                                           SStreamCase{"ties", EKind::Ties},
                                           SStreamCase{"mostly erased", EKind::MostlyErased},
                                           SStreamCase{"extremes", EKind::Extremes}),
                         [](const auto& info)
                         {
                             std::string name = info.param.pName;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
