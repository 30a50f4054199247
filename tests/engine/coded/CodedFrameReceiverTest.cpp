/*
 * Checks a receiver that is fed a stream of soft values in chunks, finds frames in it by their
 * sync pattern, decodes them and queues them with their start position. It also checks the score
 * that measures the sync match. Most tests build a stream with known frame positions, run it
 * through PushAll, and compare payloads and starts. Positions count from the last Reset, so a
 * receiver used for a second stream is reset first.
 */
#include "coded/CodedFrameReceiver.h"
#include "CodedTestSupport.h"
#include "coded/SyncScore.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>

using namespace codedtest;

namespace
{

// A stream of soft values: random data, clean (+-1) unless noisy, frames placed in it.
class CStream
{
public:
    explicit CStream(uint32_t nSeed) : m_Engine(nSeed) {}

    // One engine step is drawn per symbol and its lowest bit gives the sign, so the seed and the
    // order of the calls fix the whole stream.
    void AddRandom(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
            m_Values.push_back(m_Engine() & 1 ? 1.0 : -1.0);
    }
    // Returns the position of the frame's first symbol.
    int64_t AddFrame(const CodedPayload& payload, double dSign = 1.0)
    {
        // The size before appending is the index of the frame's first symbol, and it stays right
        // when more is added later.
        const int64_t nStart = static_cast<int64_t>(m_Values.size());
        for (double d : CleanSoft(EncodeCodedFrame(payload)))
            m_Values.push_back(dSign * d);
        return nStart;
    }
    // The values can be changed through this reference, which lets tests damage symbols at
    // positions that AddFrame returned.
    std::vector<double>& Values() { return m_Values; }

private:
    std::mt19937 m_Engine;
    std::vector<double> m_Values;
};

// Pushes the stream in chunks and collects the frames in the order they come out. nChunk must be
// above zero, or the loop would not advance. The receiver is not reset here, so the caller decides
// where positions count from.
std::vector<SCodedFrame> PushAll(CCodedFrameReceiver& receiver, const std::vector<double>& values,
                                 int nChunk)
{
    std::vector<SCodedFrame> frames;
    for (size_t nAt = 0; nAt < values.size(); nAt += static_cast<size_t>(nChunk))
    {
        // The last chunk is cut to what is left: 250 values in chunks of 103 go in as 103, 103 and
        // 44.
        const int nCount = static_cast<int>(std::min<size_t>(nChunk, values.size() - nAt));
        receiver.Push(values.data() + nAt, nCount);
        SCodedFrame frame;
        // Emptying the queue after each push keeps frames from piling up until the oldest are
        // dropped.
        while (receiver.PopFrame(&frame))
            frames.push_back(frame);
    }
    // A frame that ends with the stream's last value may still be held back, so the queue is
    // emptied once more after the flush.
    receiver.Flush();
    SCodedFrame frame;
    while (receiver.PopFrame(&frame))
        frames.push_back(frame);
    return frames;
}

} // namespace

TEST(SyncScore, MeasuresTheMatchWhateverTheLevel)
{
    double values[kSyncLength];
    for (double dLevel : {1e-6, 1.0, 3e5})
    {
        // A full match must score 1 and its inverse -1 at any level, so one threshold serves weak
        // and strong signals alike.
        for (int j = 0; j < kSyncLength; ++j)
            values[j] = kSyncVector[j] ? dLevel : -dLevel;
        EXPECT_DOUBLE_EQ(SyncScore(values), 1.0);
        for (double& d : values)
            d = -d;
        EXPECT_DOUBLE_EQ(SyncScore(values), -1.0);
    }
    // One huge value cannot make a match of what else is noise-like.
    for (int j = 0; j < kSyncLength; ++j)
        values[j] = j % 2 ? 1.0 : -1.0;
    const double dBefore = SyncScore(values);
    // If the score were the correlation divided by the sum of the magnitudes, this one value would
    // drive it to nearly 1 or -1. The limit of 0.1 on the change shows that a single symbol has
    // little say.
    values[0] = 1e300;
    EXPECT_LT(SyncScore(values), kSyncThreshold);
    EXPECT_LT(SyncScore(values) - dBefore, 0.1);
    // A score that turned into NaN would fail the check below as well, since comparing NaN with
    // anything gives false.
    values[1] = std::numeric_limits<double>::quiet_NaN();
    values[2] = std::numeric_limits<double>::infinity();
    EXPECT_LT(SyncScore(values), kSyncThreshold);
    // With no level to divide by, the score must be exactly 0 and not NaN.
    for (double& d : values)
        d = 0.0;
    EXPECT_EQ(SyncScore(values), 0.0);
}

TEST(CodedFrameReceiver, FindsAFrameAtEveryOffsetAndChunking)
{
    const CodedPayload payload = RandomPayload(5);
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    // Chunks of 103 are tried at all 80 offsets from 0 to 79; the other four sizes step by 13 and
    // take 7 offsets each (0, 13, up to 78), which makes 108 runs.
    for (int nChunk : {1, 7, 103, 5200, 20000})
        for (int nOffset = 0; nOffset < 80; nOffset += nChunk == 103 ? 1 : 13)
        {
            SCOPED_TRACE("chunks of " + std::to_string(nChunk) + ", offset " +
                         std::to_string(nOffset));
            CStream stream(static_cast<uint32_t>(nOffset));
            stream.AddRandom(nOffset);
            const int64_t nStart = stream.AddFrame(payload);
            stream.AddRandom(300);
            // The receiver is shared by all runs; without the reset, nStart would go on counting
            // from the streams before.
            receiver->Reset();
            const std::vector<SCodedFrame> frames = PushAll(*receiver, stream.Values(), nChunk);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_TRUE(frames[0].bOk);
            EXPECT_EQ(frames[0].payload, payload);
            EXPECT_EQ(frames[0].nStart, nStart);
            EXPECT_GE(frames[0].dSyncScore, kSyncThreshold);
        }
}

TEST(CodedFrameReceiver, FindsEachFrameOfAStreamOnce)
{
    // Frames back to back and with gaps, across every kind of chunk boundary, with a frame
    // at the very start and one that ends where the stream ends.
    CStream stream(9);
    std::vector<CodedPayload> payloads;
    std::vector<int64_t> starts;
    // Each gap comes before its frame: the first 0 puts a frame at position 0, the second sets the
    // next one right behind it. Nothing follows the last frame, so it ends the stream.
    const int gaps[] = {0, 0, 4160, 1, 333, 79};
    for (int i = 0; i < 6; ++i)
    {
        stream.AddRandom(gaps[i]);
        // Each frame has its own payload, so frames that are swapped or reported twice are
        // noticed.
        payloads.push_back(RandomPayload(static_cast<uint32_t>(50 + i)));
        starts.push_back(stream.AddFrame(payloads.back()));
    }
    for (int nChunk : {1, 7, 103, 5200, 4096})
    {
        SCOPED_TRACE("chunks of " + std::to_string(nChunk));
        auto receiver = std::make_unique<CCodedFrameReceiver>();
        const std::vector<SCodedFrame> frames = PushAll(*receiver, stream.Values(), nChunk);
        ASSERT_EQ(frames.size(), payloads.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_TRUE(frames[i].bOk) << i;
            EXPECT_EQ(frames[i].payload, payloads[i]) << i;
            EXPECT_EQ(frames[i].nStart, starts[i]) << i;
        }
        EXPECT_EQ(receiver->DroppedFrames(), 0);
    }
}

TEST(CodedFrameReceiver, TakesTheNeighbourThatDecodes)
{
    // The sync vector one symbol off the data, on the side the start is searched from
    // first and on the other: the best sync start fails, its neighbour decodes.
    for (int nShift : {1, -1})
    {
        SCOPED_TRACE("sync shifted by " + std::to_string(nShift));
        const CodedPayload payload = RandomPayload(12);
        CStream stream(12);
        stream.AddRandom(200);
        const int64_t nStart = stream.AddFrame(payload);
        stream.AddRandom(200);
        std::vector<double>& values = stream.Values();
        // Negating the symbols at the true start makes its sync match fully inverted, while the
        // place one symbol off matches perfectly. For a shift of -1 the first write lands at
        // nStart - 1, which is valid because 200 random symbols come first. The shifted pattern
        // overwrites data whatever its value, so some symbols become wrong and the decoder has
        // bytes to correct.
        for (int j = 0; j < kSyncLength; ++j)
        {
            values[nStart + kSyncSpacing * j] = -values[nStart + kSyncSpacing * j];
            values[nStart + kSyncSpacing * j + nShift] = kSyncVector[j] ? 1.0 : -1.0;
        }
        auto receiver = std::make_unique<CCodedFrameReceiver>();
        const std::vector<SCodedFrame> frames = PushAll(*receiver, values, 512);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(frames[0].bOk);
        EXPECT_EQ(frames[0].nStart, nStart);
        EXPECT_EQ(frames[0].payload, payload);
        EXPECT_GT(frames[0].TotalCorrected(), 0) << "65 symbols were overwritten";
    }
}

TEST(CodedFrameReceiver, InvertedFrameIsNoFrame)
{
    CStream stream(3);
    stream.AddRandom(100);
    // The sign of -1 turns the score at the frame's start from 1 into -1. The test wants no frame
    // at all, not even one marked as failed.
    stream.AddFrame(RandomPayload(3), -1.0);
    stream.AddRandom(100);
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    EXPECT_TRUE(PushAll(*receiver, stream.Values(), 1000).empty());
}

TEST(CodedFrameReceiver, NoiseAloneGivesNoGoodFrame)
{
    // Two minutes of differential detection of noise alone, and of random data.
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    for (bool bSignal : {false, true})
    {
        CSymbolChannel channel(0.0, bSignal ? 2u : 1u, bSignal);
        std::mt19937 engine(4);
        // 48000 values in two minutes are 400 symbols a second.
        std::vector<double> values(48000);
        for (double& d : values)
            d = channel.Send(static_cast<int>(engine() & 1));
        receiver->Reset();
        // Chance sync matches may come out here as frames, but none of them may claim a good
        // decode.
        for (const SCodedFrame& frame : PushAll(*receiver, values, 2048))
            EXPECT_FALSE(frame.bOk) << "at " << frame.nStart;
    }
}

TEST(CodedFrameReceiver, DecodesNoisyFramesInANoisyStream)
{
    // Random data, then frames, all through one differential detector at 4 dB.
    CSymbolChannel channel(4.0, 77);
    std::mt19937 engine(77);
    std::vector<double> values;
    std::vector<CodedPayload> payloads;
    for (int i = 0; i < 3; ++i)
    {
        // The random stretches are 1000, 1517 and 2034 symbols long, so the frames start at uneven
        // distances.
        for (int n = 0; n < 1000 + 517 * i; ++n)
            values.push_back(channel.Send(static_cast<int>(engine() & 1)));
        payloads.push_back(RandomPayload(static_cast<uint32_t>(200 + i)));
        for (unsigned char nSymbol : EncodeCodedFrame(payloads.back()))
            values.push_back(channel.Send(nSymbol));
    }
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    const std::vector<SCodedFrame> frames = PushAll(*receiver, values, 2048);
    ASSERT_EQ(frames.size(), payloads.size());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_TRUE(frames[i].bOk);
        EXPECT_EQ(frames[i].payload, payloads[i]);
    }
}

TEST(CodedFrameReceiver, FullQueueDropsTheOldest)
{
    CStream stream(6);
    std::vector<CodedPayload> payloads;
    for (int i = 0; i < CCodedFrameReceiver::kQueueCapacity + 2; ++i)
    {
        payloads.push_back(RandomPayload(static_cast<uint32_t>(300 + i)));
        stream.AddFrame(payloads.back());
    }
    // This test does not call Flush, so the random tail gives the receiver values beyond the last
    // frame.
    stream.AddRandom(100);
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    // Everything goes in with one call and nothing is popped meanwhile, so two frames more than
    // the queue holds must push out the first two.
    receiver->Push(stream.Values().data(), static_cast<int>(stream.Values().size()));
    EXPECT_EQ(receiver->QueuedFrames(), CCodedFrameReceiver::kQueueCapacity);
    EXPECT_EQ(receiver->DroppedFrames(), 2);
    SCodedFrame frame;
    // Payloads 0 and 1 were dropped, so the oldest frame left is number 2 and the rest follow in
    // order.
    for (int i = 2; i < static_cast<int>(payloads.size()); ++i)
    {
        ASSERT_TRUE(receiver->PopFrame(&frame));
        EXPECT_EQ(frame.payload, payloads[i]);
    }
    EXPECT_FALSE(receiver->PopFrame(&frame));
}

TEST(CodedFrameReceiver, ResetForgetsTheStream)
{
    const CodedPayload payload = RandomPayload(8);
    CStream stream(8);
    stream.AddFrame(payload);
    stream.AddRandom(100);
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    // Most of a frame, then a reset: the rest alone is nothing.
    receiver->Push(stream.Values().data(), 3000);
    // If the reset kept the first 3000 symbols, the next push would complete the frame and it
    // would be found.
    receiver->Reset();
    receiver->Push(stream.Values().data() + 3000, static_cast<int>(stream.Values().size()) - 3000);
    receiver->Flush();
    SCodedFrame frame;
    EXPECT_FALSE(receiver->PopFrame(&frame));
    // From the start again: found, and counted from the reset.
    receiver->Reset();
    const std::vector<SCodedFrame> frames = PushAll(*receiver, stream.Values(), 1000);
    ASSERT_EQ(frames.size(), 1u);
    // The frame opens the stream, so a start other than 0 would mean that symbols pushed before
    // the reset were still counted.
    EXPECT_EQ(frames[0].nStart, 0);
    EXPECT_TRUE(frames[0].bOk);
}

TEST(CodedFrameReceiver, UnreadableValuesBreakNothing)
{
    const CodedPayload payload = RandomPayload(10);
    CStream stream(10);
    stream.AddRandom(500);
    stream.AddFrame(payload);
    stream.AddRandom(500);
    std::vector<double>& values = stream.Values();
    for (size_t i = 0; i < 500; i += 3)
        values[i] = std::numeric_limits<double>::quiet_NaN();
    // Where both patterns meet, as at index 6, the infinity replaces the NaN written before.
    for (size_t i = 1; i < 500; i += 5)
        values[i] = -std::numeric_limits<double>::infinity();
    // The frame starts at 500, so its first 200 symbols stay intact; from there one symbol in 301
    // is lost, on into the random tail.
    for (size_t i = 700; i < values.size(); i += 301)
        values[i] = std::numeric_limits<double>::quiet_NaN();
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    // Counts of zero and below bring no values, and the frame must still be found after such
    // calls.
    receiver->Push(nullptr, 0);
    receiver->Push(values.data(), -5);
    const std::vector<SCodedFrame> frames = PushAll(*receiver, values, 333);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].bOk);
    EXPECT_EQ(frames[0].payload, payload);
}
