#include "DemodulatorProbe.h"
#include "demod/CarrierLoop.h"
#include "demod/SymbolTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

const double kTwoPi = 8.0 * std::atan(1.0);

// Runs the timing for nSamples, giving slot s (= index mod 10) the amplitude
// pAmplitude[s]; returns the indices of the decision instants and, in pSlots, the
// sampling slot at each.
std::vector<int> RunTiming(CSymbolTiming& timing, int nSamples, const double* pAmplitude,
                           std::vector<int>* pSlots = nullptr)
{
    std::vector<int> instants;
    for (int n = 0; n < nSamples; ++n)
        if (timing.Advance(pAmplitude[n % 10], 0.0))
        {
            instants.push_back(n);
            if (pSlots)
                pSlots->push_back(timing.SampleSlot());
        }
    return instants;
}

TEST(SymbolTiming, ConstantEnergiesKeepSlotZeroAndGive800InstantsPerSecond)
{
    CSymbolTiming timing;
    const double flat[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    const std::vector<int> first = RunTiming(timing, 10, flat);
    EXPECT_EQ(timing.Slot(), 0);
    EXPECT_NEAR(timing.Clock(), 0.0, 1e-15);

    const std::vector<int> rest = RunTiming(timing, 7990, flat);
    EXPECT_EQ(first.size() + rest.size(), 800u);
    EXPECT_EQ(timing.SampleSlot(), 0);
    EXPECT_EQ(timing.BestSlot(), 0);
    for (int n : rest)
        EXPECT_EQ(n % 10, 0);
}

TEST(SymbolTiming, NewBestSlotTakesEffectHalfAPeriodAfterTheSamplingSlot)
{
    CSymbolTiming timing;
    const double peakAt3[10] = {1, 1, 1, 5, 1, 1, 1, 1, 1, 1};
    // First period: decision at slot 0; the boundary picks slot 3 as the best.
    // Second period: decision at slot 0 still, switch at slot 5.
    // Third period: decision at slot 3, 13 samples after the previous one.
    std::vector<int> slots;
    const std::vector<int> instants = RunTiming(timing, 30, peakAt3, &slots);
    ASSERT_EQ(instants.size(), 3u);
    EXPECT_EQ(instants[0], 0);
    EXPECT_EQ(instants[1], 10);
    EXPECT_EQ(instants[2], 23);
    EXPECT_EQ(slots, (std::vector<int>{0, 0, 3}));
}

TEST(SymbolTiming, TieBetweenSlotsPicksTheLowerOne)
{
    CSymbolTiming timing;
    const double tie[10] = {1, 1, 4, 1, 1, 1, 1, 4, 1, 1};
    RunTiming(timing, 10, tie);
    EXPECT_EQ(timing.BestSlot(), 2);
}

TEST(SymbolTiming, InstantsStayBetweenSixAndFifteenSamplesApart)
{
    // From slot 0, the energy peak at each slot in turn: the sampling slot moves there
    // half a period after where it samples, and the spacing at the move is the extreme.
    int nClosest = 100, nFarthest = 0;
    for (int nPeak = 0; nPeak < 10; ++nPeak)
    {
        double amplitude[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        amplitude[nPeak] = 5.0;
        CSymbolTiming timing;
        const std::vector<int> instants = RunTiming(timing, 200, amplitude);
        for (size_t n = 1; n < instants.size(); ++n)
        {
            nClosest = std::min(nClosest, instants[n] - instants[n - 1]);
            nFarthest = std::max(nFarthest, instants[n] - instants[n - 1]);
        }
        EXPECT_EQ(timing.SampleSlot(), nPeak);
    }
    EXPECT_EQ(nClosest, CSymbolTiming::kMinInstantSpacing);
    EXPECT_EQ(nFarthest, 15);
}

TEST(CarrierLoop, ErrorSmoothingDeadBandAndIncrementSteps)
{
    const double dIncStart = kTwoPi * 0.2;
    CCarrierLoop loop(dIncStart);

    // A steady rotation: S first leaves the dead band on the 37th call.
    int nFirstUpdate = 0;
    for (int nCall = 1; nCall <= 40 && !nFirstUpdate; ++nCall)
    {
        loop.Track(-1000.0, 1000.0);
        EXPECT_DOUBLE_EQ(loop.Correction(), loop.FreqError() * 0.0001);
        if (loop.Increment() != dIncStart)
            nFirstUpdate = nCall;
    }
    EXPECT_EQ(nFirstUpdate, 37);
    EXPECT_NEAR(loop.FreqError(), 5.067, 1e-3);
    EXPECT_DOUBLE_EQ(loop.Increment(), dIncStart + loop.FreqError() * 1e-6);
    EXPECT_DOUBLE_EQ(loop.Step(), loop.Increment() + loop.Correction());

    // Reversed data flips dot, and the same rotation gives the same error.
    CCarrierLoop twin(dIncStart);
    for (int nCall = 0; nCall < 37; ++nCall)
        twin.Track(1000.0, -1000.0);
    EXPECT_EQ(twin.FreqError(), loop.FreqError());

    // No rotation: S decays by 0.998 and the increment stays.
    EXPECT_GT(loop.FreqError(), 5.0);
    CCarrierLoop quiet(loop.Increment(), loop.Correction(), 4.0);
    quiet.Track(0.0, 1000.0);
    EXPECT_DOUBLE_EQ(quiet.FreqError(), 4.0 * 0.998);
    EXPECT_EQ(quiet.Increment(), loop.Increment());

    // A retune clears S and replaces the increment; the correction waits for Track.
    loop.Retune(1.0);
    EXPECT_EQ(loop.FreqError(), 0.0);
    EXPECT_EQ(loop.Increment(), 1.0);
    EXPECT_DOUBLE_EQ(loop.Correction(), twin.Correction());
}

TEST(CarrierLoop, DeadBandEdgesAndIncrementLimits)
{
    struct SCase
    {
        double dStartS;
        double dStartInc;
        double dCross;
        double dExpectedInc; // after one call
    };
    // Starting S chosen so that one call lands where wanted; the error term is
    // computed the way the loop does it.
    const double w = 0.00014194464158978;
    const SCase cases[] = {
        {(5.0 - 0.0) / 0.998, 1.0, 0.0, 1.0},  // S exactly 5.0: dead band
        {(-5.0 - 0.0) / 0.998, 1.0, 0.0, 1.0}, // S exactly -5.0: dead band
        {-60.0, 0.15701, 0.0, 0.157},          // pushed below the floor
        {60.0, 2.66999, 0.0, 2.67},            // pushed above the ceiling
        {10.0, 1.0, -1000.0, 1.0 + (10.0 * 0.998 + 1000.0 * w) * 1e-6},
    };
    for (const SCase& c : cases)
    {
        CCarrierLoop loop(c.dStartInc, 0.0, c.dStartS);
        loop.Track(c.dCross, 1000.0);
        EXPECT_DOUBLE_EQ(loop.Increment(), c.dExpectedInc) << c.dStartS;
    }
}

// The next buffer of a run of zero bits (opposite halves, no reversals) on a carrier of
// dHz; nSample counts the samples so far.
void FillZeroBits(std::vector<double>& buffer, int& nSample, double dHz)
{
    for (double& x : buffer)
    {
        ++nSample;
        const double dHalf = (nSample / 10) % 2 ? kTwoPi / 2 : 0.0;
        x = 4000.0 * std::cos(kTwoPi * dHz / 8000.0 * nSample + dHalf);
    }
}

TEST(CarrierLoop, PullsTowardsAnOffsetCarrierUntilTheDeadBand)
{
    // A carrier 20 Hz off the oscillator rotates the baseband vector by 18 degrees per
    // bit. The loop walks the increment towards it and stops inside its dead band, which
    // tolerates up to about 4 degrees (4.5 Hz) per bit.
    for (double dOffset : {20.0, -20.0})
    {
        CDemodulatorProbe demod;
        demod.Init(8000, 2048);
        std::vector<double> buffer(2048);
        SPassResult result;
        int nSample = 0;
        for (int nBuffer = 0; nBuffer < 40; ++nBuffer)
        {
            FillZeroBits(buffer, nSample, 1600.0 + dOffset);
            demod.ProcessBuffer(buffer.data(), result);
            if (nBuffer == 3)
            {
                EXPECT_GT(demod.m_CarrierLoop.FreqError() * dOffset, 0.0) << dOffset;
            }
        }
        EXPECT_NEAR(demod.GetFrequency(), 1600.0 + dOffset, 5.0) << dOffset;
        EXPECT_GT(std::abs(demod.GetFrequency() - 1600), 14) << dOffset;
    }
}

TEST(DebugValues, BelongToTheDemodulatorAndFollowItsLoops)
{
    // A carrier 20 Hz off keeps the carrier loop busy and the timing deciding.
    CDemodulatorProbe busy, idle;
    busy.Init(8000, 2048);
    idle.Init(8000, 2048);
    std::vector<double> buffer(2048);
    SPassResult result;
    int nSample = 0;
    for (int nBuffer = 0; nBuffer < 4; ++nBuffer)
    {
        FillZeroBits(buffer, nSample, 1620.0);
        busy.ProcessBuffer(buffer.data(), result);

        double dS = -1.0, dUnused = -1.0;
        const int nSlot = busy.GetDebugData(&dS, &dUnused);
        EXPECT_EQ(dS, busy.m_CarrierLoop.FreqError());
        EXPECT_NE(dS, 0.0);
        EXPECT_EQ(dUnused, 0.0);
        EXPECT_EQ(nSlot, busy.m_Timing.SampleSlot());
    }
    // The timing has moved off slot 0 on this signal; the other demodulator's values
    // are its own.
    EXPECT_NE(busy.m_Timing.SampleSlot(), 0);
    double dS = -1.0, dUnused = -1.0;
    EXPECT_EQ(idle.GetDebugData(&dS, &dUnused), 0);
    EXPECT_EQ(dS, 0.0);

    // The stop's carrier search writes the integer; the next decision overwrites it.
    busy.SetDebugValue(1234);
    EXPECT_EQ(busy.GetDebugData(&dS, &dUnused), 1234);
    busy.ProcessBuffer(buffer.data(), result);
    EXPECT_EQ(busy.GetDebugData(&dS, &dUnused), busy.m_Timing.SampleSlot());
}

} // namespace
