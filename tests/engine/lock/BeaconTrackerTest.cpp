// The beacon tracker on its own: a drifting carrier followed second by second without lag,
// noise alone never locked, a held frequency kept away from the carrier's aliases, the
// stated uncertainty in line with the error, and the signal figures of a keying without a
// filter (SignalFiguresTest.cpp has the rest).
#include "lock/BeaconTracker.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

std::vector<SBeaconTrack> Track(const std::vector<int16_t>& signal, int nHoldHz = 0)
{
    CBeaconTracker tracker;
    tracker.Start();
    if (nHoldHz > 0)
        tracker.HoldAt(nHoldHz);
    std::vector<SBeaconTrack> tracks;
    std::vector<double> pass(BeaconFormat::kPassSamples);
    for (size_t nStart = 0; nStart + pass.size() <= signal.size(); nStart += pass.size())
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = signal[nStart + n];
        if (tracker.Feed(pass.data()))
            tracks.push_back(tracker.Last());
    }
    return tracks;
}

SBeaconOptions Beacon(double dCarrierHz, double dEbN0Db)
{
    SBeaconOptions options;
    options.dCarrierHz = dCarrierHz;
    options.bNoise = true;
    options.dEbN0Db = dEbN0Db;
    return options;
}

TEST(BeaconTracker, FollowsACarrierDriftingOneHertzASecondWithoutLag)
{
    for (double dDrift : {1.0, -1.0})
    {
        SBeaconOptions options = Beacon(1800.2, 16.0);
        options.dDriftHzPerSec = dDrift;
        const std::vector<SBeaconTrack> tracks =
            Track(SynthesizeBeacon(RandomBlocks(2, 3), options));
        ASSERT_GT(tracks.size(), 20u);
        int nLocked = 0;
        for (const SBeaconTrack& t : tracks)
        {
            if (t.dSeconds < 4.0)
                continue; // finding the carrier
            ASSERT_TRUE(t.bLocked) << t.dSeconds;
            ++nLocked;
            // Reported at the end of its second: the carrier then.
            EXPECT_NEAR(t.dHz, 1800.2 + dDrift * t.dSeconds, 0.5) << dDrift << " at " << t.dSeconds;
        }
        EXPECT_GT(nLocked, 15);
    }
}

TEST(BeaconTracker, StatedUncertaintyMatchesTheError)
{
    const double kCarrier = 2345.6;
    const std::vector<SBeaconTrack> tracks =
        Track(SynthesizeBeacon(RandomBlocks(3, 5), Beacon(kCarrier, 10.0)));
    double dSquares = 0.0, dStated = 0.0;
    int n = 0;
    for (const SBeaconTrack& t : tracks)
    {
        if (t.dSeconds < 4.0 || !t.bLocked || t.dSigmaHz <= 0.0)
            continue;
        dSquares += (t.dHz - kCarrier) * (t.dHz - kCarrier);
        dStated += t.dSigmaHz * t.dSigmaHz;
        ++n;
    }
    ASSERT_GT(n, 20);
    // A ratio of RMS values over n seconds: within a factor of 2 either way.
    const double dRatio = std::sqrt(dSquares / dStated);
    EXPECT_GT(dRatio, 0.5);
    EXPECT_LT(dRatio, 2.0);
}

TEST(BeaconTracker, AnUnfilteredKeyingsFiguresReadLowOrUnknownNeverHigh)
{
    // The generator's default keying has no filter, and its far sidelobes fold back across
    // 0 Hz and half the sample rate: the mirror image of the beacon's spectrum lies on the
    // noise everywhere, and the stronger the beacon the less of the noise shows. A weak
    // one reads true; a strong one low or unknown, never high.
    const struct
    {
        double dEbN0;
        double dLowestDb; // below the truth
    } cases[] = {{8.0, 1.0}, {16.0, 2.5}, {24.0, 4.0}};
    for (const auto& c : cases)
    {
        const std::vector<SBeaconTrack> tracks =
            Track(SynthesizeBeacon(RandomBlocks(2, 4), Beacon(1234.5, c.dEbN0)));
        const SBeaconTrack& last = tracks.back();
        ASSERT_TRUE(last.bLocked) << c.dEbN0;
        if (last.dEbN0Db == CSignalQuality::kNotMeasured)
        {
            EXPECT_GT(c.dEbN0, 16.0) << "a weak beacon is always measured";
            continue;
        }
        EXPECT_LT(last.dEbN0Db, c.dEbN0 + 0.5) << c.dEbN0;
        EXPECT_GT(last.dEbN0Db, c.dEbN0 - c.dLowestDb) << c.dEbN0;
        EXPECT_NEAR(last.dCn0DbHz, last.dEbN0Db + BeaconFormat::kBitRateDb, 1e-9);
    }
}

TEST(BeaconTracker, NoiseAloneNeverLocks)
{
    SBeaconOptions options = Beacon(1600.0, 10.0);
    options.nTimingOffset = 30 * BeaconFormat::kSampleRate; // 30 s of noise, then the beacon
    options.nIdleBefore = 0;
    std::vector<int16_t> signal = SynthesizeBeacon({}, options);
    signal.resize(options.nTimingOffset);
    for (const SBeaconTrack& t : Track(signal))
    {
        EXPECT_FALSE(t.bLocked) << t.dSeconds;
        EXPECT_EQ(t.dCn0DbHz, -99.0) << t.dSeconds; // no carrier measured
    }
}

TEST(BeaconTracker, AHeldFrequencyNeverLeadsToAnAlias)
{
    // Held one bit rate or one lobe away from the carrier, where differential detection
    // decodes or the spectrum shows power: the tracker never locks there, and once the
    // hold has found nothing it finds the carrier itself. Held near the carrier, it locks
    // at once.
    const std::vector<int16_t> signal = SynthesizeBeacon(RandomBlocks(1, 9), Beacon(1500.0, 16.0));
    for (int nHold : {1100, 1200, 1530, 1800, 1900})
    {
        int nLocked = 0;
        for (const SBeaconTrack& t : Track(signal, nHold))
        {
            if (!t.bLocked)
                continue;
            ++nLocked;
            EXPECT_NEAR(t.dHz, 1500.0, 0.5) << "held at " << nHold << ", at " << t.dSeconds;
        }
        EXPECT_GT(nLocked, 5) << "held at " << nHold;
    }
}

} // namespace
