#include "FramerFeed.h"
#include "demod/BlockFramer.h"
#include "demod/Crc16.h"
#include "demod/Demodulator.h"
#include "demod/DifferentialDetector.h"
#include "demod/VectorScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

class Framing : public ::testing::Test
{
protected:
    // Returns whether the block completed.
    bool FeedBlock(const unsigned char* pBlock)
    {
        bool bDone = false;
        for (int n = 0; n < 514; ++n)
            bDone = FeedDataByte(m_framer, pBlock[n]) || bDone;
        return bDone;
    }

    CBlockFramer m_framer;
};

TEST_F(Framing, IdleBytesInDataRegisterStartSyncSearch)
{
    FeedDataBytes(m_framer, {0x50, 0x50, 0x50});
    EXPECT_EQ(m_framer.State(), 0);
    EXPECT_TRUE(m_framer.IsSearching());
    FeedDataBytes(m_framer, {0x50});
    EXPECT_EQ(m_framer.State(), 1);
    EXPECT_EQ(m_framer.BitCount(), 0);
    EXPECT_TRUE(m_framer.IsDataTurn());
}

TEST_F(Framing, IdleBytesAtAlternateInstantsMoveTheAlternation)
{
    // Four idle bytes into the alternate register, zeros into the data register.
    for (int nByte = 0; nByte < 4; ++nByte)
        for (int nBit = 7; nBit >= 0; --nBit)
        {
            EXPECT_EQ(m_framer.Take(-kStrongDecision), EFramerStep::Data);
            EXPECT_EQ(m_framer.Take((0x50 >> nBit) & 1 ? kStrongDecision : -kStrongDecision),
                      EFramerStep::Alternate);
        }
    EXPECT_EQ(m_framer.AltRegister(), 0x50505050u);
    EXPECT_EQ(m_framer.State(), 0);
    // The next data instant sees the pattern and the one after is a data instant too.
    EXPECT_EQ(m_framer.Take(-kStrongDecision), EFramerStep::Data);
    EXPECT_EQ(m_framer.State(), 1);
    EXPECT_TRUE(m_framer.IsDataTurn());
    const uint32_t nDataBefore = m_framer.DataRegister();
    EXPECT_EQ(m_framer.Take(kStrongDecision), EFramerStep::Data);
    EXPECT_EQ(m_framer.DataRegister(), (nDataBefore << 1) | 1u);
    EXPECT_FALSE(m_framer.IsDataTurn());
}

TEST_F(Framing, BothRegistersIdleMovesAlternationAndEntersSyncSearch)
{
    m_framer.Take(-kStrongDecision); // a data instant, so that the loop starts on an
                                     // alternate one
    for (int n = 0; n < 32; ++n)
    {
        const double dSoft = (0x50505050u >> (31 - n)) & 1u ? kStrongDecision : -kStrongDecision;
        m_framer.Take(dSoft);
        EXPECT_EQ(m_framer.State(), 0);
        m_framer.Take(dSoft);
    }
    EXPECT_EQ(m_framer.AltRegister(), 0x50505050u);
    EXPECT_EQ(m_framer.DataRegister(), 0x50505050u);
    EXPECT_EQ(m_framer.State(), 1);
    EXPECT_TRUE(m_framer.IsDataTurn());
}

TEST_F(Framing, SyncWordAfterIdleStartsBlockAndTimeoutFallsBack)
{
    FeedDataBytes(m_framer, {0x50, 0x50, 0x50, 0x50, 0x50, 0x50});
    EXPECT_EQ(m_framer.State(), 1);
    EXPECT_FALSE(m_framer.IsSearching());
    FeedDataBytes(m_framer, {0x39, 0x15, 0xED});
    EXPECT_EQ(m_framer.State(), 1);
    FeedDataBytes(m_framer, {0x30});
    EXPECT_EQ(m_framer.State(), 2);
    EXPECT_EQ(m_framer.ByteCount(), 0);

    CBlockFramer other;
    for (int n = 0; n < 4; ++n)
        FeedDataByte(other, 0x50);
    for (int n = 0; n < 699; ++n)
        FeedDataByte(other, 0x00);
    EXPECT_EQ(other.State(), 1);
    FeedDataByte(other, 0x00);
    EXPECT_EQ(other.State(), 0);
}

TEST_F(Framing, GoodAndCorruptedBlocksAreCompletedWithTheirVerdict)
{
    unsigned char block[514];
    for (int n = 0; n < 512; ++n)
        block[n] = static_cast<unsigned char>(n * 7 + 3);
    const uint16_t nCrc = Crc16CcittFalse(block, 512);
    block[512] = static_cast<unsigned char>(nCrc >> 8);
    block[513] = static_cast<unsigned char>(nCrc & 0xFF);
    EXPECT_EQ(CDemodulator::BlockCrc(block), 0);

    struct SCase
    {
        int nFlipBit; // bit index into the block to flip, -1 for none
        int nVerdict;
    };
    for (const SCase& c : {SCase{-1, 1}, SCase{0, 0}, SCase{2000, 0}, SCase{4111, 0}})
    {
        SCOPED_TRACE(c.nFlipBit);
        unsigned char sent[514];
        std::memcpy(sent, block, sizeof(sent));
        if (c.nFlipBit >= 0)
            sent[c.nFlipBit / 8] ^= static_cast<unsigned char>(0x80 >> (c.nFlipBit % 8));

        m_framer.ClearBadBlock();
        EXPECT_FALSE(FeedDataBytes(m_framer, {0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30}));
        ASSERT_EQ(m_framer.State(), 2);
        // All 514 bytes are in, but the verdict comes one byte time later, at the data
        // instant that ends that byte time.
        EXPECT_FALSE(FeedBlock(sent));
        EXPECT_EQ(m_framer.State(), 2);
        for (int nBit = 0; nBit < 7; ++nBit)
            EXPECT_FALSE(FeedDataBit(m_framer, 1));
        EXPECT_TRUE(FeedDataBit(m_framer, 1));
        EXPECT_EQ(m_framer.State(), 1);
        EXPECT_EQ(m_framer.Verdict(), c.nVerdict);
        EXPECT_EQ(m_framer.HasBadBlock(), c.nVerdict == 0);
        EXPECT_EQ(m_framer.RepairedBits(), 0);
        EXPECT_EQ(std::memcmp(m_framer.CompletedBlock(), sent, sizeof(sent)), 0);
    }
}

TEST_F(Framing, LastCompletedBlockStaysWhileTheNextIsCollected)
{
    unsigned char block[514] = {'A', 1, 2, 3};
    const uint16_t nCrc = Crc16CcittFalse(block, 512);
    block[512] = static_cast<unsigned char>(nCrc >> 8);
    block[513] = static_cast<unsigned char>(nCrc & 0xFF);
    FeedDataBytes(m_framer, {0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30});
    FeedBlock(block);
    // Back to back: the byte time that completes the block is the next sync word's first.
    EXPECT_TRUE(FeedDataBytes(m_framer, {0x39, 0x15, 0xED, 0x30, 0xEE, 0xDD}));
    EXPECT_EQ(m_framer.State(), 2);
    EXPECT_EQ(m_framer.Block()[0], 0xEE); // the next block is under way
    EXPECT_EQ(m_framer.Verdict(), 1);
    EXPECT_EQ(std::memcmp(m_framer.CompletedBlock(), block, sizeof(block)), 0);
}

TEST_F(Framing, ResetKeepsTheAlternationAndTheLastBlock)
{
    unsigned char block[514] = {'K'};
    const uint16_t nCrc = Crc16CcittFalse(block, 512);
    block[512] = static_cast<unsigned char>(nCrc >> 8);
    block[513] = static_cast<unsigned char>(nCrc & 0xFF);
    FeedDataBytes(m_framer, {0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30});
    FeedBlock(block);
    FeedDataByte(m_framer, 0x00);
    m_framer.Take(1.0); // leaves the next instant an alternate one
    ASSERT_FALSE(m_framer.IsDataTurn());

    m_framer.Reset();
    EXPECT_FALSE(m_framer.IsDataTurn());
    EXPECT_EQ(std::memcmp(m_framer.CompletedBlock(), block, sizeof(block)), 0);
    EXPECT_EQ(m_framer.Verdict(), 0);
    EXPECT_EQ(m_framer.State(), 0);
    EXPECT_TRUE(m_framer.IsSearching());
    EXPECT_EQ(m_framer.DataRegister(), 0u);
    EXPECT_EQ(m_framer.AltRegister(), 0u);
    EXPECT_EQ(m_framer.BitCount(), 0);
    EXPECT_EQ(m_framer.ByteCount(), 0);
}

TEST(VectorScope, PairsAreScaledTruncatedAndWeakSignalsMarked)
{
    struct SCase
    {
        double dCross, dDot;
        int nX, nY;
        bool bStrong; // shown, and handed to the carrier loop
    };
    const SCase cases[] = {
        {0.0, 20000.0, 0, 1000, true},
        {8000.0, 6000.0, 2, 2, false},    // length 10000 exactly: weak
        {-9997.0, 249.9, -999, 24, true}, // components truncated toward zero
    };
    CVectorScope scope;
    int ring[16];
    scope.Copy(ring);
    for (int v : ring)
        EXPECT_EQ(v, 1);
    for (const SCase& c : cases)
    {
        const int nIdx = scope.Index();
        const SScaledProduct scaled = scope.Show(c.dCross, c.dDot);
        scope.Copy(ring);
        EXPECT_EQ(ring[nIdx], c.nX) << c.dCross;
        EXPECT_EQ(ring[nIdx + 1], c.nY) << c.dCross;
        EXPECT_EQ(scope.Index(), (nIdx + 2) & 15);
        EXPECT_EQ(scaled.bStrong, c.bStrong) << c.dCross;
        if (c.bStrong)
        {
            EXPECT_NEAR(std::hypot(scaled.dCross, scaled.dDot), 1000.0, 1e-9);
            EXPECT_EQ(static_cast<int>(scaled.dCross), c.nX);
        }
    }
    EXPECT_EQ(ring[0], 0);
    EXPECT_EQ(ring[1], 1000);
    EXPECT_EQ(ring[6], 1);
    for (int n = 0; n < 5; ++n)
        scope.Show(0.0, 20000.0);
    EXPECT_EQ(scope.Index(), 0); // eight pairs and round
    scope.Reset();
    scope.Copy(ring);
    for (int v : ring)
        EXPECT_EQ(v, 1);
}

TEST(Decision, DifferentialProductOverOneBit)
{
    // Both halves reversed from one bit to the next: a 1; both kept: a 0.
    CDifferentialDetector detector;
    CBlockFramer framer;
    const double s[] = {100, -100, 100, -100, -100, 100, -100, 100};
    for (double d : s)
        framer.Take(-detector.Detect(d, 0.0).dDot);
    // Instants alternate data/alternate starting with data. The odd instants end a
    // bit and see both halves agree: bits 0, 0, 1, 0. The even ones straddle two bits,
    // where a change cancels (product 0, decided as 0).
    EXPECT_EQ(framer.AltRegister() & 0xF, 0b0010u);
    EXPECT_EQ(framer.DataRegister() & 0xF, 0b0000u);

    // A rotation of the carrier by 90 degrees from bit to bit: dot 0, cross its sine.
    CDifferentialDetector rotating;
    SDifferentialProduct product{};
    for (int n = 0; n < 6; ++n)
    {
        const double dAngle = (n / 2) * 1.5707963267948966;
        product = rotating.Detect(100.0 * std::cos(dAngle), 100.0 * std::sin(dAngle));
    }
    EXPECT_NEAR(product.dDot, 0.0, 1e-9);
    EXPECT_NEAR(product.dCross, 2 * 100.0 * 100.0, 1e-9);

    unsigned char crcCheck[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16CcittFalse(crcCheck, 9), 0x29B1);
    CDemodulator demod;
    int sync[10];
    EXPECT_EQ(demod.GetSyncData(sync), 500);
    for (int v : sync)
        EXPECT_EQ(v, 500);
}

} // namespace
