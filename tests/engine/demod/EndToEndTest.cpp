// The demodulator on the beacon as the generator sends it.
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "demod/Demodulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

// The three vectors run in parallel, one entry per completed block in order of arrival.
struct SReceived
{
    std::vector<FramedBlock> blocks;
    std::vector<int> verdicts;
    std::vector<int> badFlags; // HasBadBlock() right after the pass that completed it
};

SReceived Demodulate(const std::vector<int16_t>& signal)
{
    SReceived received;
    CDemodulator demod;
    demod.Init(8000, 2048);
    std::vector<double> buffer(2048);
    SPassResult result;
    for (size_t nStart = 0; nStart < signal.size(); nStart += buffer.size())
    {
        // The last buffer is filled up with zeros: a signal of 5000 samples takes three passes,
        // the third with 904 samples and 1144 zeros.
        for (size_t n = 0; n < buffer.size(); ++n)
            buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
        EXPECT_EQ(demod.ProcessBuffer(buffer.data(), result), result.nState);
        for (int nBlock = 0; nBlock < result.nBlocks; ++nBlock)
        {
            const SCompletedBlock& completed = result.blocks[nBlock];
            // The host's copy and the pass's agree.
            FramedBlock block;
            // Reading the host's copy inside the loop works because a pass completes at most one
            // block: 514 bytes at 20 samples per bit span 82240 samples, far more than one buffer.
            const int nVerdict = demod.GetDataBlock(block.data());
            EXPECT_EQ(nVerdict, completed.nCrcOk);
            EXPECT_EQ(std::memcmp(block.data(), completed.bytes, block.size()), 0);
            received.blocks.push_back(block);
            received.verdicts.push_back(nVerdict);
            // Taken now because a later block changes the flag.
            received.badFlags.push_back(demod.HasBadBlock());
        }
    }
    return received;
}

struct SLinkCase
{
    double dOffsetHz;
    int nStartHalf;
    int nTimingOffset;
};

class EndToEnd : public ::testing::TestWithParam<SLinkCase>
{
};

TEST_P(EndToEnd, DeliversExactlyTheSentBlocksWithGoodCrc)
{
    const SLinkCase& c = GetParam();
    SBeaconOptions options;
    options.dCarrierOffsetHz = c.dOffsetHz;
    options.nStartHalf = c.nStartHalf;
    options.nTimingOffset = c.nTimingOffset;
    const std::vector<BlockData> sent = RandomBlocks(2, 77 + c.nStartHalf);

    const SReceived received = Demodulate(SynthesizeBeacon(sent, options));

    // Stops before the indexing below if a block is missing, and also fails on any extra one.
    ASSERT_EQ(received.blocks.size(), sent.size());
    for (size_t n = 0; n < sent.size(); ++n)
    {
        EXPECT_EQ(received.verdicts[n], 1) << n;
        EXPECT_EQ(received.blocks[n], FrameBlock(sent[n])) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(OffsetsAndHalfBitStarts, EndToEnd,
                         ::testing::Values(SLinkCase{0.0, 0, 0}, SLinkCase{0.0, 1, 0},
                                           SLinkCase{-10.0, 0, 0}, SLinkCase{-10.0, 1, 3},
                                           SLinkCase{-4.5, 1, 0}, SLinkCase{3.0, 0, 7},
                                           SLinkCase{7.0, 1, 0}, SLinkCase{10.0, 0, 5},
                                           SLinkCase{10.0, 1, 0}));

TEST(EndToEndFaults, CorruptedBlockIsDeliveredWithBadVerdictAndSetsBadBlock)
{
    SBeaconOptions options;
    // Fixed here because the position of the damaged bit is counted from the start of the signal.
    options.nIdleBefore = 40;
    options.nIdleBetween = 40;
    const std::vector<BlockData> sent = RandomBlocks(2, 5);
    std::vector<int16_t> signal = SynthesizeBeacon(sent, options);

    // Turn the phase of one bit in the middle of the first block's data: two
    // differential decisions flip and the CRC no longer fits.
    const int nSamplesPerBit = 20;
    // 40 idle bytes, 4 sync bytes and 200 data bytes, then three bits: bit 1955, samples 39100 to
    // 39119.
    const size_t nBit = (40 + 4 + 200) * 8 + 3;
    for (size_t n = nBit * nSamplesPerBit; n < (nBit + 1) * nSamplesPerBit; ++n)
        signal[n] = static_cast<int16_t>(-signal[n]);

    const SReceived received = Demodulate(signal);
    ASSERT_EQ(received.blocks.size(), 2u);
    // Demodulate never sets a repair level and repair is off by default, so the wrong bits stay in
    // the block.
    EXPECT_EQ(received.verdicts[0], 0);
    EXPECT_EQ(received.badFlags[0], 1);
    EXPECT_NE(received.blocks[0], FrameBlock(sent[0]));
    // Only the two decisions around the turned bit differ.
    int nDifferentBits = 0;
    const FramedBlock expected = FrameBlock(sent[0]);
    // XOR leaves a one for each differing bit, and the count runs over the CRC bytes as well as
    // the data. Bit 1955 is compared with 1954, and 1956 with it, hence two errors.
    for (int n = 0; n < 514; ++n)
        nDifferentBits += __builtin_popcount(received.blocks[0][n] ^ expected[n]);
    EXPECT_EQ(nDifferentBits, 2);
    // The receiver recovers for the next block.
    EXPECT_EQ(received.verdicts[1], 1);
    // A good block takes the flag back to 0 without a call to clear it.
    EXPECT_EQ(received.badFlags[1], 0);
    EXPECT_EQ(received.blocks[1], FrameBlock(sent[1]));
}

TEST(EndToEndFaults, NoiseOnlyDeliversNothing)
{
    std::mt19937 random(3);
    // The int16_t limit is some 16 sigma away, so the cast below has no overflow to deal with in
    // practice.
    std::normal_distribution<double> noise(0.0, 2000.0);
    // Twenty seconds. A block lasts 10.28 seconds at 400 bits per second, so one started falsely
    // in the first nine would still complete and be noticed.
    std::vector<int16_t> signal(8000 * 20);
    for (int16_t& s : signal)
        s = static_cast<int16_t>(noise(random));
    EXPECT_TRUE(Demodulate(signal).blocks.empty());
}

} // namespace
