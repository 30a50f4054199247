#include "BeaconSignal.h"
#include "BeaconTestSupport.h"
#include "DemoBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

using namespace beacontest;

namespace
{

// A short transmission: a status block and the binary block, few idle bytes.
std::vector<BlockData> TwoBlocks()
{
    const std::vector<BlockData> demo = DemoBlocks();
    return {demo.front(), demo.back()};
}

SBeaconOptions ShortOptions()
{
    SBeaconOptions options;
    options.nIdleBefore = 4;
    options.nIdleBetween = 2;
    return options;
}

// Noise alone: no transmission, only the leading offset.
SBeaconOptions NoiseOnly(double dAmplitude, double dEbN0Db, double dSampleRate, int nSamples)
{
    SBeaconOptions options;
    options.nIdleBefore = 0;
    options.dAmplitude = dAmplitude;
    options.bNoise = true;
    options.dEbN0Db = dEbN0Db;
    options.dSampleRate = dSampleRate;
    options.nTimingOffset = nSamples;
    return options;
}

} // namespace

TEST(SynthesizeBeacon, ReferenceDemodulationRecoversEveryBit)
{
    struct SCase
    {
        double dCarrierHz;
        double dSampleRate;
        double dAmplitude;
    };
    const SCase cases[] = {
        {1600.0, 8000.0, 4000.0},
        {1000.0, 8000.0, 4000.0},
        {2400.0, 8000.0, 1000.0},
        {1600.0, 16000.0, 12000.0},
    };
    const std::vector<BlockData> blocks = TwoBlocks();

    for (const SCase& test : cases)
    {
        SCOPED_TRACE("carrier " + std::to_string(test.dCarrierHz) + " Hz at " +
                     std::to_string(test.dSampleRate) + " Hz");
        SBeaconOptions options = ShortOptions();
        options.dCarrierHz = test.dCarrierHz;
        options.dSampleRate = test.dSampleRate;
        options.dAmplitude = test.dAmplitude;
        const std::vector<unsigned char> bits = BeaconBits(blocks, options);
        const std::vector<int16_t> samples = SynthesizeBeacon(blocks, options);

        // Two 1.25 ms halves per bit.
        const double dPerHalf = test.dSampleRate / 800.0;
        ASSERT_EQ(samples.size(), static_cast<size_t>(2 * bits.size() * dPerHalf));

        const auto halves = CorrelateHalves(samples, test.dCarrierHz, test.dSampleRate, 0.0,
                                            dPerHalf, 2 * bits.size());
        EXPECT_EQ(DecodeHalves(halves), bits);

        // Within each bit the second half is the first turned by pi, at full amplitude.
        int nBadBits = 0;
        for (size_t h = 0; h < halves.size(); h += 2)
        {
            const double dTurn = std::abs(std::arg(-halves[h + 1] * std::conj(halves[h])));
            const double dLevel0 = std::abs(halves[h]) / (test.dAmplitude / 2.0);
            const double dLevel1 = std::abs(halves[h + 1]) / (test.dAmplitude / 2.0);
            if (dTurn > 0.3 || std::abs(dLevel0 - 1.0) > 0.15 || std::abs(dLevel1 - 1.0) > 0.15)
                ++nBadBits;
        }
        EXPECT_EQ(nBadBits, 0);
    }
}

TEST(SynthesizeBeacon, StartHalfAndTimingOffsetShiftTheSignal)
{
    struct SCase
    {
        int nStartHalf;
        int nTimingOffset;
    };
    const SCase cases[] = {{0, 0}, {1, 0}, {0, 1}, {0, 7}, {1, 13}};
    const std::vector<BlockData> blocks = TwoBlocks();

    // 1000 Hz is 1.25 cycles per half-bit: a carrier restarted after the dropped half
    // would not line up with the full transmission.
    SBeaconOptions reference = ShortOptions();
    reference.dCarrierHz = 1000.0;
    const std::vector<int16_t> full = SynthesizeBeacon(blocks, reference);
    const size_t nHalfSamples = 10; // 1.25 ms at 8000 Hz

    for (const SCase& test : cases)
    {
        SCOPED_TRACE("start half " + std::to_string(test.nStartHalf) + ", offset " +
                     std::to_string(test.nTimingOffset));
        SBeaconOptions options = reference;
        options.nStartHalf = test.nStartHalf;
        options.nTimingOffset = test.nTimingOffset;
        const std::vector<int16_t> samples = SynthesizeBeacon(blocks, options);

        const size_t nDropped = test.nStartHalf * nHalfSamples;
        const size_t nLead = static_cast<size_t>(test.nTimingOffset);
        ASSERT_EQ(samples.size(), full.size() - nDropped + nLead);
        for (size_t n = 0; n < nLead; ++n)
            ASSERT_EQ(samples[n], 0) << "sample " << n;
        int nMaxDifference = 0;
        for (size_t n = nLead; n < samples.size(); ++n)
            nMaxDifference =
                std::max(nMaxDifference, std::abs(samples[n] - full[n - nLead + nDropped]));
        EXPECT_LE(nMaxDifference, 1);
    }
}

TEST(SynthesizeBeacon, ClockErrorStretchesTheBitTimingGradually)
{
    const double ppmCases[] = {0.0, 1000.0, -1000.0, 5000.0, -250.0};
    SBeaconOptions base;
    base.nIdleBefore = 300; // 6 s: a 1000 ppm error slips almost five half-bits by the end
    base.dCarrierHz = 0.0;  // no carrier: each half-bit is a flat +A or -A
    base.dAmplitude = 8000.0;
    const std::vector<unsigned char> bits = BeaconBits({}, base);
    const std::vector<int> signs = HalfSigns(bits);

    for (double dPpm : ppmCases)
    {
        SCOPED_TRACE("clock error " + std::to_string(dPpm) + " ppm");
        SBeaconOptions options = base;
        options.dClockErrorPpm = dPpm;
        const std::vector<int16_t> samples = SynthesizeBeacon({}, options);

        const double dPerHalf = 10.0 * (1.0 + dPpm * 1e-6);
        EXPECT_NEAR(static_cast<double>(samples.size()), signs.size() * dPerHalf, 1.0);

        // Every sample well inside half h carries that half's sign; the samples next to an
        // edge are left out so that rounding at the edge does not matter.
        int nWrong = 0;
        for (size_t h = 0; h < signs.size(); ++h)
        {
            const auto nBegin = static_cast<size_t>(std::ceil(h * dPerHalf)) + 1;
            const auto nEnd = static_cast<size_t>(std::ceil((h + 1) * dPerHalf)) - 1;
            for (size_t n = nBegin; n < nEnd && n < samples.size(); ++n)
                if (samples[n] != signs[h] * 8000)
                    ++nWrong;
        }
        EXPECT_EQ(nWrong, 0);
    }
}

TEST(SynthesizeBeacon, CarrierFollowsOffsetDriftAndClockError)
{
    struct SCase
    {
        double dOffsetHz;
        double dDriftHzPerSec;
        double dPpm;
    };
    const SCase cases[] = {
        {0.0, 0.0, 0.0},   {25.0, 0.0, 0.0},   {-40.0, 0.0, 0.0},   {0.0, 3.0, 0.0},
        {10.0, -2.0, 0.0}, {0.0, 0.0, 5000.0}, {0.0, 0.0, -3000.0}, {5.0, 1.0, 2000.0},
    };
    const double dCarrierHz = 1600.0;
    const double dRate = 8000.0;
    SBeaconOptions base;
    base.nIdleBefore = 300; // 6 s
    base.dCarrierHz = dCarrierHz;
    const std::vector<int> signs = HalfSigns(BeaconBits({}, base));

    for (const SCase& test : cases)
    {
        SCOPED_TRACE("offset " + std::to_string(test.dOffsetHz) + " Hz, drift " +
                     std::to_string(test.dDriftHzPerSec) + " Hz/s, clock " +
                     std::to_string(test.dPpm) + " ppm");
        SBeaconOptions options = base;
        options.dCarrierOffsetHz = test.dOffsetHz;
        options.dDriftHzPerSec = test.dDriftHzPerSec;
        options.dClockErrorPpm = test.dPpm;
        const std::vector<int16_t> samples = SynthesizeBeacon({}, options);

        // Correlate on the stretched half-bit grid, undo the modulation, and take the
        // phase step from half to half as the frequency error.
        const double dScale = 1.0 + test.dPpm * 1e-6;
        const double dPerHalf = 10.0 * dScale;
        auto halves = CorrelateHalves(samples, dCarrierHz, dRate, 0.0, dPerHalf, signs.size());
        for (size_t h = 0; h < halves.size(); ++h)
            halves[h] *= signs[h];

        const size_t nWindow = 80;
        for (size_t nFirst : {size_t{0}, halves.size() / 2, halves.size() - nWindow - 1})
        {
            std::complex<double> step = 0.0;
            for (size_t h = nFirst; h < nFirst + nWindow; ++h)
                step += halves[h + 1] * std::conj(halves[h]);
            const double dMeasured = std::arg(step) / (2.0 * std::numbers::pi * dPerHalf / dRate);

            // Output time of the window's centre, and the signal time the card saw then.
            const double dOutputTime = (nFirst + (nWindow + 1) / 2.0) * dPerHalf / dRate;
            const double dSignalTime = dOutputTime / dScale;
            const double dTrueHz = dCarrierHz + test.dOffsetHz + test.dDriftHzPerSec * dSignalTime;
            EXPECT_NEAR(dMeasured, dTrueHz / dScale - dCarrierHz, 0.15)
                << "window from half " << nFirst;
        }
    }
}

TEST(SynthesizeBeacon, NoiseVarianceFollowsEbN0)
{
    struct SCase
    {
        double dAmplitude;
        double dEbN0Db;
        double dSampleRate;
    };
    const SCase cases[] = {
        {4000.0, 10.0, 8000.0}, {1000.0, 20.0, 8000.0}, {1000.0, 0.0, 8000.0},
        {2000.0, 6.0, 16000.0}, {8000.0, 30.0, 8000.0},
    };
    const int nSamples = 200000;

    for (const SCase& test : cases)
    {
        SCOPED_TRACE("A " + std::to_string(test.dAmplitude) + ", Eb/N0 " +
                     std::to_string(test.dEbN0Db) + " dB, fs " + std::to_string(test.dSampleRate));
        const std::vector<int16_t> samples = SynthesizeBeacon(
            {}, NoiseOnly(test.dAmplitude, test.dEbN0Db, test.dSampleRate, nSamples));
        ASSERT_EQ(samples.size(), static_cast<size_t>(nSamples));

        // Eb = A^2/2 * Tb with Tb = 2.5 ms; N0 = 2 sigma^2 / fs.
        const double dEb = test.dAmplitude * test.dAmplitude / 2.0 * 0.0025;
        const double dN0 = dEb / std::pow(10.0, test.dEbN0Db / 10.0);
        const double dExpectedVariance = dN0 * test.dSampleRate / 2.0;

        double dSum = 0.0;
        for (int16_t nSample : samples)
            dSum += nSample;
        const double dMean = dSum / nSamples;
        double dM2 = 0.0;
        double dM4 = 0.0;
        for (int16_t nSample : samples)
        {
            const double dSquare = (nSample - dMean) * (nSample - dMean);
            dM2 += dSquare;
            dM4 += dSquare * dSquare;
        }
        dM2 /= nSamples;
        dM4 /= nSamples;

        EXPECT_NEAR(dM2 / dExpectedVariance, 1.0, 0.03);
        EXPECT_NEAR(dMean, 0.0, 0.02 * std::sqrt(dExpectedVariance));
        // Gaussian: fourth moment three times the squared variance.
        EXPECT_NEAR(dM4 / (dM2 * dM2), 3.0, 0.1);
    }
}

TEST(SynthesizeBeacon, NoiseDependsOnlyOnTheSeed)
{
    const std::vector<BlockData> blocks = TwoBlocks();
    SBeaconOptions options = ShortOptions();
    options.bNoise = true;
    options.dEbN0Db = 10.0;
    options.nTimingOffset = 100;

    options.nSeed = 7;
    const std::vector<int16_t> first = SynthesizeBeacon(blocks, options);
    const std::vector<int16_t> again = SynthesizeBeacon(blocks, options);
    options.nSeed = 8;
    const std::vector<int16_t> other = SynthesizeBeacon(blocks, options);

    EXPECT_EQ(first, again);
    ASSERT_EQ(first.size(), other.size());
    size_t nDiffering = 0;
    for (size_t n = 0; n < first.size(); ++n)
        nDiffering += first[n] != other[n] ? 1 : 0;
    EXPECT_GT(nDiffering, first.size() * 9 / 10);

    // Without noise the seed changes nothing.
    options.bNoise = false;
    const std::vector<int16_t> clean8 = SynthesizeBeacon(blocks, options);
    options.nSeed = 9;
    EXPECT_EQ(SynthesizeBeacon(blocks, options), clean8);
}

TEST(SynthesizeBeacon, ClipLevelLimitsTheSignal)
{
    SBeaconOptions options = ShortOptions();
    options.dCarrierHz = 0.0; // flat halves at +A and -A
    options.dAmplitude = 20000.0;
    options.dClipLevel = 5000.0;
    const std::vector<int16_t> samples = SynthesizeBeacon(TwoBlocks(), options);
    ASSERT_FALSE(samples.empty());
    for (int16_t nSample : samples)
        ASSERT_TRUE(nSample == 5000 || nSample == -5000) << nSample;

    // A carrier clipped below its amplitude: the peaks sit exactly at the level.
    options.dCarrierHz = 1600.0;
    options.dClipLevel = 3000.0;
    const std::vector<int16_t> carrier = SynthesizeBeacon(TwoBlocks(), options);
    EXPECT_EQ(*std::max_element(carrier.begin(), carrier.end()), 3000);
    EXPECT_EQ(*std::min_element(carrier.begin(), carrier.end()), -3000);
}

TEST(SynthesizeBeacon, SaturatesAtSixteenBitsInsteadOfWrapping)
{
    SBeaconOptions options = ShortOptions();
    options.dCarrierHz = 0.0;
    options.dAmplitude = 30000.0;
    const std::vector<int16_t> clean = SynthesizeBeacon(TwoBlocks(), options);

    // Noise of about 3000 rms pushes many samples past the 16-bit range, but never by
    // the 30000 it would take to change a sample's sign.
    options.bNoise = true;
    options.dEbN0Db =
        10.0 * std::log10((30000.0 * 30000.0 / 2.0 * 0.0025) / (2.0 * 3000.0 * 3000.0 / 8000.0));
    const std::vector<int16_t> noisy = SynthesizeBeacon(TwoBlocks(), options);
    ASSERT_EQ(noisy.size(), clean.size());

    size_t nSignFlips = 0;
    for (size_t n = 0; n < noisy.size(); ++n)
        nSignFlips += (noisy[n] > 0) != (clean[n] > 0) ? 1 : 0;
    EXPECT_EQ(nSignFlips, 0u);
    EXPECT_EQ(*std::max_element(noisy.begin(), noisy.end()), 32767);
    EXPECT_EQ(*std::min_element(noisy.begin(), noisy.end()), -32768);
}

TEST(SynthesizeBeacon, SsbPassbandShapesTheNoiseSpectrum)
{
    // The same seeded noise with and without the passband; the ratio of their averaged
    // spectra is the passband's response.
    SBeaconOptions options = NoiseOnly(1000.0, 0.0, 8000.0, 262144);
    const std::vector<int16_t> wide = SynthesizeBeacon({}, options);
    options.bSsbPassband = true;
    const std::vector<int16_t> narrow = SynthesizeBeacon({}, options);
    ASSERT_EQ(wide.size(), narrow.size());

    auto averagedPower = [](const std::vector<int16_t>& samples, double dFrequencyHz)
    {
        const size_t nLength = 1024;
        const double dOmega = 2.0 * std::numbers::pi * dFrequencyHz / 8000.0;
        double dPower = 0.0;
        for (size_t nStart = 0; nStart + nLength <= samples.size(); nStart += nLength)
        {
            std::complex<double> sum = 0.0;
            for (size_t i = 0; i < nLength; ++i)
            {
                const double dWindow = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / nLength);
                sum += dWindow * samples[nStart + i] * std::polar(1.0, -dOmega * i);
            }
            dPower += std::norm(sum);
        }
        return dPower;
    };

    struct SCase
    {
        double dFrequencyHz;
        double dMinDb;
        double dMaxDb;
    };
    const SCase cases[] = {
        {100.0, -200.0, -25.0}, {300.0, -4.0, -2.0},  {600.0, -0.5, 0.5},      {1500.0, -0.5, 0.5},
        {2000.0, -0.5, 0.5},    {2700.0, -4.0, -2.0}, {3700.0, -200.0, -25.0},
    };
    for (const SCase& test : cases)
    {
        const double dDb = 10.0 * std::log10(averagedPower(narrow, test.dFrequencyHz) /
                                             averagedPower(wide, test.dFrequencyHz));
        EXPECT_GE(dDb, test.dMinDb) << test.dFrequencyHz << " Hz";
        EXPECT_LE(dDb, test.dMaxDb) << test.dFrequencyHz << " Hz";
    }
}

TEST(SynthesizeBeacon, SsbPassbandFiltersTheSignalButKeepsItsBits)
{
    const std::vector<BlockData> blocks = TwoBlocks();
    SBeaconOptions options = ShortOptions();
    const std::vector<int16_t> wide = SynthesizeBeacon(blocks, options);
    options.bSsbPassband = true;
    const std::vector<int16_t> narrow = SynthesizeBeacon(blocks, options);
    ASSERT_EQ(narrow.size(), wide.size());
    EXPECT_NE(narrow, wide);

    // The filter turns the carrier's phase, so only the bit-to-bit decisions are compared,
    // after the filter has settled.
    const std::vector<unsigned char> bits = BeaconBits(blocks, options);
    const auto decoded =
        DecodeHalves(CorrelateHalves(narrow, 1600.0, 8000.0, 0.0, 10.0, 2 * bits.size()));
    ASSERT_EQ(decoded.size(), bits.size());
    EXPECT_TRUE(std::equal(bits.begin() + 16, bits.end(), decoded.begin() + 16));
}

TEST(SynthesizeBeacon, PhaseNoiseWandersAsARandomWalkOfTheGivenStep)
{
    // The walk moves DEG RMS per symbol; the phase seen by a whole-bit correlation is its
    // average over the bit, and the difference of two such averages m bits apart has the
    // variance DEG^2 (m - 1/3). Lag 4 against lag 1 tells a walk from white jitter.
    struct SCase
    {
        double dDeg;
        int nLag;
    };
    const SCase cases[] = {{0.0, 1}, {3.0, 1}, {3.0, 4}, {6.0, 1}, {6.0, 4}, {10.0, 2}};
    const std::vector<BlockData> blocks = DemoBlocks();

    for (const SCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.dDeg) + " deg, lag " + std::to_string(test.nLag));
        SBeaconOptions options;
        options.dCarrierHz = 1600.0; // two whole cycles per half-bit: no image left over
        options.dAmplitude = 12000.0;
        options.dPhaseNoiseDeg = test.dDeg;
        const std::vector<unsigned char> bits = BeaconBits(blocks, options);
        const std::vector<int16_t> samples = SynthesizeBeacon(blocks, options);
        const auto halves = CorrelateHalves(samples, 1600.0, 8000.0, 0.0, 10.0, 2 * bits.size());
        const std::vector<int> signs = HalfSigns(bits);

        std::vector<std::complex<double>> bitPhasors(bits.size());
        for (size_t k = 0; k < bits.size(); ++k)
            bitPhasors[k] = static_cast<double>(signs[2 * k]) * halves[2 * k] +
                            static_cast<double>(signs[2 * k + 1]) * halves[2 * k + 1];

        double dSumSquares = 0.0;
        size_t nCount = 0;
        for (size_t k = static_cast<size_t>(test.nLag); k < bitPhasors.size(); ++k, ++nCount)
        {
            const double dStep = std::arg(bitPhasors[k] * std::conj(bitPhasors[k - test.nLag]));
            dSumSquares += dStep * dStep;
        }
        const double dRmsDeg = std::sqrt(dSumSquares / nCount) * 180.0 / std::numbers::pi;
        const double dExpected = test.dDeg * std::sqrt(test.nLag - 1.0 / 3.0);
        if (test.dDeg == 0.0)
            EXPECT_LT(dRmsDeg, 0.05);
        else
            EXPECT_NEAR(dRmsDeg / dExpected, 1.0, 0.05) << dRmsDeg << " deg";
    }
}

TEST(SynthesizeBeacon, PhaseNoiseLeavesTheAdditiveNoiseAndTheBitsAlone)
{
    const std::vector<BlockData> blocks = TwoBlocks();
    SBeaconOptions options = ShortOptions();
    options.dAmplitude = 1.0; // the noise dominates: the phase walk barely shows
    options.bNoise = true;
    options.dEbN0Db = -40.0;
    const std::vector<int16_t> plain = SynthesizeBeacon(blocks, options);
    options.dPhaseNoiseDeg = 6.0;
    const std::vector<int16_t> wandering = SynthesizeBeacon(blocks, options);
    ASSERT_EQ(plain.size(), wandering.size());
    int nLargest = 0;
    for (size_t n = 0; n < plain.size(); ++n)
        nLargest = std::max(nLargest, std::abs(plain[n] - wandering[n]));
    EXPECT_LE(nLargest, 2);

    // Clean, a walk of 6 degrees per symbol still carries every bit.
    options = ShortOptions();
    options.dPhaseNoiseDeg = 6.0;
    const std::vector<unsigned char> bits = BeaconBits(blocks, options);
    const auto halves = CorrelateHalves(SynthesizeBeacon(blocks, options), options.dCarrierHz,
                                        8000.0, 0.0, 10.0, 2 * bits.size());
    EXPECT_EQ(DecodeHalves(halves), bits);
}

// A band-limited transmitter keeps the hard-keyed signal's power and takes its far
// sidebands away.
TEST(SynthesizeBeacon, TransmitterFilterKeepsThePowerAndCutsTheFarSidebands)
{
    SBeaconOptions hard = ShortOptions();
    hard.nIdleBefore = 400;
    SBeaconOptions filtered = hard;
    filtered.dTxFilterHz = 600.0;
    const std::vector<int16_t> a = SynthesizeBeacon(TwoBlocks(), hard);
    const std::vector<int16_t> b = SynthesizeBeacon(TwoBlocks(), filtered);
    ASSERT_EQ(a.size(), b.size());

    // Power over the random block data, away from the idle run and its line spectrum.
    const size_t nFirst = 420 * 8 * 20, nLast = a.size() - 4000; // 20 samples a bit
    double dPowerA = 0.0, dPowerB = 0.0, dFarA = 0.0, dFarB = 0.0;
    // Far sideband: what a 3400 Hz detector sees, 1800 Hz above the carrier, through
    // Hann-windowed 100 ms pieces so that the main lobes do not leak into it.
    constexpr size_t kPiece = 800;
    std::complex<double> accA, accB;
    for (size_t n = nFirst; n < nLast; ++n)
    {
        dPowerA += double(a[n]) * a[n];
        dPowerB += double(b[n]) * b[n];
        const size_t k = (n - nFirst) % kPiece;
        const double dWindow = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(k) / kPiece);
        const std::complex<double> w =
            dWindow * std::polar(1.0, -2.0 * std::numbers::pi * 3400.0 * double(n) / 8000.0);
        accA += double(a[n]) * w;
        accB += double(b[n]) * w;
        if (k == kPiece - 1)
        {
            dFarA += std::norm(accA);
            dFarB += std::norm(accB);
            accA = accB = 0.0;
        }
    }
    EXPECT_NEAR(10.0 * std::log10(dPowerB / dPowerA), 0.0, 0.3);
    EXPECT_LT(10.0 * std::log10(dFarB / dFarA), -20.0);
}

TEST(SynthesizeBeacon, LeadIsSilenceOrNoiseBeforeTheCarrier)
{
    SBeaconOptions options = ShortOptions();
    const size_t nPlain = SynthesizeBeacon(TwoBlocks(), options).size();
    options.dLeadSeconds = 1.5;
    const std::vector<int16_t> samples = SynthesizeBeacon(TwoBlocks(), options);
    ASSERT_EQ(samples.size(), nPlain + 12000);
    EXPECT_EQ(BeaconSampleCount(2, options), samples.size());
    EXPECT_TRUE(
        std::all_of(samples.begin(), samples.begin() + 12000, [](int16_t n) { return n == 0; }));
    EXPECT_NE(samples[12000 + 5], 0);
}
