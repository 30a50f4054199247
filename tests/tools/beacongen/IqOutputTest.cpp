// quadrel-beacon's complex baseband: the carrier turning at the offset asked for (either
// sign), the noise at the Eb/N0 asked for, the sample formats and the options' limits.
#include "BeaconOptions.h"
#include "BeaconSignal.h"
#include "IqRecordingWriter.h"
#include "IqSampleFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{

// In complex output the carrier field holds an offset from the centre, so it may be negative.
SBeaconOptions IqOptions(double dRate, double dOffsetHz)
{
    SBeaconOptions options;
    options.bIq = true;
    options.dSampleRate = dRate;
    options.dCarrierHz = dOffsetHz;
    return options;
}

// Makes up to nSamples complex samples of a beacon sending only zero bits, and shrinks the result
// to what the synthesizer delivered. Callers check the size, which shows a signal that ended
// early.
std::vector<std::complex<double>> Synthesize(const SBeaconOptions& options, size_t nSamples)
{
    // Only the count is used: 4000 bits at 400 a second are 10 s, longer than any test here asks
    // for.
    const std::vector<unsigned char> bits(4000, 0);
    struct CZeros : CBitSource
    {
        unsigned char NextBit() override { return 0; }
    } zeros;
    CBeaconSynthesizer synthesizer(zeros, bits.size(), options);
    std::vector<std::complex<double>> samples(nSamples);
    samples.resize(synthesizer.NextComplex(samples.data(), samples.size()));
    return samples;
}

} // namespace

TEST(IqOutput, CarrierTurnsAtTheOffsetOnEitherSide)
{
    for (const double dOffset : {-21000.0, -1600.0, 250.0, 21500.0})
    {
        const double dRate = 48000.0;
        const auto samples = Synthesize(IqOptions(dRate, dOffset), 2000);
        ASSERT_EQ(samples.size(), 2000u);
        // Within the first half-bit (1.25 ms, 60 samples) the keying is constant.
        double dSumStep = 0.0;
        // Each step's angle is known only between -pi and pi, so the offset must stay below half
        // the rate, 24000 Hz here. 21500 Hz turns 2.81 radians a sample and still reads with the
        // right sign.
        for (int n = 1; n < 50; ++n)
            dSumStep += std::arg(samples[n] * std::conj(samples[n - 1]));
        // The mean of the 49 steps is turned from radians a sample into Hz: 250 Hz is 0.0327
        // radians a sample.
        const double dMeasuredHz = dSumStep / 49.0 * dRate / (2.0 * std::numbers::pi);
        EXPECT_NEAR(dMeasuredHz, dOffset, 1e-6) << dOffset;
        EXPECT_NEAR(std::abs(samples[10]), 4000.0 / 32768.0, 1e-9);
    }
}

TEST(IqOutput, NoiseMatchesTheEbN0AskedFor)
{
    for (const double dRate : {8000.0, 240000.0})
    {
        SBeaconOptions options = IqOptions(dRate, 1000.0);
        const auto clean = Synthesize(options, static_cast<size_t>(2.0 * dRate));
        options.bNoise = true;
        options.dEbN0Db = 13.0;
        options.dLeadSeconds = 1.0;
        const auto noisy = Synthesize(options, static_cast<size_t>(3.0 * dRate));
        // The one second of lead holds noise alone, so the noise power is measured there without
        // the carrier.
        const size_t nLead = static_cast<size_t>(dRate);
        ASSERT_EQ(noisy.size(), nLead + clean.size());
        double dNoise = 0.0, dTotal = 0.0;
        std::complex<double> projection = 0.0;
        double dCleanPower = 0.0;
        for (size_t n = 0; n < nLead; ++n)
            dNoise += std::norm(noisy[n]);
        for (size_t n = 0; n < clean.size(); ++n)
        {
            // Noise does not correlate with the clean signal and averages out of this sum, which
            // leaves the gain between the two recordings times the clean power.
            projection += noisy[nLead + n] * std::conj(clean[n]);
            dCleanPower += std::norm(clean[n]);
            dTotal += std::norm(noisy[nLead + n]);
        }
        dNoise /= static_cast<double>(nLead);
        // The carrier's amplitude relative to the clean one, whose power is known.
        const double dCarrier =
            std::norm(projection / dCleanPower) * dCleanPower / static_cast<double>(clean.size());
        // Eb is the carrier's power over 400 bits a second, N0 the noise power over the whole
        // complex bandwidth, which equals the rate. At 13 dB, a factor of 19.95, carrier and noise
        // are about equal at 8000 Hz, while at 240000 Hz the noise is 30 times stronger.
        const double dEbN0 = 10.0 * std::log10(dCarrier / 400.0 / (dNoise / dRate));
        EXPECT_NEAR(dEbN0, 13.0, 0.1) << dRate;
        EXPECT_NEAR(std::sqrt(dTotal / clean.size() / 2.0), CBeaconSynthesizer::kIqRms, 0.005);
    }
}

TEST(IqOutput, SampleFormatsRoundTripWithinTheirResolution)
{
    const std::complex<double> values[] = {{0.0, 0.0}, {0.5, -0.25}, {-0.999, 0.75}, {2.0, -3.0}};
    const struct
    {
        EIqFormat format;
        double dResolution;
    } cases[] = {
        {EIqFormat::Cu8, 1.0 / 127.5}, {EIqFormat::Cs16, 1.0 / 32768}, {EIqFormat::Cf32, 1e-7}};
    for (const auto& c : cases)
    {
        std::vector<unsigned char> bytes(std::size(values) * IqSampleBytes(c.format));
        EncodeIq(c.format, values, std::size(values), bytes.data());
        std::complex<double> back[std::size(values)];
        DecodeIq(c.format, bytes.data(), std::size(values), back);
        for (size_t n = 0; n + 1 < std::size(values); ++n)
            EXPECT_LE(std::abs(back[n] - values[n]), c.dResolution) << IqFormatName(c.format);
        // Beyond full scale: held there, except that floats keep any value.
        if (c.format != EIqFormat::Cf32)
        {
            EXPECT_LE(std::abs(back[3].real()), 1.0);
        }
    }
    EXPECT_EQ(IqWavHeader(EIqFormat::Cs16, 48000, 10).size(), 44u);
    // 600000000 samples of 8 bytes are 4.8 GB, more than a WAV file's 32-bit sizes can state, so
    // no header is given.
    EXPECT_TRUE(IqWavHeader(EIqFormat::Cf32, 2400000, 600000000ull).empty());
}

TEST(IqOutput, OptionsKnowTheIqLimits)
{
    // The first case sits exactly on two limits, the highest rate and 0.45 x 2400000 = 1080000 Hz,
    // so both are inclusive. 21601 Hz is one past 0.45 x 48000.
    const struct
    {
        std::vector<std::string> args;
        const char* pError; // empty: accepted
    } cases[] = {
        {{"--iq", "--rate", "2400000", "--freq", "-1080000", "x.wav"}, ""},
        {{"--iq", "--rate", "2400001", "x.wav"},
         "option '--rate' must be between 8000 and 2400000 with --iq, not 2400001"},
        {{"--iq", "--rate", "48000", "--freq", "21601", "x.wav"},
         "carrier plus offset (21601 Hz) must lie within 21600 Hz of the centre, 0.45 times the "
         "rate"},
        {{"--rate", "200000", "x.wav"},
         "option '--rate' must be between 6000 and 96000, not 200000"},
        {{"--freq", "-100", "x.wav"}, "option '--freq' must be between 200 and 3400, not -100"},
        {{"--format", "cu8", "x.raw"}, "option '--format' is for I/Q output: give --iq"},
        {{"--iq", "--ssb", "x.wav"}, "option '--ssb' is for audio, not for --iq"},
        {{"--iq", "--format", "cs8", "x.wav"},
         "option '--format' must be cu8, cs16 or cf32, not 'cs8'"},
    };
    for (const auto& c : cases)
    {
        SBeaconCommandLine line;
        std::string error;
        const bool bOk = ParseBeaconCommandLine(c.args, &line, &error);
        EXPECT_EQ(bOk, std::string(c.pError).empty()) << c.pError << " / " << error;
        if (!bOk)
        {
            EXPECT_EQ(error, c.pError);
        }
    }
    // The extension counts in capitals too and wins over the last flag, which turns standard
    // output from WAV to raw below.
    EXPECT_EQ(IqContainerFor("x.WAV", false, true), EIqContainer::Wav);
    EXPECT_EQ(IqContainerFor("-", false, false), EIqContainer::Wav);
    EXPECT_EQ(IqContainerFor("-", false, true), EIqContainer::Raw);
    EXPECT_EQ(IqContainerFor("x.sigmf-meta", false, false), EIqContainer::Sigmf);
    EXPECT_EQ(IqContainerFor("x", true, false), EIqContainer::Sigmf);
}
