// What a buffer through the demodulator returns: the soft decision of every data bit in
// the order the framing takes them, and the blocks completed, as the host later reads them.
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "demod/Demodulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

struct SCollected
{
    std::vector<double> soft;
    std::vector<FramedBlock> blocks;
    std::vector<int> verdicts;
    std::vector<int> repaired;
};

SCollected Collect(const std::vector<int16_t>& signal, int nRepairLevel = 0)
{
    SCollected collected;
    CDemodulator demod;
    demod.Init(8000, 2048);
    demod.SetRepairLevel(nRepairLevel);
    std::vector<double> buffer(2048);
    SPassResult result;
    for (size_t nStart = 0; nStart < signal.size(); nStart += buffer.size())
    {
        for (size_t n = 0; n < buffer.size(); ++n)
            buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
        demod.ProcessBuffer(buffer.data(), result);
        EXPECT_LE(result.nBits, SPassResult::kMaxBits);
        // 400 bits/s: about 102 data bits in 256 ms.
        EXPECT_NEAR(result.nBits, 102, 3);
        for (int n = 0; n < result.nBits; ++n)
        {
            EXPECT_EQ(result.dReliability[n], std::fabs(result.dSoftBits[n]));
            collected.soft.push_back(result.dSoftBits[n]);
        }
        for (int n = 0; n < result.nBlocks; ++n)
        {
            FramedBlock block;
            std::memcpy(block.data(), result.blocks[n].bytes, block.size());
            collected.blocks.push_back(block);
            collected.verdicts.push_back(result.blocks[n].nCrcOk);
            collected.repaired.push_back(result.blocks[n].nRepairedBits);
            // The same block the host reads after the pass.
            FramedBlock hosts;
            EXPECT_EQ(demod.GetDataBlock(hosts.data()), result.blocks[n].nCrcOk);
            EXPECT_EQ(hosts, block);
            EXPECT_EQ(demod.GetRepairedBits(), result.blocks[n].nRepairedBits);
        }
    }
    return collected;
}

// Where pattern first occurs in stream, or -1.
long Find(const std::vector<unsigned char>& stream, const std::vector<unsigned char>& pattern)
{
    for (size_t n = 0; n + pattern.size() <= stream.size(); ++n)
        if (std::equal(pattern.begin(), pattern.end(), stream.begin() + n))
            return static_cast<long>(n);
    return -1;
}

class PassResultBits : public ::testing::TestWithParam<int>
{
};

TEST_P(PassResultBits, SoftDecisionsArePositiveForOnesAndFollowTheSentBits)
{
    SBeaconOptions options;
    options.nStartHalf = GetParam(); // 1: the alternation has to move onto the data
    options.nIdleBefore = 30;
    options.nIdleBetween = 20;
    const std::vector<BlockData> sent = RandomBlocks(2, 63);
    const std::vector<unsigned char> sentBits = BeaconBits(sent, options);
    const SCollected collected = Collect(SynthesizeBeacon(sent, options));

    ASSERT_EQ(collected.blocks.size(), 2u);
    for (size_t n = 0; n < sent.size(); ++n)
    {
        EXPECT_EQ(collected.verdicts[n], 1);
        EXPECT_EQ(collected.repaired[n], 0);
        EXPECT_EQ(collected.blocks[n], FrameBlock(sent[n]));
    }

    std::vector<unsigned char> decided;
    for (double dSoft : collected.soft)
        decided.push_back(dSoft > 0.0 ? 1 : 0);
    // From the sync word of the first block to the end of the second, the decided bits
    // are the sent bits one for one, and on a clean signal every one is decided firmly.
    const std::vector<unsigned char> sync = {0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1,
                                             1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    const long nSentSync = Find(sentBits, sync);
    const long nDecidedSync = Find(decided, sync);
    ASSERT_GE(nSentSync, 0);
    ASSERT_GE(nDecidedSync, 0);
    const long nSpan = 2 * (32 + 514 * 8) + 20 * 8;
    ASSERT_LE(nSentSync + nSpan, static_cast<long>(sentBits.size()));
    ASSERT_LE(nDecidedSync + nSpan, static_cast<long>(decided.size()));
    double dWeakest = 1e300;
    for (long n = 0; n < nSpan; ++n)
    {
        ASSERT_EQ(decided[nDecidedSync + n], sentBits[nSentSync + n]) << n;
        dWeakest = std::min(dWeakest, std::fabs(collected.soft[nDecidedSync + n]));
    }
    EXPECT_GT(dWeakest, 1e5);
}

INSTANTIATE_TEST_SUITE_P(HalfBitStarts, PassResultBits, ::testing::Values(0, 1));

} // namespace
