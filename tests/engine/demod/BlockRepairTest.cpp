// Repair of blocks whose CRC failed: what it mends, what it must leave alone, and the
// demodulator's use of it on decisions as they come.
#include "demod/BlockRepair.h"
#include "BeaconSignal.h"
#include "DemodulatorProbe.h"
#include "FramerFeed.h"
#include "demod/Crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

FramedBlock RandomFramedBlock(uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    BlockData data;
    for (unsigned char& b : data)
        b = static_cast<unsigned char>(random());
    return FrameBlock(data);
}

// Strong decisions with some spread, well above the weak ones the cases set.
std::vector<double> StrongReliabilities(uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    std::uniform_real_distribution<double> spread(5000.0, 30000.0);
    std::vector<double> reliability(kRepairBlockBits);
    for (double& d : reliability)
        d = spread(random);
    return reliability;
}

void Flip(FramedBlock& block, int nBit)
{
    block[nBit / 8] ^= static_cast<unsigned char>(0x80 >> (nBit % 8));
}

struct SRepairCase
{
    const char* pszName;
    int nLevel;
    std::vector<int> wrong;        // bits whose decision was wrong
    std::vector<int> weak;         // bits given small reliabilities, weakest first
    int nExpectedFlips;            // 0: the block must come back unchanged
    int nExpectedCandidates;       // how many candidates that takes
    int nWeakest = kRepairWeakest; // the repair narrowed to that many weakest decisions
};

class BlockRepairCases : public ::testing::TestWithParam<SRepairCase>
{
};

TEST_P(BlockRepairCases, RepairsExactlyOrLeavesTheBlockAlone)
{
    const SRepairCase& c = GetParam();
    const FramedBlock sent = RandomFramedBlock(17);
    std::vector<double> reliability = StrongReliabilities(18);
    for (size_t n = 0; n < c.weak.size(); ++n)
        reliability[c.weak[n]] = 10.0 + 100.0 * static_cast<double>(n);
    FramedBlock received = sent;
    for (int nBit : c.wrong)
        Flip(received, nBit);
    const FramedBlock before = received;

    int nCandidates = -1;
    const int nFlips =
        RepairBlock(received.data(), reliability.data(), c.nLevel, &nCandidates, c.nWeakest);

    EXPECT_EQ(nFlips, c.nExpectedFlips);
    EXPECT_EQ(received, c.nExpectedFlips ? sent : before);
    EXPECT_EQ(nCandidates, c.nExpectedCandidates);
}

// Weak bits spread over the block: the first bit, data, the CRC bytes and the last bit.
const std::vector<int> kWeak = {3, 4111, 800, 4097, 0, 2345, 1999, 4100};

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockRepairCases,
    ::testing::Values(SRepairCase{"WeakestAlone", 1, {3}, kWeak, 1, 1},
                      SRepairCase{"EighthWeakestAlone", 1, {4100}, kWeak, 1, 8},
                      SRepairCase{"FirstBitOfTheBlock", 2, {0}, kWeak, 1, 5},
                      SRepairCase{"LastBitOfTheCrc", 2, {4111}, kWeak, 1, 2},
                      SRepairCase{"PairAtLevelTwo", 2, {800, 2345}, kWeak, 2, 8 + 7 + 6 + 3},
                      SRepairCase{"LastPairTried", 2, {1999, 4100}, kWeak, 2, 36},
                      SRepairCase{"PairAtLevelOne", 1, {800, 2345}, kWeak, 0, 8},
                      SRepairCase{"ThreeWeakErrors", 2, {3, 800, 2345}, kWeak, 0, 36},
                      SRepairCase{"ErrorOutsideTheEightWeakest",
                                  2,
                                  {1234},
                                  {3, 4111, 800, 4097, 0, 2345, 1999, 4100, 1234},
                                  0,
                                  36},
                      SRepairCase{"WeakPlusStrongError", 2, {3, 1500}, kWeak, 0, 36},
                      SRepairCase{"LevelOff", 0, {3}, kWeak, 0, 0},
                      // Narrowed to the four weakest: 4 single flips and 6 pairs at most.
                      SRepairCase{"NarrowedPairWithin", 2, {800, 4097}, kWeak, 2, 4 + 6, 4},
                      SRepairCase{"NarrowedPastTheWrongOne", 2, {0}, kWeak, 0, 4 + 6, 4},
                      SRepairCase{"NarrowedToOne", 1, {4111}, kWeak, 0, 1, 1}),
    [](const ::testing::TestParamInfo<SRepairCase>& info) { return info.param.pszName; });

// Blocks of pure noise with noise for reliabilities: each tries every candidate and
// none may pass, and the candidates never exceed 36.
TEST(BlockRepairNoise, PureNoiseIsNeverAccepted)
{
    std::vector<double> reliability(kRepairBlockBits);
    for (uint32_t nSeed : {1u, 2u, 3u, 4u, 5u})
    {
        std::mt19937 random(nSeed);
        std::uniform_real_distribution<double> magnitude(0.0, 30000.0);
        for (int nBlock = 0; nBlock < 100; ++nBlock)
        {
            FramedBlock block;
            for (unsigned char& b : block)
                b = static_cast<unsigned char>(random());
            for (double& d : reliability)
                d = magnitude(random);
            if (Crc16CcittFalse(block.data(), block.size()) == 0)
                continue;
            const FramedBlock before = block;
            for (int nLevel : {1, 2})
            {
                int nCandidates = 0;
                ASSERT_EQ(RepairBlock(block.data(), reliability.data(), nLevel, &nCandidates), 0)
                    << "seed " << nSeed << " block " << nBlock << " level " << nLevel;
                EXPECT_EQ(nCandidates, nLevel == 1 ? kRepairWeakest : kRepairMaxCandidates);
                EXPECT_EQ(block, before);
            }
        }
    }
    EXPECT_EQ(kRepairMaxCandidates, 36);
}

// The demodulator's framer fed decisions directly: idle bytes, the sync word and a block
// whose listed bits arrive wrong and weak, every other decision strong.
class DemodulatorRepair : public ::testing::Test
{
protected:
    void SetUp() override { m_demod.Init(8000, 2048); }

    // Returns the verdict the block was completed with.
    int FeedBlock(const FramedBlock& block, const std::vector<int>& wrongWeak)
    {
        CBlockFramer& framer = m_demod.m_Framer;
        FeedDataBytes(framer, {0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30});
        FramedBlock received = block;
        for (int nBit : wrongWeak)
            Flip(received, nBit);
        bool bDone = false;
        for (int nBit = 0; nBit < kRepairBlockBits + 8; ++nBit)
        {
            const int nByte = nBit / 8;
            const unsigned nValue = nByte < 514 ? (received[nByte] >> (7 - nBit % 8)) & 1u : 0u;
            bool bWeak = false;
            for (int nWrong : wrongWeak)
                bWeak = bWeak || nWrong == nBit;
            EXPECT_FALSE(bDone);
            bDone = FeedDataBit(framer, nValue, bWeak ? 40.0 : kStrongDecision);
        }
        EXPECT_TRUE(bDone);
        return framer.Verdict();
    }

    CDemodulatorProbe m_demod;
};

TEST_F(DemodulatorRepair, WeakWrongDecisionsAtTheBlocksEdgesAreRepairedAsGood)
{
    const FramedBlock sent = RandomFramedBlock(41);
    EXPECT_EQ(m_demod.SetRepairLevel(2), 2);
    // The first bit of the block and the last of its CRC: the ends of the byte grid.
    for (const std::vector<int>& wrong :
         {std::vector<int>{0}, std::vector<int>{0, 4111}, std::vector<int>{1000, 1007}})
    {
        EXPECT_EQ(FeedBlock(sent, wrong), 1);
        FramedBlock got;
        EXPECT_EQ(m_demod.GetDataBlock(got.data()), 1);
        EXPECT_EQ(got, sent);
        EXPECT_EQ(m_demod.GetRepairedBits(), static_cast<int>(wrong.size()));
        EXPECT_FALSE(m_demod.HasBadBlock());
        EXPECT_EQ(m_demod.m_Framer.State(), 1);
    }
    // A block that arrives whole is not counted as repaired.
    EXPECT_EQ(FeedBlock(sent, {}), 1);
    EXPECT_EQ(m_demod.GetRepairedBits(), 0);
}

TEST_F(DemodulatorRepair, OffByDefaultAndLevelsAreClamped)
{
    const FramedBlock sent = RandomFramedBlock(42);
    EXPECT_EQ(FeedBlock(sent, {100}), 0);
    FramedBlock got;
    EXPECT_EQ(m_demod.GetDataBlock(got.data()), 0);
    EXPECT_NE(got, sent);
    EXPECT_EQ(m_demod.GetRepairedBits(), 0);
    EXPECT_TRUE(m_demod.HasBadBlock());

    EXPECT_EQ(m_demod.SetRepairLevel(1), 1);
    EXPECT_EQ(FeedBlock(sent, {100, 200}), 0);
    EXPECT_EQ(FeedBlock(sent, {200}), 1);
    EXPECT_EQ(m_demod.SetRepairLevel(7), 2);
    EXPECT_EQ(FeedBlock(sent, {100, 200}), 1);
    EXPECT_EQ(m_demod.SetRepairLevel(-3), 0);
    EXPECT_EQ(FeedBlock(sent, {200}), 0);
}

} // namespace
