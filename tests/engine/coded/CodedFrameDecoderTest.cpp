/*
 * Checks a decoder that turns one frame's soft symbol values back into its payload and reports,
 * for each of two Reed-Solomon codewords, how many bytes it corrected or that it failed. The tests
 * encode a known payload, damage it at a chosen stage (bytes before the convolutional code, noise
 * on the symbols, or absurd values), decode it and compare. Payloads and noise come from fixed
 * seeds, so a failure repeats. Within a test one decoder serves all frames, so state left over
 * from one frame would spoil the next.
 */
#include "coded/CodedFrameDecoder.h"
#include "CodedTestSupport.h"
#include "coded/CodewordLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

using namespace codedtest;

namespace
{

// The frame of the payload with nErrors bytes of codeword j made wrong before the
// convolutional encoder, as if the trellis decoder had left them wrong.
CodedFrameSymbols FrameWithByteErrors(const CodedPayload& payload, int j, int nErrors,
                                      uint32_t nSeed)
{
    ReedSolomonBytes block = ReedSolomonBlock(payload);
    unsigned char word[kRsLength];
    // The errors go into a copy of codeword j, which is then written back to the same places in
    // the block, so the other codeword stays as encoded and must decode with nothing corrected.
    GatherCodeword(block.data(), j, word);
    std::mt19937 engine(nSeed);
    AddByteErrors(word, nErrors, engine);
    ScatterCodeword(word, j, block.data());
    return EncodeReedSolomonBytes(block);
}

} // namespace

TEST(CodedFrameDecoder, CleanFramesComeBackWithNothingCorrected)
{
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    for (const CodedPayload& payload :
         {RampPayload(), ZeroPayload(), TextPayload(), RandomPayload(1), RandomPayload(2)})
    {
        SCodedFrame frame;
        // The vector from CleanSoft dies with this expression, so the decoder must be done with
        // the pointer when Decode returns.
        ASSERT_TRUE(decoder->Decode(CleanSoft(EncodeCodedFrame(payload)).data(), &frame));
        EXPECT_TRUE(frame.bOk);
        EXPECT_EQ(frame.payload, payload);
        EXPECT_EQ(frame.corrected[0], 0);
        EXPECT_EQ(frame.corrected[1], 0);
        EXPECT_EQ(frame.status[0], ERsDecodeStatus::Ok);
        EXPECT_EQ(frame.status[1], ERsDecodeStatus::Ok);
    }
}

TEST(CodedFrameDecoder, ReportsTheBytesCorrectedInEachCodeword)
{
    struct SCase
    {
        int nCodeword;
        int nErrors;
    };
    // The counts run up to 16, the most a codeword can have corrected. The payload seed depends on
    // the count alone: {0, 16} and {1, 16} both use seed 116, so the same data is tried with the
    // errors in either codeword.
    const SCase cases[] = {{0, 1}, {1, 1}, {0, 5}, {1, 8}, {0, 15}, {0, 16}, {1, 16}};
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    for (const SCase& test : cases)
    {
        SCOPED_TRACE("codeword " + std::to_string(test.nCodeword) + ", " +
                     std::to_string(test.nErrors) + " wrong bytes");
        const CodedPayload payload = RandomPayload(static_cast<uint32_t>(100 + test.nErrors));
        const CodedFrameSymbols symbols =
            FrameWithByteErrors(payload, test.nCodeword, test.nErrors, 7);
        SCodedFrame frame;
        EXPECT_TRUE(decoder->Decode(CleanSoft(symbols).data(), &frame));
        EXPECT_EQ(frame.payload, payload);
        EXPECT_EQ(frame.corrected[test.nCodeword], test.nErrors);
        // One minus the index names the other codeword, which holds only while a frame has two.
        EXPECT_EQ(frame.corrected[1 - test.nCodeword], 0);
        EXPECT_EQ(frame.TotalCorrected(), test.nErrors);
    }
}

TEST(CodedFrameDecoder, SeventeenWrongBytesFailTheirCodewordOnly)
{
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    for (int j = 0; j < kRsCodewords; ++j)
        for (uint32_t nSeed = 1; nSeed <= 5; ++nSeed)
        {
            SCOPED_TRACE("codeword " + std::to_string(j) + ", seed " + std::to_string(nSeed));
            const CodedPayload payload = RandomPayload(nSeed);
            SCodedFrame frame;
            // One failed codeword makes the whole decode return false, yet the frame is still
            // filled in, so a caller can tell which half failed.
            EXPECT_FALSE(decoder->Decode(
                CleanSoft(FrameWithByteErrors(payload, j, kRsMaxErrors + 1, nSeed)).data(),
                &frame));
            EXPECT_FALSE(frame.bOk);
            EXPECT_TRUE(frame.CodewordFailed(j));
            EXPECT_FALSE(frame.CodewordFailed(1 - j));
            // A failed codeword counts no corrections, so totals are not inflated by bytes that
            // were never put right.
            EXPECT_EQ(frame.corrected[j], 0);
        }
}

TEST(CodedFrameDecoder, DecodesThroughDifferentialDetectionAtFourDecibels)
{
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    int nCorrectedSum = 0;
    for (uint32_t nSeed = 1; nSeed <= 10; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        const CodedPayload payload = RandomPayload(nSeed);
        SCodedFrame frame;
        ASSERT_TRUE(
            decoder->Decode(NoisySoft(EncodeCodedFrame(payload), 4.0, nSeed).data(), &frame));
        EXPECT_EQ(frame.payload, payload);
        // The sum is held below 10 frames * 2 codewords * 16 / 4 = 80, an average of under 4
        // corrected bytes per codeword, so a weaker trellis decoder shows up here even while the
        // payloads still come out right.
        nCorrectedSum += frame.TotalCorrected();
    }
    // At 4 dB the trellis decoder leaves a byte wrong now and then, no more.
    EXPECT_LT(nCorrectedSum, 10 * 2 * kRsMaxErrors / 4);
}

TEST(CodedFrameDecoder, ScaleOfTheSoftValuesDoesNotMatter)
{
    const CodedPayload payload = RandomPayload(3);
    const std::vector<double> soft = NoisySoft(EncodeCodedFrame(payload), 2.5, 3);
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    SCodedFrame reference;
    // The outcome at 2.5 dB, good or bad, is the yardstick: the scaled runs are compared with it
    // and not with the payload.
    decoder->Decode(soft.data(), &reference);
    for (double dScale : {1e-9, 1e-3, 1e4, 1e12})
    {
        // Each scale starts from a fresh copy. Scaling in place would compound the factors: the
        // third pass would run at 1e-9 * 1e-3 * 1e4 = 1e-8 instead of 1e4.
        std::vector<double> scaled(soft);
        for (double& d : scaled)
            d *= dScale;
        SCodedFrame frame;
        decoder->Decode(scaled.data(), &frame);
        EXPECT_EQ(frame.payload, reference.payload) << dScale;
        EXPECT_EQ(frame.corrected, reference.corrected) << dScale;
    }
}

TEST(CodedFrameDecoder, SurvivesValuesThatAreNoNumbersOrHuge)
{
    const CodedPayload payload = RandomPayload(4);
    std::vector<double> soft = CleanSoft(EncodeCodedFrame(payload));
    // Erasures and absurd values scattered through the frame: the clean rest carries it.
    for (int t = 3; t < kCodedFrameSymbols; t += 97)
        soft[t] = std::numeric_limits<double>::quiet_NaN();
    // The step is odd, so the sign alternates (50 gives minus, 261 plus) whatever the true symbol
    // is, and some of these values point firmly the wrong way.
    for (int t = 50; t < kCodedFrameSymbols; t += 211)
        soft[t] = (t & 1 ? 1 : -1) * std::numeric_limits<double>::infinity();
    // Two such values of the same sign add up to more than a double can hold, so a plain sum over
    // them would become infinite.
    for (int t = 20; t < kCodedFrameSymbols; t += 307)
        soft[t] = (t & 2 ? 1 : -1) * 1e308;
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    SCodedFrame frame;
    EXPECT_TRUE(decoder->Decode(soft.data(), &frame));
    EXPECT_EQ(frame.payload, payload);

    std::fill(soft.begin(), soft.end(), std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(decoder->Decode(soft.data(), &frame));
    // All zeros have no level at all, so dividing by a measured level would give 0/0 here; the
    // decoder has to report failure instead.
    std::fill(soft.begin(), soft.end(), 0.0);
    EXPECT_FALSE(decoder->Decode(soft.data(), &frame));
}
