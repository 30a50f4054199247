// The headless receiver's output of coded frames, beside the uncoded blocks.
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "HeadlessReceiverFixture.h"
#include "Transmission.h"
#include "coded/Interleaver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The payload's text as printed: 64 characters a line, bytes outside printable ASCII as '.'.
std::string TextOf(const CodedPayload& payload)
{
    std::string text;
    for (size_t n = 0; n < payload.size(); ++n)
    {
        const unsigned char c = payload[n];
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
        if (n % 64 == 63)
            text += '\n';
    }
    return text;
}

class CodedFrameOutput : public HeadlessReceiver
{
protected:
    // Block, frame, block, frame, block; with bSpoilSecond the second frame's code symbols
    // are so damaged that it cannot decode while its sync is still found.
    std::string BeaconRecording(bool bSpoilSecond)
    {
        m_blocks = RandomBlocks(3, 21);
        m_payloads = RandomPayloads(2, 22);
        // Text with a control character and an 8-bit one in the first frame.
        std::string error;
        EXPECT_TRUE(PayloadFromText("Coded frame one\nsecond line\n", &m_payloads[0], &error));
        m_payloads[0][70] = 0x01;
        m_payloads[0][71] = 0xE9;
        SBeaconOptions options;
        options.dCarrierOffsetHz = 3.0;
        options.nIdleBetween = 20;
        std::vector<unsigned char> bits = TransmissionBits(m_blocks, m_payloads, options);
        if (bSpoilSecond)
        {
            // The second frame follows two blocks and the first frame with their idle runs.
            const size_t nSecond = TransmissionBitCount(2, 1, options);
            for (int q = 0; q < 5132; q += 3)
                bits[nSecond + CodeSymbolPosition(q)] ^= 1;
        }
        const std::vector<int16_t> samples = SynthesizeBits(bits, options);
        const std::string path = (m_dir / "beacon.wav").string();
        EXPECT_TRUE(WriteWavFile(path, samples, 8000, &error)) << error;
        return path;
    }

    std::vector<BlockData> m_blocks;
    std::vector<CodedPayload> m_payloads;
};

struct SOutputCase
{
    const char* pszName;
    const char* pszArgs;
    bool bSpoilSecond;
    // What standard output must hold, in order, given the frames' texts and hexes.
    int nCodedShown; // coded frames shown
    bool bFailedShown;
};

std::ostream& operator<<(std::ostream& out, const SOutputCase& c)
{
    return out << c.pszName;
}

class CodedFrameOutputCases : public CodedFrameOutput,
                              public ::testing::WithParamInterface<SOutputCase>
{
};

TEST_P(CodedFrameOutputCases, FramesPrintInOrderWithTheBlocks)
{
    const SOutputCase& c = GetParam();
    const std::string wav = BeaconRecording(c.bSpoilSecond);
    const SRunResult result = Run(std::string(c.pszArgs) + " '" + wav + "'");
    EXPECT_EQ(result.nExit, 0) << result.err;
    const bool bJson = std::string(c.pszArgs).find("--json") != std::string::npos;
    const std::vector<std::string> lines = Lines(result.out);

    // The order of blocks and frames as printed.
    std::string order;
    for (const std::string& line : lines)
    {
        if (bJson ? line.find("\"kind\":\"uncoded\"") != std::string::npos
                  : line.find("  block ") != std::string::npos)
            order += 'B';
        if (bJson ? line.find("\"kind\":\"coded\"") != std::string::npos
                  : line.find("  coded  ") != std::string::npos)
            order += 'C';
    }
    EXPECT_EQ(order, c.nCodedShown == 2 ? "BCBCB" : "BCBB");

    const size_t nFirst = result.out.find(bJson ? "\"kind\":\"coded\"" : "  coded  ");
    ASSERT_NE(nFirst, std::string::npos);
    if (bJson)
    {
        const std::string line = result.out.substr(nFirst, result.out.find('\n', nFirst) - nFirst);
        EXPECT_NE(line.find("\"rs_ok\":true"), std::string::npos) << line;
        EXPECT_NE(line.find("\"rs_corrected\":[0,0]"), std::string::npos) << line;
        // Clean frames decode differentially, before the coherent detector is asked.
        EXPECT_NE(line.find("\"detector\":\"differential\""), std::string::npos) << line;
        // With the differential detector alone there is nothing to tell: the lines are as
        // they were before there were two (stamped from a fixed start to compare them whole).
        const std::string stamped = std::string(c.pszArgs) + " --start-time 2026-12-17T02:00:00Z ";
        std::string withoutDetector = Run(stamped + "'" + wav + "'").out;
        for (size_t nAt; (nAt = withoutDetector.find("\"detector\":")) != std::string::npos;)
            withoutDetector.erase(nAt, withoutDetector.find(',', nAt) + 1 - nAt);
        EXPECT_EQ(Run(stamped + "--detector differential '" + wav + "'").out, withoutDetector);
        EXPECT_NE(line.find("\"bytes\":\"" + Hex(m_payloads[0]) + "\""), std::string::npos);
    }
    else
    {
        EXPECT_NE(result.out.find("coded  RS corrected 0+0 bytes"), std::string::npos);
        // The summary line, then the four lines of text.
        EXPECT_EQ(result.out.find(TextOf(m_payloads[0])), result.out.find('\n', nFirst) + 1)
            << result.out;
    }
    if (std::string(c.pszArgs).find("--hex") != std::string::npos)
    {
        // As the blocks' dump has it: the address, then 16 bytes in two groups of eight.
        std::string firstHexLine = "000-";
        for (int n = 0; n < 16; ++n)
        {
            char pair[8];
            std::snprintf(pair, sizeof(pair), n == 8 ? "  [%02X]" : "[%02X]", m_payloads[0][n]);
            firstHexLine += pair;
        }
        EXPECT_NE(result.out.find("\n" + firstHexLine + "\n"), std::string::npos) << result.out;
        std::string otherFormat; // 32 bytes a line, as frames had it alone
        for (int n = 0; n < 32; ++n)
        {
            char pair[4];
            std::snprintf(pair, sizeof(pair), n == 31 ? "%02x" : "%02x ", m_payloads[0][n]);
            otherFormat += pair;
        }
        EXPECT_EQ(result.out.find(otherFormat), std::string::npos);
    }
    const bool bFailedPrinted = bJson ? result.out.find("\"rs_ok\":false") != std::string::npos
                                      : result.out.find("coded  FAILED") != std::string::npos;
    EXPECT_EQ(bFailedPrinted, c.bFailedShown) << result.out;
    if (!c.bSpoilSecond)
    {
        // The second frame, good as well, in its place.
        EXPECT_NE(result.out.find(bJson ? Hex(m_payloads[1]) : TextOf(m_payloads[1])),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, CodedFrameOutputCases,
    ::testing::Values(SOutputCase{"Text", "", false, 2, false},
                      SOutputCase{"Hex", "--hex", false, 2, false},
                      SOutputCase{"Json", "--json", false, 2, false},
                      SOutputCase{"FailedFrameLeftOut", "", true, 1, false},
                      SOutputCase{"FailedFrameKeptText", "--keep-bad", true, 2, true},
                      SOutputCase{"FailedFrameKeptJson", "--json --keep-bad", true, 2, true}),
    [](const ::testing::TestParamInfo<SOutputCase>& info) { return info.param.pszName; });

// Every kind of JSON line says the same things the same way, and the lines come in the
// order of the audio they tell of.
TEST_F(CodedFrameOutput, JsonLinesOfEveryKindAgreeAndComeInTimeOrder)
{
    const std::string wav = BeaconRecording(true);
    const SRunResult result = Run("--json --track --keep-bad '" + wav + "'");
    ASSERT_EQ(result.nExit, 0) << result.err;
    double dLastOffset = -1.0;
    int nKinds[3] = {0, 0, 0}; // uncoded, coded, track
    for (const std::string& line : Lines(result.out))
    {
        SCOPED_TRACE(line);
        const bool bTrack = line.starts_with("{\"kind\":\"track\"");
        const bool bCoded = line.starts_with("{\"kind\":\"coded\"");
        ++nKinds[bTrack ? 2 : bCoded ? 1 : 0];
        // A float or null, whatever the kind.
        const size_t nAt = line.find("\"frequency_hz\":");
        ASSERT_NE(nAt, std::string::npos);
        const std::string value = line.substr(nAt + 15, line.find(',', nAt) - nAt - 15);
        EXPECT_TRUE(value == "null" ||
                    (value.find('.') != std::string::npos && std::atof(value.c_str()) > 1500.0))
            << value;
        EXPECT_NE(line.find("\"ebn0_db\":"), std::string::npos);
        // Only a frame that decoded was decoded by a detector.
        if (line.find("\"rs_ok\":false") != std::string::npos)
        {
            EXPECT_EQ(line.find("\"detector\""), std::string::npos);
        }
        const double dOffset = std::atof(line.c_str() + line.find("\"offset_s\":") + 11);
        EXPECT_GE(dOffset, dLastOffset);
        dLastOffset = dOffset;
    }
    EXPECT_EQ(nKinds[0], 3);
    EXPECT_EQ(nKinds[1], 2);
    EXPECT_GT(nKinds[2], 50); // a line a second
    EXPECT_NE(result.out.find("\"rs_ok\":false"), std::string::npos);
}

TEST_F(CodedFrameOutput, LogTakesTheDecodedFramesInADailyLogOfTheirOwn)
{
    const std::string wav = BeaconRecording(true);
    const SRunResult result = Run("--log --start-time 2026-03-04T05:06:07Z '" + wav + "'");
    ASSERT_EQ(result.nExit, 0) << result.err;
    // Only the frame that decoded; the block logs keep only blocks.
    const std::string logged = ReadFile(m_dir / "T260304.coded");
    EXPECT_EQ(logged, std::string(m_payloads[0].begin(), m_payloads[0].end()));
    EXPECT_EQ(ReadFile(m_dir / "T260304.raw").size(), 3u * 512u);
}

TEST_F(CodedFrameOutput, FramesComeThroughAPipeToo)
{
    const std::string wav = BeaconRecording(false);
    const SRunResult result = RunShell("cat '" + wav + "' | '" QUADREL_RX "' --json -");
    ASSERT_EQ(result.nExit, 0) << result.err;
    for (const CodedPayload& payload : m_payloads)
        EXPECT_NE(result.out.find("\"bytes\":\"" + Hex(payload) + "\""), std::string::npos);
}

// Frames and blocks say where the beacon is: the carrier the tracker measures (the
// recording's is 3 Hz above the resting 1600 Hz), not where the demodulator happens to be
// tuned.
TEST_F(CodedFrameOutput, FramesAndBlocksReportTheMeasuredCarrier)
{
    const std::string wav = BeaconRecording(false);
    const SRunResult result = Run("--json '" + wav + "'");
    ASSERT_EQ(result.nExit, 0) << result.err;
    size_t nAt = 0, nReports = 0;
    while ((nAt = result.out.find("\"frequency_hz\":", nAt)) != std::string::npos)
    {
        nAt += 15;
        EXPECT_NEAR(std::atof(result.out.c_str() + nAt), 1603.0, 0.2)
            << result.out.substr(nAt - 60, 120);
        EXPECT_EQ(result.out.substr(nAt, 5), "1603.") << result.out.substr(nAt - 60, 120);
        ++nReports;
    }
    EXPECT_EQ(nReports, 5u);
    // Each with its Eb/N0, frames as blocks (the recording is noiseless: far above 20 dB).
    size_t nQuality = 0;
    for (nAt = 0; (nAt = result.out.find("\"ebn0_db\":", nAt)) != std::string::npos; nAt += 10)
    {
        EXPECT_NE(result.out.compare(nAt + 10, 4, "null"), 0);
        EXPECT_GT(std::atof(result.out.c_str() + nAt + 10), 20.0);
        ++nQuality;
    }
    EXPECT_EQ(nQuality, 5u);
}

// A beacon whose carrier the tracker cannot measure (at 400 Hz the carrier and its mirror
// image in real audio fold onto each other) still decodes, but its frequency is not known:
// it must not be reported as the demodulator's tuning, an alias of it.
TEST_F(CodedFrameOutput, AnUnmeasuredCarrierIsReportedAsUnknown)
{
    std::vector<BlockData> blocks = DemoBlocks();
    blocks.resize(4);
    SBeaconOptions options;
    options.dCarrierHz = 400.0;
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    options.nSeed = 7;
    std::string error;
    const std::string path = (m_dir / "at400.wav").string();
    ASSERT_TRUE(WriteWavFile(path, SynthesizeBeacon(blocks, options), 8000, &error)) << error;
    const SRunResult text = Run("'" + path + "'");
    ASSERT_EQ(text.nExit, 0) << text.err;
    EXPECT_NE(text.out.find("  frequency unknown  "), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("1200 Hz"), std::string::npos) << text.out;
    const SRunResult json = Run("--json '" + path + "'");
    EXPECT_NE(json.out.find("\"frequency_hz\":null"), std::string::npos) << json.out;
}

} // namespace
