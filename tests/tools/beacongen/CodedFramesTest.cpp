// The generator's coded frames: payloads, the layout of a transmission that mixes blocks
// and frames, the recording and the symbols file, decoded back by the engine's decoder.
#include "BeaconSignal.h"
#include "BeaconTestSupport.h"
#include "BeaconTool.h"
#include "CodedPayloads.h"
#include "Crc32.h"
#include "DemoBlocks.h"
#include "Transmission.h"
#include "coded/CodedFrameReceiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

using namespace beacontest;

namespace
{

// The third line is exactly 64 characters long (10 + 1 + 26 + 1 + 26) and the others are shorter,
// so the vector covers both space padding and a newline that directly follows a full line.
const char* const kTextLines[] = {
    "This is the coded frame test vector, line one.",
    "Four lines of 64 characters each make the 256 payload bytes.",
    "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
    "The quick brown fox jumps over the lazy dog. END",
};

// Joins the lines with newlines but adds none after the last. The first operand must be a
// std::string, because two char pointers cannot be added.
std::string TextVector()
{
    return std::string(kTextLines[0]) + "\n" + kTextLines[1] + "\n" + kTextLines[2] + "\n" +
           kTextLines[3];
}

// Runs the tool in-process and returns its exit code. The error stream is handed back on success
// too, since the tool's "wrote ..." summary arrives there; text on standard output is dropped.
int RunTool(const std::vector<std::string>& args, std::string* pErr = nullptr)
{
    std::ostringstream out, err;
    const int nExit = RunBeaconTool(args, out, err);
    if (pErr)
        *pErr = err.str();
    return nExit;
}

// Binary mode keeps the platform from translating line endings. A file that cannot be opened
// yields an empty vector, so callers have to check the size before they index into the result.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Ideal differential detection of a clean-timed 1600 Hz recording at 8000 Hz: per bit the
// first half less the second, and the soft value -Re(z[k] conj(z[k-1])), > 0 for a
// reversal. The first bit has no predecessor and gets 0.
std::vector<double> SoftBits(const std::vector<std::complex<double>>& halves)
{
    std::vector<double> soft;
    std::complex<double> previous = 0.0;
    // The loop takes halves in pairs and ignores an odd one left at the end.
    for (size_t h = 0; h + 1 < halves.size(); h += 2)
    {
        // The second half of a bit is the first one inverted, so subtracting adds the two
        // coherently. Halves 1, -1, -1, 1 give z = 2 and then -2, hence soft values 0 and +4: a
        // reversal. Had the second bit repeated the first, its value would be -4.
        const std::complex<double> z = halves[h] - halves[h + 1];
        soft.push_back(-std::real(z * std::conj(previous)));
        previous = z;
    }
    return soft;
}

// At 8000 Hz a 1.25 ms half-bit is 10 samples, and the division drops an incomplete last half. The
// tool runs below pass no carrier or sample rate, so these constants have to match the tool's
// defaults.
std::vector<std::complex<double>> Halves(const std::vector<int16_t>& samples)
{
    return CorrelateHalves(samples, 1600.0, 8000.0, 0.0, 10.0, samples.size() / 10);
}

} // namespace

// Each case states the lines the text should break into; the expected payload puts line n at byte
// 64 * n and fills the rest with spaces. "A\n\nC" therefore has A at byte 0, C at byte 128 and
// spaces everywhere else.
TEST(PayloadFromText, LaysTextOutInFourLinesOfSixtyFour)
{
    const std::string x64(64, 'x');
    struct SCase
    {
        std::string text;
        std::vector<std::string> lines; // expected, before padding
    };
    // A newline ends a line rather than opening another, so a trailing one adds nothing, nor does
    // one straight after 64 characters. The case with four full lines and four newlines is 260
    // characters long and still fits the 256 bytes.
    const SCase cases[] = {
        {"HELLO", {"HELLO"}},
        {"A\nB", {"A", "B"}},
        {"A\nB\n", {"A", "B"}},
        {"A\n\nC", {"A", "", "C"}},
        {"\nB", {"", "B"}},
        {x64 + "yz", {x64, "yz"}},
        {x64 + "\n" + "next", {x64, "next"}},
        {x64 + x64 + x64 + x64, {x64, x64, x64, x64}},
        {x64 + "\n" + x64 + "\n" + x64 + "\n" + x64 + "\n", {x64, x64, x64, x64}},
        {TextVector(), {kTextLines[0], kTextLines[1], kTextLines[2], kTextLines[3]}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        CodedPayload expected;
        expected.fill(' ');
        for (size_t n = 0; n < test.lines.size(); ++n)
            std::copy(test.lines[n].begin(), test.lines[n].end(), expected.begin() + 64 * n);
        CodedPayload payload;
        std::string error;
        ASSERT_TRUE(PayloadFromText(test.text, &payload, &error)) << error;
        EXPECT_EQ(payload, expected);
    }

    // The limit applies to lines as well as characters: 257 characters wrap into a fifth line,
    // while the second text has only 9 characters but five lines of its own.
    for (const std::string& text : {x64 + x64 + x64 + x64 + "!", std::string("1\n2\n3\n4\n5")})
    {
        CodedPayload payload;
        std::string error;
        EXPECT_FALSE(PayloadFromText(text, &payload, &error)) << text;
        EXPECT_NE(error.find("takes 5 lines"), std::string::npos) << error;
    }
}

TEST(ReadPayloadFile, TakesExactlyTwoHundredFiftySixBytes)
{
    struct SCase
    {
        size_t nBytes;
        const char* pReason; // empty: accepted
    };
    const SCase cases[] = {{256, ""}, {255, "holds 255"}, {257, "holds more"}, {0, "holds 0"}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.nBytes);
        const std::string path = TempPath("payload.bin");
        std::vector<unsigned char> bytes(test.nBytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(255 - i);
        WriteFileBytes(path, bytes);
        CodedPayload payload{};
        std::string error;
        EXPECT_EQ(ReadPayloadFile(path, &payload, &error), *test.pReason == '\0');
        if (*test.pReason == '\0')
        {
            EXPECT_TRUE(std::equal(payload.begin(), payload.end(), bytes.begin()));
        }
        else
        {
            EXPECT_NE(error.find(test.pReason), std::string::npos) << error;
        }
        std::filesystem::remove(path);
    }
    // A missing file must be reported differently from an empty one, which gives "holds 0" above.
    CodedPayload payload;
    std::string error;
    EXPECT_FALSE(ReadPayloadFile(TempPath("missing.bin"), &payload, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// Later tests depend on this repeatability: they rebuild the payloads the tool sent from the count
// and the seed alone.
TEST(RandomPayloads, FollowTheSeed)
{
    const auto a = RandomPayloads(3, 5);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a, RandomPayloads(3, 5));
    EXPECT_NE(a, RandomPayloads(3, 6));
    EXPECT_NE(a[0], a[1]);
    EXPECT_TRUE(RandomPayloads(0, 5).empty());
}

// Blocks and frames take turns, starting with a block, until one kind runs out; the remainder of
// the other follows, as in "bfff" for one block and three frames. The expected bits are joined
// from separately built parts.
TEST(TransmissionBits, AlternatesBlocksAndFramesWithIdleBetween)
{
    struct SCase
    {
        size_t nBlocks;
        size_t nFrames;
        int nIdleBefore;
        int nIdleBetween;
        const char* pOrder; // b block, f frame
    };
    const SCase cases[] = {
        {3, 2, 5, 2, "bfbfb"}, {1, 3, 0, 1, "bfff"},   {0, 2, 3, 0, "ff"},
        {2, 0, 1, 4, "bb"},    {2, 2, 40, 40, "bfbf"},
    };
    const std::vector<BlockData> demo = DemoBlocks();
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.pOrder);
        SBeaconOptions options;
        options.nIdleBefore = test.nIdleBefore;
        options.nIdleBetween = test.nIdleBetween;
        // The iterator arithmetic is unchecked, so no case may ask for more blocks than
        // DemoBlocks() returns.
        const std::vector<BlockData> blocks(demo.begin(), demo.begin() + test.nBlocks);
        const std::vector<CodedPayload> frames = RandomPayloads(static_cast<int>(test.nFrames), 9);

        // Built here from the parts: idle bytes 0x50, blocks as BeaconBits lays out one with
        // no idle bytes, frames as their channel symbols.
        const std::vector<unsigned char> idleByte = {0, 1, 0, 1, 0, 0, 0, 0};
        // Bits go out most significant first, which makes 0x50 the sequence 0101 0000.
        auto appendIdle = [&](std::vector<unsigned char>& bits, int nBytes)
        {
            for (int i = 0; i < nBytes; ++i)
                bits.insert(bits.end(), idleByte.begin(), idleByte.end());
        };
        // With both idle counts at zero, BeaconBits adds no idle bytes of its own to those
        // appended by hand.
        SBeaconOptions bare;
        bare.nIdleBefore = 0;
        bare.nIdleBetween = 0;
        std::vector<unsigned char> expected;
        appendIdle(expected, test.nIdleBefore);
        size_t nBlock = 0, nFrame = 0;
        for (const char* p = test.pOrder; *p; ++p)
        {
            if (*p == 'b')
            {
                const auto bits = BeaconBits({blocks[nBlock++]}, bare);
                expected.insert(expected.end(), bits.begin(), bits.end());
            }
            else
            {
                const CodedFrameSymbols symbols = EncodeCodedFrame(frames[nFrame++]);
                expected.insert(expected.end(), symbols.begin(), symbols.end());
            }
            // Idle bytes follow every item, the last included. The first case thus has 5 * 8 = 40
            // idle bits in front and 5 * 16 = 80 spread after its five items.
            appendIdle(expected, test.nIdleBetween);
        }

        const std::vector<unsigned char> bits = TransmissionBits(blocks, frames, options);
        EXPECT_EQ(bits, expected);
        EXPECT_EQ(bits.size(), TransmissionBitCount(test.nBlocks, test.nFrames, options));
        // Without frames the result must be identical to the block-only layout.
        if (test.nFrames == 0)
        {
            EXPECT_EQ(bits, BeaconBits(blocks, options));
        }
    }
}

TEST(TransmissionBits, FrameCarriesThePublishedSymbols)
{
    // The byte ramp's frame, after one idle byte: its packed symbols have the published CRC.
    CodedPayload ramp;
    for (int i = 0; i < kCodedPayloadBytes; ++i)
        ramp[i] = static_cast<unsigned char>(i);
    SBeaconOptions options;
    options.nIdleBefore = 1;
    options.nIdleBetween = 0;
    const std::vector<unsigned char> bits = TransmissionBits({}, {ramp}, options);
    // The frame starts at bit 8, after the single idle byte. Checking the length first keeps the
    // iterator range below valid.
    ASSERT_EQ(bits.size(), 8u + kCodedFrameSymbols);
    const std::vector<unsigned char> frame(bits.begin() + 8, bits.end());
    const std::vector<unsigned char> packed = PackBits(frame);
    EXPECT_EQ(Crc32(packed.data(), packed.size()), 0x1f8ba48bu);
}

TEST(RunBeaconTool, WritesTheFramesSymbolsFile)
{
    const std::string wav = TempPath("text.wav");
    const std::string symbols = TempPath("text.sym");
    std::string err;
    ASSERT_EQ(RunTool({"--mode", "coded", "--frames", "2", "--payload", TextVector(),
                       "--symbols-out", symbols, wav},
                      &err),
              kBeaconExitOk)
        << err;
    EXPECT_NE(err.find("wrote 2 coded frames"), std::string::npos) << err;
    const std::vector<unsigned char> bytes = ReadBytes(symbols);
    // The file holds only packed frames, back to back, without the idle bytes of the recording.
    // This size check also guards the pointer arithmetic below.
    ASSERT_EQ(bytes.size(), 2u * kCodedPackedBytes);
    // Both frames carry the same --payload text, so each must give the same CRC.
    for (size_t n = 0; n < 2; ++n)
        EXPECT_EQ(Crc32(bytes.data() + n * kCodedPackedBytes, kCodedPackedBytes), 0xb8fcf3d6u);
    std::filesystem::remove(wav);
    std::filesystem::remove(symbols);
}

TEST(RunBeaconTool, BeaconModeRecordingCarriesBlocksAndFrames)
{
    // The recording decodes to the bits of the transmission: the differential state runs
    // on from the blocks into the frames and back.
    const std::string path = TempPath("beacon.wav");
    std::string err;
    ASSERT_EQ(
        RunTool({"--mode", "beacon", "--blocks", "3", "--idle-between", "3", "--seed", "4", path},
                &err),
        kBeaconExitOk)
        << err;
    EXPECT_NE(err.find("wrote 3 blocks and 2 coded frames"), std::string::npos) << err;
    SWavFile wav;
    ASSERT_EQ(ReadWav(path, &wav), "");
    // Only the idle count passed on the command line is set; the other options rely on the
    // defaults agreeing with the tool's. The frame payloads follow from --seed 4.
    SBeaconOptions options;
    options.nIdleBetween = 3;
    const std::vector<BlockData> demo = DemoBlocks();
    const std::vector<unsigned char> expected =
        TransmissionBits({demo[0], demo[1], demo[2]}, RandomPayloads(2, 4), options);
    EXPECT_EQ(DecodeHalves(Halves(wav.samples)), expected);
    std::filesystem::remove(path);
}

TEST(RunBeaconTool, EsN0IsTheNoiseOfEbN0PerChannelSymbol)
{
    const std::string a = TempPath("esn0.wav"), b = TempPath("ebn0.wav");
    ASSERT_EQ(RunTool({"--mode", "coded", "--esn0", "3", "--seed", "8", a}), kBeaconExitOk);
    ASSERT_EQ(RunTool({"--mode", "coded", "--ebn0", "3", "--seed", "8", b}), kBeaconExitOk);
    SWavFile wavA, wavB;
    ASSERT_EQ(ReadWav(a, &wavA), "");
    ASSERT_EQ(ReadWav(b, &wavB), "");
    // One channel symbol fills one bit period, so Es/N0 and Eb/N0 of 3 dB mean the same noise
    // level. With equal seeds the recordings must match sample for sample.
    EXPECT_EQ(wavA.samples, wavB.samples);

    // At the matched filter (both halves of a bit) the signal energy over the noise
    // density is the Es/N0 asked for.
    const std::vector<unsigned char> bits =
        TransmissionBits({}, RandomPayloads(1, 8), SBeaconOptions{});
    const auto halves = Halves(wavA.samples);
    std::vector<std::complex<double>> z;
    double dSignal = 0.0;
    int nPhase = 1;
    for (size_t k = 0; k < bits.size(); ++k)
    {
        // A 1 bit reverses the phase and a 0 keeps it. Multiplying by the running phase removes
        // the modulation, so every z has the same expected value and their mean is the signal. A
        // wrong starting sign would only negate that mean, which is squared later.
        nPhase = bits[k] ? -nPhase : nPhase;
        z.push_back((halves[2 * k] - halves[2 * k + 1]) * static_cast<double>(nPhase));
        dSignal += z.back().real() / static_cast<double>(bits.size());
    }
    double dNoise = 0.0;
    // The norm counts the noise in both the real and the imaginary part, so the squared mean over
    // this variance is Es/N0 itself: about 2.0 for 3 dB.
    for (const std::complex<double>& value : z)
        dNoise += std::norm(value - dSignal) / static_cast<double>(z.size());
    EXPECT_NEAR(10.0 * std::log10(dSignal * dSignal / dNoise), 3.0, 0.2);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST(RunBeaconTool, NoisyCodedFramesDecode)
{
    // Two frames at Es/N0 4 dB through ideal differential detection and the engine's
    // stream receiver: both found, both good, the data sent.
    const std::string path = TempPath("noisy.wav");
    ASSERT_EQ(RunTool({"--mode", "coded", "--frames", "2", "--esn0", "4", "--seed", "12", path}),
              kBeaconExitOk);
    SWavFile wav;
    ASSERT_EQ(ReadWav(path, &wav), "");
    // SoftBits also emits a value for the first bit, so index k in the soft stream is bit k of the
    // transmission. The start positions checked below depend on that.
    const std::vector<double> soft = SoftBits(Halves(wav.samples));
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    receiver->Push(soft.data(), static_cast<int>(soft.size()));
    // The whole recording is pushed and flushed before any frame is popped.
    receiver->Flush();
    const std::vector<CodedPayload> sent = RandomPayloads(2, 12);
    for (size_t n = 0; n < sent.size(); ++n)
    {
        SCodedFrame frame;
        ASSERT_TRUE(receiver->PopFrame(&frame)) << n;
        EXPECT_TRUE(frame.bOk);
        EXPECT_EQ(frame.payload, sent[n]);
        // 40 idle bytes before the first, a frame and 40 idle bytes before the second.
        EXPECT_EQ(frame.nStart, static_cast<int64_t>(320 + n * (kCodedFrameSymbols + 320)));
    }
    // The noisy idle stretches must not produce a third frame.
    SCodedFrame extra;
    EXPECT_FALSE(receiver->PopFrame(&extra));
    std::filesystem::remove(path);
}

TEST(RunBeaconTool, CodedFrameInputsAndOutputsThatFail)
{
    const std::string wav = TempPath("never.wav");
    const std::string shortFile = TempPath("short.bin");
    WriteFileBytes(shortFile, std::vector<unsigned char>(100, 1));
    struct SCase
    {
        std::vector<std::string> args;
        const char* pErr;
    };
    // The first two cases fail on reading the payload; the third names a directory that does not
    // exist, so the symbols file cannot be created.
    const SCase cases[] = {
        {{"--mode", "coded", "--payload-file", TempPath("missing.bin"), wav}, "No such file"},
        {{"--mode", "coded", "--payload-file", shortFile, wav}, "exactly 256 bytes"},
        {{"--mode", "coded", "--symbols-out", TempPath("no_dir") + "/s.bin", wav}, "cannot create"},
    };
    for (const SCase& test : cases)
    {
        // Argument 3 is the path that causes the failure in each case.
        SCOPED_TRACE(test.args[3]);
        std::string err;
        EXPECT_EQ(RunTool(test.args, &err), kBeaconExitFailure);
        EXPECT_NE(err.find(test.pErr), std::string::npos) << err;
    }
    std::filesystem::remove(shortFile);
    // Removing a file that does not exist is not an error, so this works whether or not a failed
    // run left a recording.
    std::filesystem::remove(wav);
}
