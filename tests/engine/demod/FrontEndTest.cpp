#include "DemodulatorProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

const double kTwoPi = 8.0 * std::atan(1.0);

TEST(DemodulatorFrontEnd, SilenceAfterInitAdvancesNcoByNominalStepAndReads1600)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    std::vector<double> silence(2048, 0.0);

    EXPECT_EQ(demod.ProcessBuffer(silence.data()), 0);
    EXPECT_EQ(demod.GetFrequency(), 1600);
    // 2048 steps of 0.4 pi: the phase is wrapped into (0, 2 pi] along the way.
    double dExpected = 0.0;
    for (int n = 0; n < 2048; ++n)
    {
        dExpected += kTwoPi * 0.2;
        if (dExpected > kTwoPi)
            dExpected -= kTwoPi;
    }
    EXPECT_DOUBLE_EQ(demod.m_dPhase, dExpected);
    EXPECT_GT(demod.m_dPhase, 0.0);
    EXPECT_LE(demod.m_dPhase, kTwoPi);
}

TEST(DemodulatorFrontEnd, ToneAtNcoFrequencyGivesSteadyVectorOfFilterGain)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    const double dAmplitude = 4000.0;
    std::vector<double> tone(2048);
    int nSample = 0;
    for (int nBuffer = 0; nBuffer < 4; ++nBuffer)
    {
        for (double& x : tone)
        {
            ++nSample;
            x = dAmplitude * std::cos(kTwoPi * 0.2 * nSample);
        }
        demod.ProcessBuffer(tone.data());
    }
    // Half the amplitude (the mixer's other image is filtered off) times the FIR's
    // gain at 0 Hz; the IIR sections have unit gain there.
    const double dExpected = 0.5 * dAmplitude * 0.9656;
    for (int nSlot = 0; nSlot < 10; ++nSlot)
        EXPECT_NEAR(std::sqrt(demod.m_dEnergy[nSlot]), dExpected, dExpected * 2e-3) << nSlot;
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_NEAR(std::hypot(demod.m_dI[n], demod.m_dQ[n]), dExpected, dExpected * 1e-3);
        EXPECT_NEAR(std::atan2(demod.m_dQ[n], demod.m_dI[n]),
                    std::atan2(demod.m_dQ[0], demod.m_dI[0]), 1e-5);
    }
    // A pure carrier with no phase change keeps the loop all but quiet.
    EXPECT_NEAR(demod.m_dFreqError, 0.0, 0.01);
    EXPECT_EQ(demod.GetFrequency(), 1600);
}

TEST(DemodulatorFrontEnd, MatchesDirectFormReferenceOfMixerAndFilters)
{
    // An independent model of the front end: mixer, the FIR as a plain convolution,
    // the IIR as direct-form-I difference equations, then the per-slot energies.
    const double kHalf[11] = {-0.00039171975, -0.0035452392, -0.010823429, -0.021086277,
                              -0.027422866,   -0.018390751,  0.016085453,  0.076403237,
                              0.14856133,     0.20793765,    0.23097343};
    double h[21];
    for (int k = 0; k < 21; ++k)
        h[k] = kHalf[k <= 10 ? k : 20 - k];
    const double b0 = 0.18280856, b1 = 0.18280856, a1 = -0.63438288;
    const double c0 = 0.03928822, c1 = 0.07857644, c2 = 0.03928822;
    const double d1 = -1.49159444, d2 = 0.64874732;

    const int nSamples = 2048;
    std::vector<double> x(nSamples);
    unsigned nSeed = 12345;
    for (double& v : x)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        // Small enough that the carrier loop stays idle and the NCO keeps its step.
        v = double(int(nSeed >> 16) % 101 - 50);
    }

    std::vector<double> mixI(nSamples), mixQ(nSamples);
    double dPhase = 0.0;
    for (int n = 0; n < nSamples; ++n)
    {
        dPhase += kTwoPi * 0.2;
        if (dPhase > kTwoPi)
            dPhase -= kTwoPi;
        mixI[n] = x[n] * std::cos(dPhase);
        mixQ[n] = x[n] * std::sin(dPhase);
    }
    auto filter = [&](const std::vector<double>& in)
    {
        std::vector<double> fir(nSamples), first(nSamples), out(nSamples);
        for (int n = 0; n < nSamples; ++n)
        {
            double acc = 0.0;
            for (int a = 0; a <= 20 && a <= n; ++a)
                acc += h[a] * in[n - a];
            fir[n] = acc;
            first[n] = b0 * fir[n] + (n ? b1 * fir[n - 1] - a1 * first[n - 1] : 0.0);
            out[n] = c0 * first[n] + (n ? c1 * first[n - 1] - d1 * out[n - 1] : 0.0) +
                     (n > 1 ? c2 * first[n - 2] - d2 * out[n - 2] : 0.0);
        }
        return out;
    };
    const std::vector<double> zI = filter(mixI), zQ = filter(mixQ);
    double dEnergy[10] = {};
    for (int n = 0; n < nSamples; ++n)
        dEnergy[n % 10] = (zI[n] * zI[n] + zQ[n] * zQ[n]) * 0.01 + dEnergy[n % 10] * 0.99;

    CDemodulatorProbe demod;
    demod.Init(8000, nSamples, nullptr);
    demod.ProcessBuffer(x.data());
    for (int nSlot = 0; nSlot < 10; ++nSlot)
        EXPECT_NEAR(demod.m_dEnergy[nSlot], dEnergy[nSlot], dEnergy[nSlot] * 1e-9) << nSlot;
}

TEST(DemodulatorFrontEnd, SetFrequencyCases)
{
    struct SCase
    {
        const char* name;
        int bSearching;
        int bBadBlock;
        int nFrequency;
        int bForce;
        bool bApplied; // state reset to 0
        bool bRetuned; // increment and frequency replaced
    };
    const SCase cases[] = {
        {"forced new frequency", 0, 0, 2000, 1, true, true},
        {"forced same frequency resets state only", 0, 0, 1600, 1, true, false},
        {"afc while neither flag is set", 0, 0, 2000, 0, false, false},
        {"afc while searching", 1, 0, 2000, 0, true, true},
        {"afc after a bad block", 0, 1, 1700, 0, true, true},
        {"afc with no carrier found", 1, 1, -1, 0, false, false},
        {"afc with zero", 1, 0, 0, 0, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDemodulatorProbe demod;
        demod.Init(8000, 2048, nullptr);
        demod.m_bSearching = c.bSearching;
        demod.m_bBadBlock = c.bBadBlock;
        demod.m_nState = 2;
        demod.m_dFreqError = 3.0;
        demod.m_dPhaseCorr = 0.001;
        demod.m_dPhase = 1.25;
        const double dIncBefore = demod.m_dPhaseInc;

        EXPECT_EQ(demod.SetFrequency(c.nFrequency, c.bForce), c.nFrequency);
        EXPECT_EQ(demod.m_nState, c.bApplied ? 0 : 2);
        if (c.bRetuned)
        {
            EXPECT_EQ(demod.GetFrequency(), c.nFrequency);
            EXPECT_DOUBLE_EQ(demod.m_dPhaseInc, kTwoPi * c.nFrequency / 8000.0);
            EXPECT_EQ(demod.m_dFreqError, 0.0);
        }
        else
        {
            EXPECT_EQ(demod.GetFrequency(), 1600);
            EXPECT_EQ(demod.m_dPhaseInc, dIncBefore);
            EXPECT_EQ(demod.m_dFreqError, 3.0);
        }
        // Neither the correction nor the NCO phase is touched by a retune.
        EXPECT_EQ(demod.m_dPhaseCorr, 0.001);
        EXPECT_EQ(demod.m_dPhase, 1.25);
    }
}

TEST(DemodulatorFrontEnd, ReadoutIncludesCorrectionAndRoundsHalfUp)
{
    struct SCase
    {
        double dHz;
        int nExpected;
    };
    for (const SCase& c : {SCase{1234.5, 1235}, SCase{1234.49, 1234}, SCase{2000.0, 2000}})
    {
        CDemodulatorProbe demod;
        demod.Init(8000, 0, nullptr);
        // Split the frequency between increment and correction, as the loop does.
        demod.m_dPhaseCorr = kTwoPi * 0.25 / 8000.0;
        demod.m_dPhaseInc = kTwoPi * (c.dHz - 0.25) / 8000.0;
        EXPECT_EQ(demod.ProcessBuffer(nullptr), 0);
        EXPECT_EQ(demod.GetFrequency(), c.nExpected) << c.dHz;
    }
}

TEST(DemodulatorFrontEnd, InitKeepsTuningAndRepeatedInitChangesNothingMore)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    // Dirty the receive state.
    std::vector<double> noise(2048);
    for (size_t n = 0; n < noise.size(); ++n)
        noise[n] = 3000.0 * std::sin(0.37 * n * n);
    demod.ProcessBuffer(noise.data());
    demod.SetFrequency(2000, 1);
    demod.m_dPhaseCorr = 0.002;
    demod.m_bDataTurn = 0;
    demod.m_nVectorIdx = 6;

    demod.Init(8000, 2048, nullptr);
    auto snapshot = [](const CDemodulatorProbe& d)
    {
        std::vector<double> v = {d.m_dPhase,
                                 d.m_dPhaseInc,
                                 d.m_dPhaseCorr,
                                 d.m_dFreqError,
                                 d.m_dTimingClock,
                                 double(d.m_nTapIdx),
                                 double(d.m_nState),
                                 double(d.m_bSearching),
                                 double(d.m_bDataTurn),
                                 double(d.m_nVectorIdx),
                                 double(d.m_nAltReg),
                                 double(d.m_nDataReg),
                                 double(d.m_nSlot),
                                 double(d.m_nSampleSlot),
                                 double(d.m_nBestSlot),
                                 double(d.GetFrequency())};
        for (int n = 0; n < 10; ++n)
            v.push_back(d.m_dEnergy[n]);
        for (int n = 0; n < 16; ++n)
            v.push_back(d.m_nVector[n]);
        for (int n = 0; n < 21; ++n)
            v.push_back(d.m_dTaps[n][0] + d.m_dTaps[n][1]);
        return v;
    };
    const std::vector<double> once = snapshot(demod);
    demod.Init(8000, 2048, nullptr);
    EXPECT_EQ(snapshot(demod), once);

    EXPECT_EQ(demod.GetFrequency(), 2000);
    EXPECT_EQ(demod.m_dPhaseCorr, 0.002);
    EXPECT_EQ(demod.m_bDataTurn, 0);
    EXPECT_EQ(demod.m_nVectorIdx, 6);
    EXPECT_EQ(demod.m_dPhase, 0.0);
    EXPECT_EQ(demod.m_nTapIdx, 20);
    EXPECT_EQ(demod.m_bSearching, 1);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(demod.m_nVector[n], 1);
}

} // namespace
