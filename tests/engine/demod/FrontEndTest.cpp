/*
 * Checks the front end that mixes samples down with an oscillator and low-pass filters them, first
 * alone and then inside the demodulator. Samples go in through Step after BeginBuffer; the I/Q
 * pairs that come out are compared with constants, with a reference model or with a second run,
 * and the same input sent through a demodulator probe must leave matching slot energies. The later
 * tests cover what surrounds the oscillator: retuning by SetFrequency, the frequency readout, and
 * which state Init clears or keeps. They read and overwrite the probe's parts directly, so they
 * depend on the order Init, ProcessBuffer, then inspection.
 */
#include "demod/FrontEnd.h"
#include "DemodulatorProbe.h"
#include "FramerFeed.h"
#include "demod/CarrierLoop.h"
#include "demod/SymbolTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// atan(1) is a quarter of pi, so eight of them make a full turn.
const double kTwoPi = 8.0 * std::atan(1.0);
const double kNominalStep = kTwoPi * 0.2; // 1600 Hz at 8000 samples/s

TEST(DemodulatorFrontEnd, SilenceAfterInitAdvancesNcoByNominalStepAndReads1600)
{
    CDemodulatorProbe demod;
    demod.Init(8000, 2048);
    std::vector<double> silence(2048, 0.0);
    SPassResult result;

    EXPECT_EQ(demod.ProcessBuffer(silence.data(), result), 0);
    EXPECT_EQ(demod.GetFrequency(), 1600);
    // 2048 steps of 0.4 pi: the phase is wrapped into (0, 2 pi] along the way.
    double dExpected = 0.0;
    // 2048 steps of a fifth of a turn are 409.6 turns, so the phase should end near 0.6 of a turn,
    // 1.2 pi. Every fifth step lands almost exactly on 2 pi, where rounding decides whether it
    // wraps. The model therefore repeats the additions and the strict comparison one by one; a
    // single multiplication and remainder would round differently.
    for (int n = 0; n < 2048; ++n)
    {
        dExpected += kNominalStep;
        if (dExpected > kTwoPi)
            dExpected -= kTwoPi;
    }
    EXPECT_DOUBLE_EQ(demod.m_FrontEnd.Phase(), dExpected);
    EXPECT_GT(demod.m_FrontEnd.Phase(), 0.0);
    EXPECT_LE(demod.m_FrontEnd.Phase(), kTwoPi);
}

TEST(DemodulatorFrontEnd, ToneAtNcoFrequencyGivesSteadyVectorOfFilterGain)
{
    // With these numbers the expected length is 0.5 * 4000 * 0.9656 = 1931.2.
    const double dAmplitude = 4000.0;
    // Half the amplitude (the mixer's other image is filtered off) times the FIR's
    // gain at 0 Hz; the IIR sections have unit gain there.
    const double dExpected = 0.5 * dAmplitude * 0.9656;

    CFrontEnd frontEnd;
    frontEnd.BeginBuffer(kNominalStep);
    double dSettledAngle = 0.0;
    // Counting starts at 1 because the oscillator advances before it mixes: the first sample
    // already meets a phase of one step, so tone and oscillator stay aligned.
    for (int n = 1; n <= 4 * 2048; ++n)
    {
        const auto [dI, dQ] = frontEnd.Step(dAmplitude * std::cos(kNominalStep * n), kNominalStep);
        // By sample 1000 the filters' start-up transient has died away. The angle seen here is the
        // reference for the rest of the run, so a slow drift between tone and oscillator would
        // show up as well as a jump.
        if (n == 1000)
            dSettledAngle = std::atan2(dQ, dI);
        if (n >= 1000)
        {
            ASSERT_NEAR(std::hypot(dI, dQ), dExpected, dExpected * 1e-3) << n;
            ASSERT_NEAR(std::atan2(dQ, dI), dSettledAngle, 1e-5) << n;
        }
    }

    // In the demodulator: the same length in every slot's energy, and a pure carrier
    // with no phase change keeps the carrier loop all but quiet.
    CDemodulatorProbe demod;
    demod.Init(8000, 2048);
    std::vector<double> tone(2048);
    SPassResult result;
    // The sample count runs on across the buffers, so the tone has no phase jump at their borders.
    // Restarting it for each buffer would look like a phase change to the carrier loop.
    int nSample = 0;
    for (int nBuffer = 0; nBuffer < 4; ++nBuffer)
    {
        for (double& x : tone)
            x = dAmplitude * std::cos(kNominalStep * ++nSample);
        demod.ProcessBuffer(tone.data(), result);
    }
    // An energy is a running average of squared lengths, hence the root. Each slot gets about 819
    // of the 8192 samples, and 0.99 to that power is about 0.0003, so hardly anything of the zero
    // start is left within the tolerance.
    for (int nSlot = 0; nSlot < 10; ++nSlot)
        EXPECT_NEAR(std::sqrt(demod.m_Timing.Energy(nSlot)), dExpected, dExpected * 2e-3) << nSlot;
    EXPECT_NEAR(demod.m_CarrierLoop.FreqError(), 0.0, 0.01);
    EXPECT_EQ(demod.GetFrequency(), 1600);
}

TEST(DemodulatorFrontEnd, MatchesDirectFormReferenceOfMixerAndFilters)
{
    // An independent model of the front end: mixer, the FIR as a plain convolution,
    // the IIR as direct-form-I difference equations, then the per-slot energies.
    const double kHalf[11] = {-0.00039171975, -0.0035452392, -0.010823429, -0.021086277,
                              -0.027422866,   -0.018390751,  0.016085453,  0.076403237,
                              0.14856133,     0.20793765,    0.23097343};
    // The 21 taps are symmetric about tap 10, so 11 values are enough: tap 11 takes kHalf[9] and
    // tap 20 takes kHalf[0].
    double h[21];
    for (int k = 0; k < 21; ++k)
        h[k] = kHalf[k <= 10 ? k : 20 - k];
    // First-order section, then second-order section. Each has a gain of 1 at 0 Hz: (b0 + b1) / (1
    // + a1) = 0.36561712 / 0.36561712, and likewise 0.15715288 / 0.15715288 for the second.
    const double b0 = 0.18280856, b1 = 0.18280856, a1 = -0.63438288;
    const double c0 = 0.03928822, c1 = 0.07857644, c2 = 0.03928822;
    const double d1 = -1.49159444, d2 = 0.64874732;

    const int nSamples = 2048;
    std::vector<double> x(nSamples);
    unsigned nSeed = 12345;
    for (double& v : x)
    {
        // A fixed seed gives the same input on every run. Unsigned overflow wraps by definition,
        // and after the shift the value fits in 16 bits, so the remainder is 0 to 100 and the
        // sample -50 to 50.
        nSeed = nSeed * 1103515245u + 12345u;
        v = double(int(nSeed >> 16) % 101 - 50);
    }

    std::vector<double> mixI(nSamples), mixQ(nSamples);
    double dPhase = 0.0;
    for (int n = 0; n < nSamples; ++n)
    {
        // The step is added before mixing, in the same order as in the front end. Mixing first
        // would turn every output by one step and fail the comparison.
        dPhase += kNominalStep;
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
            // Stopping at a == n treats everything before the first sample as zero, which matches
            // a front end with an empty history.
            for (int a = 0; a <= 20 && a <= n; ++a)
                acc += h[a] * in[n - a];
            fir[n] = acc;
            // The n ? and n > 1 guards do the same for the recursive sections: missing earlier
            // inputs and outputs count as zero.
            first[n] = b0 * fir[n] + (n ? b1 * fir[n - 1] - a1 * first[n - 1] : 0.0);
            out[n] = c0 * first[n] + (n ? c1 * first[n - 1] - d1 * out[n - 1] : 0.0) +
                     (n > 1 ? c2 * first[n - 2] - d2 * out[n - 2] : 0.0);
        }
        return out;
    };
    const std::vector<double> zI = filter(mixI), zQ = filter(mixQ);
    double dScale = 0.0;
    for (int n = 0; n < nSamples; ++n)
        dScale = std::max(dScale, std::hypot(zI[n], zQ[n]));

    // The front end sample by sample, its output through the symbol timing.
    CFrontEnd frontEnd;
    CSymbolTiming timing;
    frontEnd.BeginBuffer(kNominalStep);
    for (int n = 0; n < nSamples; ++n)
    {
        const auto [dI, dQ] = frontEnd.Step(x[n], kNominalStep);
        ASSERT_NEAR(dI, zI[n], dScale * 1e-9) << n;
        ASSERT_NEAR(dQ, zQ[n], dScale * 1e-9) << n;
        timing.Advance(dI, dQ);
    }
    double dEnergy[10] = {};
    // Sample n belongs to slot n % 10 because the timing starts at slot 0 and moves on one slot
    // per sample. Each new energy enters with weight 0.01.
    for (int n = 0; n < nSamples; ++n)
        dEnergy[n % 10] = (zI[n] * zI[n] + zQ[n] * zQ[n]) * 0.01 + dEnergy[n % 10] * 0.99;
    for (int nSlot = 0; nSlot < 10; ++nSlot)
        EXPECT_NEAR(timing.Energy(nSlot), dEnergy[nSlot], dEnergy[nSlot] * 1e-9) << nSlot;

    // The demodulator's own front end on the same input: small enough that the carrier
    // loop stays idle and the oscillator keeps its step.
    CDemodulatorProbe demod;
    demod.Init(8000, nSamples);
    SPassResult result;
    demod.ProcessBuffer(x.data(), result);
    for (int nSlot = 0; nSlot < 10; ++nSlot)
        EXPECT_NEAR(demod.m_Timing.Energy(nSlot), dEnergy[nSlot], dEnergy[nSlot] * 1e-9) << nSlot;
}

TEST(DemodulatorFrontEnd, ResetStartsTheFiltersAfreshAndRepeatedResetChangesNothingMore)
{
    // 500 samples overwrite the 21-tap history many times, so the filters hold plenty for Reset to
    // clear.
    std::vector<double> noise(500), probe(300);
    for (size_t n = 0; n < noise.size(); ++n)
        noise[n] = 3000.0 * std::sin(0.37 * n * n);
    for (size_t n = 0; n < probe.size(); ++n)
        probe[n] = 2000.0 * std::cos(0.11 * n) + 500.0 * std::sin(0.9 * n);

    auto run = [&](CFrontEnd& frontEnd, double dStep)
    {
        std::vector<double> out;
        frontEnd.BeginBuffer(dStep);
        for (double x : probe)
        {
            const auto [dI, dQ] = frontEnd.Step(x, dStep);
            out.push_back(dI);
            out.push_back(dQ);
        }
        return out;
    };
    CFrontEnd fresh;
    EXPECT_EQ(fresh.Phase(), 0.0);
    EXPECT_EQ(fresh.TapIndex(), 20);
    const std::vector<double> expected = run(fresh, 1.1);

    for (int nResets : {1, 2})
    {
        CFrontEnd used;
        used.BeginBuffer(0.7);
        for (double x : noise)
            used.Step(x, 0.7);
        for (int n = 0; n < nResets; ++n)
            used.Reset();
        EXPECT_EQ(used.Phase(), 0.0);
        EXPECT_EQ(used.TapIndex(), 20);
        // The comparison is exact, with no tolerance: equal state and equal input give identical
        // doubles, so any residue left in a filter shows.
        EXPECT_EQ(run(used, 1.1), expected) << nResets;
    }
}

// The demodulator in a situation of its framer: synchronised, just onto the idle
// pattern (still searching), or just past a block with a bad CRC.
enum class EFramerSituation
{
    Synced,
    JustFoundIdle,
    AfterBadBlock,
};

// Returns void because the fatal ASSERT macros need that. The bytes 0x50 bring the framer to state
// 1, and the four sync bytes after them to state 2.
void SetUpFramer(CBlockFramer& framer, EFramerSituation situation)
{
    framer.Reset();
    switch (situation)
    {
    case EFramerSituation::Synced:
        FeedDataBytes(framer, {0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30});
        ASSERT_EQ(framer.State(), 2);
        break;
    case EFramerSituation::JustFoundIdle:
        FeedDataBytes(framer, {0x50, 0x50, 0x50, 0x50});
        ASSERT_EQ(framer.State(), 1);
        ASSERT_TRUE(framer.IsSearching());
        break;
    case EFramerSituation::AfterBadBlock:
        FeedDataBytes(framer, {0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30});
        for (int n = 0; n < 515; ++n)
            FeedDataByte(framer, 0x01); // a CRC that does not fit
        ASSERT_EQ(framer.State(), 1);
        ASSERT_TRUE(framer.HasBadBlock());
        break;
    }
}

TEST(DemodulatorFrontEnd, SetFrequencyCases)
{
    struct SCase
    {
        const char* name;
        EFramerSituation situation;
        bool bSearching;
        bool bBadBlock;
        int nFrequency;
        int bForce;
        bool bApplied; // state reset to 0
        bool bRetuned; // increment and frequency replaced
    };
    // A forced call always resets the framer state. An unforced one needs a positive frequency and
    // either the searching or the bad-block flag. Tuning is replaced only when the call is applied
    // and the frequency differs from the current 1600.
    const SCase cases[] = {
        {"forced new frequency", EFramerSituation::Synced, false, false, 2000, 1, true, true},
        {"forced same frequency resets state only", EFramerSituation::Synced, false, false, 1600, 1,
         true, false},
        {"afc while neither flag is set", EFramerSituation::Synced, false, false, 2000, 0, false,
         false},
        {"afc while searching", EFramerSituation::JustFoundIdle, true, false, 2000, 0, true, true},
        {"afc after a bad block", EFramerSituation::AfterBadBlock, false, true, 1700, 0, true,
         true},
        {"afc with no carrier found", EFramerSituation::AfterBadBlock, false, true, -1, 0, false,
         false},
        {"afc with zero", EFramerSituation::JustFoundIdle, true, false, 0, 0, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDemodulatorProbe demod;
        demod.Init(8000, 2048);
        // Silence moves the oscillator's phase away from 0 and leaves the loop alone.
        std::vector<double> silence(2048, 0.0);
        SPassResult result;
        demod.ProcessBuffer(silence.data(), result);
        const double dPhase = demod.m_FrontEnd.Phase();
        // A phase of 0 could not show later whether the retune kept it or cleared it.
        ASSERT_NE(dPhase, 0.0);

        SetUpFramer(demod.m_Framer, c.situation);
        const int nStateBefore = demod.m_Framer.State();
        ASSERT_NE(nStateBefore, 0);
        EXPECT_EQ(demod.IsSearching(), c.bSearching);
        EXPECT_EQ(demod.HasBadBlock(), c.bBadBlock);
        const double dIncBefore = demod.m_CarrierLoop.Increment();
        // Recognisable values for correction and frequency error let the checks below tell a
        // cleared field from an untouched one.
        demod.m_CarrierLoop = CCarrierLoop(dIncBefore, 0.001, 3.0);

        // The requested value comes back even when the call is refused, so -1 returns -1.
        EXPECT_EQ(demod.SetFrequency(c.nFrequency, c.bForce), c.nFrequency);
        EXPECT_EQ(demod.m_Framer.State(), c.bApplied ? 0 : nStateBefore);
        if (c.bRetuned)
        {
            EXPECT_EQ(demod.GetFrequency(), c.nFrequency);
            EXPECT_DOUBLE_EQ(demod.m_CarrierLoop.Increment(), kTwoPi * c.nFrequency / 8000.0);
            EXPECT_EQ(demod.m_CarrierLoop.FreqError(), 0.0);
        }
        else
        {
            EXPECT_EQ(demod.GetFrequency(), 1600);
            EXPECT_EQ(demod.m_CarrierLoop.Increment(), dIncBefore);
            EXPECT_EQ(demod.m_CarrierLoop.FreqError(), 3.0);
        }
        // Neither the correction nor the oscillator's phase is touched by a retune.
        EXPECT_EQ(demod.m_CarrierLoop.Correction(), 0.001);
        EXPECT_EQ(demod.m_FrontEnd.Phase(), dPhase);
    }
}

TEST(DemodulatorFrontEnd, ReadoutIncludesCorrectionAndRoundsHalfUp)
{
    struct SCase
    {
        double dHz;
        int nExpected;
    };
    // 1234.5 is built as 1234.25 Hz of increment plus 0.25 Hz of correction, and reads 1235. A
    // readout that ignored the correction would give 1234.
    for (const SCase& c : {SCase{1234.5, 1235}, SCase{1234.49, 1234}, SCase{2000.0, 2000}})
    {
        // Split the frequency between increment and correction, as the loop does.
        const CCarrierLoop loop(kTwoPi * (c.dHz - 0.25) / 8000.0, kTwoPi * 0.25 / 8000.0);
        EXPECT_EQ(loop.FrequencyHz(8000.0), c.nExpected) << c.dHz;

        // The demodulator reads it out after every buffer, even an empty one.
        CDemodulatorProbe demod;
        // With a buffer length of 0 no sample is read, which is why the null pointer below is
        // acceptable.
        demod.Init(8000, 0);
        demod.m_CarrierLoop = loop;
        SPassResult result;
        EXPECT_EQ(demod.ProcessBuffer(nullptr, result), 0);
        EXPECT_EQ(demod.GetFrequency(), c.nExpected) << c.dHz;
    }
}

TEST(DemodulatorFrontEnd, InitKeepsTuningAndRepeatedInitChangesNothingMore)
{
    std::vector<double> noise(2048);
    for (size_t n = 0; n < noise.size(); ++n)
        noise[n] = 3000.0 * std::sin(0.37 * n * n);
    SPassResult result;

    // Two demodulators dirtied alike, with the alternation and the scope's write
    // position away from where they start.
    auto dirty = [&](CDemodulatorProbe& demod)
    {
        demod.Init(8000, 2048);
        demod.ProcessBuffer(noise.data(), result);
        demod.SetFrequency(2000, 1);
        // Only the correction is replaced, so that its survival through Init can be checked.
        demod.m_CarrierLoop =
            CCarrierLoop(demod.m_CarrierLoop.Increment(), 0.002, demod.m_CarrierLoop.FreqError());
        while (demod.m_Framer.IsDataTurn())
            demod.m_Framer.Take(1.0);
        while (demod.m_Scope.Index() != 6)
            demod.m_Scope.Show(0.0, 20000.0);
    };
    CDemodulatorProbe once, twice;
    dirty(once);
    dirty(twice);
    once.Init(8000, 2048);
    twice.Init(8000, 2048);
    twice.Init(8000, 2048);

    for (CDemodulatorProbe* pDemod : {&once, &twice})
    {
        CDemodulatorProbe& demod = *pDemod;
        // The stored value is still the one SetFrequency wrote. The correction of 0.002 is worth
        // about 2.5 Hz and would enter the readout only with the next buffer.
        EXPECT_EQ(demod.GetFrequency(), 2000);
        EXPECT_DOUBLE_EQ(demod.m_CarrierLoop.Increment(), kTwoPi * 0.25);
        EXPECT_EQ(demod.m_CarrierLoop.Correction(), 0.002);
        EXPECT_EQ(demod.m_CarrierLoop.FreqError(), 0.0);
        EXPECT_FALSE(demod.m_Framer.IsDataTurn());
        EXPECT_EQ(demod.m_Scope.Index(), 6);
        EXPECT_EQ(demod.m_FrontEnd.Phase(), 0.0);
        EXPECT_EQ(demod.m_FrontEnd.TapIndex(), 20);
        EXPECT_EQ(demod.m_Timing.Clock(), 0.0);
        EXPECT_EQ(demod.m_Timing.Slot(), 0);
        EXPECT_EQ(demod.m_Timing.SampleSlot(), 0);
        EXPECT_EQ(demod.m_Timing.BestSlot(), 0);
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(demod.m_Timing.Energy(n), 0.0);
        EXPECT_EQ(demod.m_Framer.State(), 0);
        EXPECT_TRUE(demod.IsSearching());
        EXPECT_FALSE(demod.HasBadBlock());
        EXPECT_EQ(demod.m_Framer.DataRegister(), 0u);
        EXPECT_EQ(demod.m_Framer.AltRegister(), 0u);
        int ring[16];
        demod.GetVectorData(ring);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(ring[n], 1);
    }

    // Whatever else the state holds (filters, detector history) shows in what the same
    // input makes of it.
    std::vector<double> probe(2048);
    // A 2000 Hz carrier in runs of 20 samples, one bit at 400 bits/s, with every third run turned
    // by half a turn. The phase changes give the detector both kinds of bit to decide.
    for (size_t n = 0; n < probe.size(); ++n)
        probe[n] = 4000.0 * std::cos(kTwoPi * 0.25 * n + ((n / 20) % 3 == 0 ? 3.14159 : 0.0));
    SPassResult onceResult, twiceResult;
    EXPECT_EQ(once.ProcessBuffer(probe.data(), onceResult),
              twice.ProcessBuffer(probe.data(), twiceResult));
    // Fatal, because the loop below indexes both results by one count.
    ASSERT_EQ(onceResult.nBits, twiceResult.nBits);
    EXPECT_GT(onceResult.nBits, 0);
    for (int n = 0; n < onceResult.nBits; ++n)
        EXPECT_EQ(onceResult.dSoftBits[n], twiceResult.dSoftBits[n]) << n;
    EXPECT_EQ(once.m_FrontEnd.Phase(), twice.m_FrontEnd.Phase());
    EXPECT_EQ(once.GetFrequency(), twice.GetFrequency());
}

} // namespace
