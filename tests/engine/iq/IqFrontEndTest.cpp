// The I/Q stage with the engine's audio path behind it: blocks decoded from anywhere in the
// band, the beacon followed as it drifts, and its offset from the centre.
#include "IqTestSignal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace iqtest;

TEST(IqFrontEnd, DecodesEveryBlockAndGivesTheOffset)
{
    const struct
    {
        int nRate;
        double dOffsetHz;
    } cases[] = {{48000, -15000.0}, {48000, 21000.0}, {8000, 100.0}};
    for (const auto& c : cases)
    {
        const SRun run = Receive(Baseband(Options(c.nRate, c.dOffsetHz, 16.0), 2), c.nRate);
        EXPECT_EQ(run.nGoodBlocks, 2) << c.nRate << " " << c.dOffsetHz;
        EXPECT_EQ(run.nBadBlocks, 0);
        ASSERT_GT(run.offsets.size(), 10u);
        // Once the lock has settled: its last ten seconds.
        for (size_t n = run.offsets.size() - 10; n < run.offsets.size(); ++n)
            EXPECT_NEAR(run.offsets[n].second, c.dOffsetHz, 0.1) << run.offsets[n].first;
    }
}

TEST(IqFrontEnd, FollowsADriftOf20HzPerSecond)
{
    SBeaconOptions options = Options(48000, -8000.0, 16.0);
    options.dDriftHzPerSec = 20.0;
    const SRun run = Receive(Baseband(options, 3), 48000);
    EXPECT_EQ(run.nGoodBlocks, 3);
    ASSERT_GT(run.offsets.size(), 20u);
    // Followed from the first seconds on, and to a small fraction of a hertz once settled.
    for (const auto& [dSeconds, dOffset] : run.offsets)
        EXPECT_NEAR(dOffset, -8000.0 + 20.0 * dSeconds, dSeconds < 15.0 ? 5.0 : 0.1) << dSeconds;
}

TEST(IqFrontEnd, FindsTheBeaconAgainAfterAJumpOf3kHz)
{
    // One transmission whose carrier jumps 3 kHz in the middle of its second block.
    const SBeaconOptions before = Options(48000, 5000.0, 16.0);
    SBeaconOptions after = before;
    after.dCarrierHz += 3000.0;
    auto samples = Baseband(before, 4);
    const auto jumped = Baseband(after, 4);
    ASSERT_EQ(samples.size(), jumped.size());
    const size_t nJump = static_cast<size_t>(16.0 * 48000);
    std::copy(jumped.begin() + static_cast<long>(nJump), jumped.end(),
              samples.begin() + static_cast<long>(nJump));
    const SRun run = Receive(samples, 48000);
    EXPECT_EQ(run.nGoodBlocks, 3); // all but the one the jump falls in
    ASSERT_FALSE(run.offsets.empty());
    EXPECT_NEAR(run.offsets.back().second, 8000.0, 0.1);
}
