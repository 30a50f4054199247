// The search across the I/Q band: the beacon found near both edges and on both sides of
// the centre at 13 dB Eb/N0, and nothing found in noise alone.
#include "IqBandSearch.h"
#include "IqTestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace iqtest;

namespace
{

// The first result the search calls found, fed kSeconds of samples a tenth of a second
// at a time, and when it came (seconds of input); not found: the last result, at -1 s.
std::pair<CIqBandSearch::SResult, double>
FirstFound(const std::vector<std::complex<double>>& samples, int nRate)
{
    CIqBandSearch search(nRate);
    const size_t nPiece = static_cast<size_t>(nRate / 10);
    for (size_t nAt = 0; nAt < samples.size(); nAt += nPiece)
    {
        const size_t nTake = std::min(nPiece, samples.size() - nAt);
        if (search.Feed(samples.data() + nAt, static_cast<int>(nTake)) && search.Last().bFound)
            return {search.Last(), static_cast<double>(nAt + nTake) / nRate};
    }
    return {search.Last(), -1.0};
}

} // namespace

TEST(IqBandSearch, FindsTheBeaconAnywhereInTheBand)
{
    for (const int nRate : {48000, 240000})
    {
        const double dEdge = CIqBandSearch::kBandFraction * nRate;
        for (const double dOffset : {-dEdge + 300.0, -dEdge / 3.0, -700.0, 900.0, dEdge - 300.0})
        {
            SBeaconOptions options = Options(nRate, dOffset, 13.0);
            options.nSeed = static_cast<uint32_t>(nRate + dOffset);
            const auto samples = Baseband(options, 0); // idle bytes: the carrier alone
            const auto [result, dSeconds] = FirstFound(
                {samples.begin(), samples.begin() + std::min<size_t>(samples.size(), 2 * nRate)},
                nRate);
            ASSERT_TRUE(result.bFound) << nRate << " " << dOffset << " score " << result.dScore;
            EXPECT_LE(dSeconds, 1.0);
            const CIqBandSearch search(nRate);
            EXPECT_NEAR(result.dOffsetHz, dOffset, search.BinHz()) << nRate << " " << dOffset;
        }
    }
}

TEST(IqBandSearch, FindsNothingInNoise)
{
    for (const int nRate : {48000, 240000})
    {
        SBeaconOptions options = Options(nRate, 0.0, 13.0);
        options.dLeadSeconds = 4.0;
        auto samples = Baseband(options, 0);
        samples.resize(static_cast<size_t>(4 * nRate)); // the lead: noise alone
        const auto [result, dSeconds] = FirstFound(samples, nRate);
        EXPECT_FALSE(result.bFound) << nRate << " at " << result.dOffsetHz << " Hz, score "
                                    << result.dScore << " after " << dSeconds << " s";
    }
}
