#include "DemodulatorProbe.h"
#include "demod/DebugValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Runs RecoverTiming for nSamples, giving slot s (= index mod 10) the amplitude
// pAmplitude[s]; returns the indices of the decision instants.
std::vector<int> RunTiming(CDemodulatorProbe& demod, int nSamples, const double* pAmplitude)
{
    std::vector<int> instants;
    for (int n = 0; n < nSamples; ++n)
        if (demod.RecoverTiming(pAmplitude[n % 10], 0.0))
            instants.push_back(n);
    return instants;
}

TEST(SymbolTiming, ConstantEnergiesKeepSlotZeroAndGive800InstantsPerSecond)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    const double flat[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    const std::vector<int> first = RunTiming(demod, 10, flat);
    EXPECT_EQ(demod.m_nSlot, 0);
    EXPECT_NEAR(demod.m_dTimingClock, 0.0, 1e-15);

    const std::vector<int> rest = RunTiming(demod, 7990, flat);
    EXPECT_EQ(first.size() + rest.size(), 800u);
    EXPECT_EQ(demod.m_nSampleSlot, 0);
    EXPECT_EQ(demod.m_nBestSlot, 0);
    for (int n : rest)
        EXPECT_EQ(n % 10, 0);
}

TEST(SymbolTiming, NewBestSlotTakesEffectHalfAPeriodAfterTheSamplingSlot)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    const double peakAt3[10] = {1, 1, 1, 5, 1, 1, 1, 1, 1, 1};
    // First period: decision at slot 0; the boundary picks slot 3 as the best.
    // Second period: decision at slot 0 still, switch at slot 5.
    // Third period: decision at slot 3, 13 samples after the previous one.
    const std::vector<int> instants = RunTiming(demod, 30, peakAt3);
    ASSERT_EQ(instants.size(), 3u);
    EXPECT_EQ(instants[0], 0);
    EXPECT_EQ(instants[1], 10);
    EXPECT_EQ(instants[2], 23);
    EXPECT_EQ(DebugValues().m_nValue.load(), 3);
}

TEST(SymbolTiming, TieBetweenSlotsPicksTheLowerOne)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    const double tie[10] = {1, 1, 4, 1, 1, 1, 1, 4, 1, 1};
    RunTiming(demod, 10, tie);
    EXPECT_EQ(demod.m_nBestSlot, 2);
}

TEST(CarrierLoop, ErrorSmoothingDeadBandAndIncrementSteps)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    const double dIncStart = demod.m_dPhaseInc;

    // A steady rotation: S first leaves the dead band on the 37th call.
    int nFirstUpdate = 0;
    for (int nCall = 1; nCall <= 40 && !nFirstUpdate; ++nCall)
    {
        demod.TrackCarrier(-1000.0, 1000.0);
        EXPECT_DOUBLE_EQ(demod.m_dPhaseCorr, demod.m_dFreqError * 0.0001);
        if (demod.m_dPhaseInc != dIncStart)
            nFirstUpdate = nCall;
    }
    EXPECT_EQ(nFirstUpdate, 37);
    EXPECT_NEAR(demod.m_dFreqError, 5.067, 1e-3);
    EXPECT_DOUBLE_EQ(demod.m_dPhaseInc, dIncStart + demod.m_dFreqError * 1e-6);
    EXPECT_EQ(DebugValues().m_dFreqError.load(), demod.m_dFreqError);

    // Reversed data flips dot, and the same rotation gives the same error.
    CDemodulatorProbe twin;
    twin.Init(8000, 2048, nullptr);
    for (int nCall = 0; nCall < 37; ++nCall)
        twin.TrackCarrier(1000.0, -1000.0);
    EXPECT_EQ(twin.m_dFreqError, demod.m_dFreqError);

    // No rotation: S decays by 0.998 and the increment stays.
    const double dS = demod.m_dFreqError;
    demod.m_dFreqError = 4.0;
    const double dInc = demod.m_dPhaseInc;
    demod.TrackCarrier(0.0, 1000.0);
    EXPECT_DOUBLE_EQ(demod.m_dFreqError, 4.0 * 0.998);
    EXPECT_EQ(demod.m_dPhaseInc, dInc);
    EXPECT_GT(dS, 5.0);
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
        CDemodulatorProbe demod;
        demod.Init(8000, 2048, nullptr);
        demod.m_dFreqError = c.dStartS;
        demod.m_dPhaseInc = c.dStartInc;
        demod.TrackCarrier(c.dCross, 1000.0);
        EXPECT_DOUBLE_EQ(demod.m_dPhaseInc, c.dExpectedInc) << c.dStartS;
    }
}

TEST(CarrierLoop, PullsTowardsAnOffsetCarrierUntilTheDeadBand)
{
    // A carrier 20 Hz off the NCO rotates the baseband vector by 18 degrees per bit.
    // The loop walks the increment towards it and stops inside its dead band, which
    // tolerates up to about 4 degrees (4.5 Hz) per bit.
    const double kTwoPi = 8.0 * std::atan(1.0);
    for (double dOffset : {20.0, -20.0})
    {
        CDemodulatorProbe demod;
        demod.Init(8000, 2048, nullptr);
        std::vector<double> buffer(2048);
        int nSample = 0;
        for (int nBuffer = 0; nBuffer < 40; ++nBuffer)
        {
            for (double& x : buffer)
            {
                ++nSample;
                // Opposite halves and no reversals: a run of zero bits.
                const double dHalf = (nSample / 10) % 2 ? kTwoPi / 2 : 0.0;
                x = 4000.0 * std::cos(kTwoPi * (1600.0 + dOffset) / 8000.0 * nSample + dHalf);
            }
            demod.ProcessBuffer(buffer.data());
            if (nBuffer == 3)
            {
                EXPECT_GT(demod.m_dFreqError * dOffset, 0.0) << dOffset;
            }
        }
        EXPECT_NEAR(demod.GetFrequency(), 1600.0 + dOffset, 5.0) << dOffset;
        EXPECT_GT(std::abs(demod.GetFrequency() - 1600), 14) << dOffset;
    }
}

} // namespace
