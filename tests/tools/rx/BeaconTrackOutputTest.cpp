// The beacon lock in the headless receiver's output: each block's measured frequency and
// Eb/N0, the --track seconds among the blocks, and the level warnings.
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "HeadlessReceiverFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The number that follows key in text, NAN when the key is missing.
double NumberAfter(const std::string& text, const std::string& key)
{
    const size_t nAt = text.find(key);
    return nAt == std::string::npos ? NAN : std::atof(text.c_str() + nAt + key.size());
}

TEST_F(HeadlessReceiver, BlocksCarryTheBeaconsMeasuredFrequencyAndEbN0)
{
    SBeaconOptions options;
    options.dCarrierHz = 2345.6;  // far from the resting 1600 Hz
    options.dTxFilterHz = 1200.0; // a transmitter that filters its keying, as real ones do
    options.bNoise = true;
    options.dEbN0Db = 14.0;
    options.nIdleBefore = 100;
    const std::string wav = (m_dir / "far.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(wav, SynthesizeBeacon(RandomBlocks(2, 8), options), 8000, &error));

    const SRunResult json = Run("--json " + wav);
    EXPECT_EQ(json.nExit, 0) << json.err;
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 2u) << json.out;
    for (const std::string& line : lines)
    {
        // As measured, with its fraction.
        EXPECT_NEAR(NumberAfter(line, "\"frequency_hz\":"), 2345.6, 0.2) << line;
        EXPECT_NE(line.find("\"frequency_hz\":2345."), std::string::npos) << line;
        EXPECT_NEAR(NumberAfter(line, "\"ebn0_db\":"), 14.0, 0.5) << line;
    }

    const SRunResult text = Run(wav);
    EXPECT_EQ(text.nExit, 0) << text.err;
    const std::vector<std::string> summaries = Lines(text.out);
    int nSummaries = 0;
    for (const std::string& line : summaries)
    {
        if (line.find("  CRC OK  ") == std::string::npos)
            continue;
        ++nSummaries;
        EXPECT_NE(line.find("  2346 Hz  Eb/N0 "), std::string::npos) << line;
        EXPECT_NEAR(NumberAfter(line, "Eb/N0 "), 14.0, 0.5) << line;
    }
    EXPECT_EQ(nSummaries, 2);
}

// Above the ceiling a figure says only "at least": in words, and in JSON beside the number.
TEST_F(HeadlessReceiver, AStrongBeaconsFiguresSayAtLeastTheCeiling)
{
    SBeaconOptions options;
    options.dTxFilterHz = 1200.0;
    options.bNoise = true;
    options.dEbN0Db = 45.0;
    const std::string wav = (m_dir / "strong.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(wav, SynthesizeBeacon(RandomBlocks(1, 3), options), 8000, &error));

    const SRunResult text = Run("--track " + wav);
    EXPECT_EQ(text.nExit, 0) << text.err;
    EXPECT_NE(text.out.find("  CRC OK  1600 Hz  Eb/N0 >30 dB"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  C/N0 >56.0 dB-Hz  locked"), std::string::npos) << text.out;

    const SRunResult json = Run("--json " + wav);
    EXPECT_EQ(json.nExit, 0) << json.err;
    EXPECT_NE(json.out.find("\"ebn0_db\":30.00,\"ebn0_above\":true"), std::string::npos)
        << json.out;
}

TEST_F(HeadlessReceiver, TrackPrintsTheBeaconLockOnceASecondBetweenTheBlocks)
{
    SBeaconOptions options;
    options.dCarrierHz = 1612.5;
    options.dTxFilterHz = 1200.0;
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    const std::string wav = (m_dir / "track.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(wav, SynthesizeBeacon(RandomBlocks(1, 2), options), 8000, &error));

    const SRunResult text = Run("--track --lock-to 1610 " + wav);
    EXPECT_EQ(text.nExit, 0) << text.err;
    int nTracks = 0, nLocked = 0;
    for (const std::string& line : Lines(text.out))
    {
        if (line.find(" dB-Hz ") == std::string::npos &&
            line.find("C/N0 unknown") == std::string::npos)
            continue;
        ++nTracks;
        if (line.find("  locked  ") == std::string::npos)
            continue;
        ++nLocked;
        EXPECT_NEAR(NumberAfter(line, "Z  "), 1612.5, 0.1) << line;
        EXPECT_NEAR(NumberAfter(line, "locked  "), 2.5, 0.1) << line;
        EXPECT_NE(line.find(" Hz from 1610"), std::string::npos) << line;
    }
    // One a second of the 12 s recording, locked after the first few.
    EXPECT_GE(nTracks, 11) << text.out;
    EXPECT_GE(nLocked, nTracks - 4) << text.out;

    const SRunResult json = Run("--track --json " + wav);
    EXPECT_EQ(json.nExit, 0) << json.err;
    int nBlocks = 0, nJsonTracks = 0, nUnmeasured = 0;
    double dLastOffset = -1.0;
    for (const std::string& line : Lines(json.out))
    {
        const bool bTrack = line.starts_with("{\"kind\":\"track\",");
        const bool bBlock = line.starts_with("{\"kind\":\"uncoded\",");
        ASSERT_TRUE(bTrack || bBlock) << line;
        nJsonTracks += bTrack;
        nBlocks += bBlock;
        // In order of the input, blocks among the seconds.
        const double dOffset = NumberAfter(line, "\"offset_s\":");
        EXPECT_GE(dOffset, dLastOffset) << line;
        dLastOffset = dOffset;
        if (bTrack && line.find("\"locked\":true") != std::string::npos)
        {
            EXPECT_NEAR(NumberAfter(line, "\"frequency_hz\":"), 1612.5, 0.1) << line;
            EXPECT_NEAR(NumberAfter(line, "\"offset_hz\":"), 12.5, 0.1) << line;
            // C/N0 over the seconds so far: unknown in the second the lock came, the carrier
            // not yet mixed down.
            if (line.find("\"cn0_dbhz\":null") != std::string::npos)
                ++nUnmeasured;
            else
                EXPECT_NEAR(NumberAfter(line, "\"cn0_dbhz\":"), 42.0, 1.0) << line;
        }
    }
    EXPECT_LE(nUnmeasured, 1);
    EXPECT_EQ(nBlocks, 1);
    EXPECT_EQ(nJsonTracks, nTracks);
}

// A second without the carrier's line, through which the lock is held, is said to be held:
// it has no measure, and so no uncertainty to print.
TEST_F(HeadlessReceiver, TrackSaysWhenASecondIsHeld)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    std::vector<int16_t> samples = SynthesizeBeacon(RandomBlocks(1, 2), options);
    // A second and a half of silence, well after the lock.
    std::fill(samples.begin() + 6 * 8000, samples.begin() + 7 * 8000 + 4000, 0);
    const std::string wav = (m_dir / "held.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(wav, samples, 8000, &error)) << error;

    const SRunResult text = Run("--track " + wav);
    EXPECT_EQ(text.nExit, 0) << text.err;
    EXPECT_NE(text.out.find(" Hz held  "), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("+- 0.000"), std::string::npos) << text.out;
    const SRunResult json = Run("--track --json " + wav);
    EXPECT_NE(json.out.find("\"uncertainty_hz\":null,\"held\":true"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"held\":false"), std::string::npos) << json.out;
}

TEST_F(HeadlessReceiver, ALevelFarTooLowOrClippedIsSaidOnceWithOrWithoutTrack)
{
    // Amplitude 2 of 32768; full scale with noise on top, which the 16-bit samples clip.
    struct SCase
    {
        double dAmplitude;
        const char* pWarning;
    };
    for (const SCase& c : {SCase{2.0, "far too low"}, SCase{32767.0, "clipped"}})
    {
        SBeaconOptions options;
        options.dAmplitude = c.dAmplitude;
        options.bNoise = c.dAmplitude > 100.0;
        options.dEbN0Db = 20.0;
        options.nIdleBefore = 250; // 5 s
        const std::string wav = (m_dir / "level.wav").string();
        std::string error;
        ASSERT_TRUE(WriteWavFile(wav, SynthesizeBeacon({}, options), 8000, &error));
        for (const char* pArgs : {"--track ", "", "--json "})
        {
            SCOPED_TRACE(std::string(pArgs) + c.pWarning);
            const SRunResult result = Run(pArgs + wav);
            EXPECT_EQ(result.nExit, 0) << result.err;
            const size_t nFirst = result.err.find(c.pWarning);
            ASSERT_NE(nFirst, std::string::npos) << result.err;
            EXPECT_EQ(result.err.find(c.pWarning, nFirst + 1), std::string::npos) << result.err;
        }
    }
}

} // namespace
