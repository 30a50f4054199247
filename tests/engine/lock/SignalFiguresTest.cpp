// C/N0 and Eb/N0 against the truth the generator knows: transmitters that filter their
// keying or do not, receivers with and without an SSB passband, carriers low and high in
// the band; the ceiling above which a figure only says "at least"; and a passband edge
// through the beacon, where the figure is unknown rather than wrong.
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "lock/BeaconTracker.h"
#include "lock/SignalQuality.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct SFigureCase
{
    double dCarrierHz;
    double dTxFilterHz; // 0: keyed without a filter
    bool bSsb;
    double dEbN0Db;
    double dToleranceDb;
};

std::vector<int16_t> Beacon(const SFigureCase& c, uint32_t nSeed)
{
    SBeaconOptions options;
    options.dCarrierHz = c.dCarrierHz;
    options.dTxFilterHz = c.dTxFilterHz;
    options.bSsbPassband = c.bSsb;
    options.bNoise = true;
    options.dEbN0Db = c.dEbN0Db;
    options.nSeed = nSeed;
    return SynthesizeBeacon(RandomBlocks(2, nSeed), options);
}

// The tracker's last second: its C/N0 and Eb/N0 cover the last block's length.
SBeaconTrack LastSecond(const std::vector<int16_t>& signal)
{
    CBeaconTracker tracker;
    tracker.Start();
    std::vector<double> pass(BeaconFormat::kPassSamples);
    for (size_t nStart = 0; nStart + pass.size() <= signal.size(); nStart += pass.size())
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = signal[nStart + n];
        tracker.Feed(pass.data());
    }
    return tracker.Last();
}

} // namespace

TEST(SignalFigures, EbN0AndCn0AreWithinHalfADecibelOfTheTruth)
{
    const SFigureCase cases[] = {
        {1600.0, 1200.0, false, 10.0, 0.5}, {1600.0, 1200.0, false, 20.0, 0.5},
        {1600.0, 1200.0, true, 16.0, 0.5},  {1600.0, 600.0, true, 25.0, 0.5},
        {2800.0, 1200.0, false, 16.0, 0.5}, {2800.0, 600.0, false, 8.0, 0.5},
        {600.0, 1200.0, false, 16.0, 0.5},  {610.0, 600.0, false, 25.0, 0.5},
    };
    uint32_t nSeed = 3;
    for (const SFigureCase& c : cases)
    {
        const SBeaconTrack t = LastSecond(Beacon(c, ++nSeed));
        SCOPED_TRACE(testing::Message() << c.dCarrierHz << " Hz, filter " << c.dTxFilterHz << " Hz"
                                        << (c.bSsb ? ", SSB" : "") << ", " << c.dEbN0Db << " dB");
        ASSERT_TRUE(t.bLocked);
        EXPECT_NEAR(t.dHz, c.dCarrierHz, 0.1);
        EXPECT_NEAR(t.dEbN0Db, c.dEbN0Db, c.dToleranceDb);
        EXPECT_NEAR(t.dCn0DbHz, c.dEbN0Db + BeaconFormat::kBitRateDb, c.dToleranceDb);
    }
}

TEST(SignalFigures, AStrongBeaconReadsTheCeilingThatMeansAtLeast)
{
    const SBeaconTrack t = LastSecond(Beacon({1600.0, 1200.0, false, 45.0, 0.0}, 7));
    ASSERT_TRUE(t.bLocked);
    EXPECT_EQ(t.dEbN0Db, BeaconFormat::kHighestEbN0Db);
    EXPECT_EQ(t.dCn0DbHz, BeaconFormat::kHighestEbN0Db + BeaconFormat::kBitRateDb);
}

TEST(SignalFigures, APassbandEdgeThroughTheBeaconLeavesTheFigureUnknown)
{
    // 600 Hz behind a passband from 300 Hz: the lower lobe lies on the edge. Mixed at the
    // right carrier, so that only the figure, not the lock, is under test.
    const std::vector<int16_t> signal = Beacon({600.0, 1200.0, true, 20.0, 0.0}, 9);
    CSignalQuality quality;
    quality.Start();
    std::vector<double> pass(BeaconFormat::kPassSamples);
    int nPasses = 0;
    for (size_t nStart = 0; nStart + pass.size() <= signal.size(); nStart += pass.size())
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = signal[nStart + n];
        quality.Feed(pass.data(), BeaconFormat::kPassSamples, 600.0);
        if (++nPasses % 4 == 0)
            quality.EndSecond();
    }
    EXPECT_EQ(quality.EbN0Db(10), CSignalQuality::kNotMeasured);
}
