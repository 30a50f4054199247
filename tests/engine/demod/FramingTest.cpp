#include "DemodulatorProbe.h"
#include "demod/Crc16.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class Framing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hWnd = RegisterMessageWindow(nullptr, nullptr);
        m_demod.Init(8000, 2048, m_hWnd);
    }
    void TearDown() override { UnregisterMessageWindow(m_hWnd); }

    void FeedBytes(std::initializer_list<unsigned char> bytes)
    {
        for (unsigned char b : bytes)
            m_demod.FeedDataByte(b);
    }

    void FeedBlock(const unsigned char* pBlock)
    {
        for (int n = 0; n < 514; ++n)
            m_demod.FeedDataByte(pBlock[n]);
    }

    HWND m_hWnd = nullptr;
    CDemodulatorProbe m_demod;
};

TEST_F(Framing, IdleBytesInDataRegisterStartSyncSearch)
{
    FeedBytes({0x50, 0x50, 0x50});
    EXPECT_EQ(m_demod.m_nState, 0);
    EXPECT_EQ(m_demod.m_bSearching, 1);
    FeedBytes({0x50});
    EXPECT_EQ(m_demod.m_nState, 1);
    EXPECT_EQ(m_demod.m_nBitCount, 0);
    EXPECT_EQ(m_demod.m_bDataTurn, 1);
}

TEST_F(Framing, IdleBytesAtAlternateInstantsMoveTheAlternation)
{
    // Four idle bytes into the alternate register, zeros into the data register.
    for (int nByte = 0; nByte < 4; ++nByte)
        for (int nBit = 7; nBit >= 0; --nBit)
        {
            m_demod.TakeDecision(0u, 0.0, 20000.0);
            m_demod.TakeDecision((0x50 >> nBit) & 1u, 0.0, 20000.0);
        }
    EXPECT_EQ(m_demod.m_nAltReg, 0x50505050u);
    EXPECT_EQ(m_demod.m_nState, 0);
    // The next data instant sees the pattern and the one after is a data instant too.
    m_demod.TakeDecision(0u, 0.0, 20000.0);
    EXPECT_EQ(m_demod.m_nState, 1);
    EXPECT_EQ(m_demod.m_bDataTurn, 1);
    const uint32_t nDataBefore = m_demod.m_nDataReg;
    m_demod.TakeDecision(1u, 0.0, 20000.0);
    EXPECT_EQ(m_demod.m_nDataReg, (nDataBefore << 1) | 1u);
    EXPECT_EQ(m_demod.m_bDataTurn, 0);
}

TEST_F(Framing, BothRegistersIdleMovesAlternationAndEntersSyncSearch)
{
    m_demod.TakeDecision(0u, 0.0, 20000.0); // a data instant, so that the loop starts
                                            // on an alternate one
    for (int n = 0; n < 32; ++n)
    {
        const uint32_t nBit = (0x50505050u >> (31 - n)) & 1u;
        m_demod.TakeDecision(nBit, 0.0, 20000.0);
        EXPECT_EQ(m_demod.m_nState, 0);
        m_demod.TakeDecision(nBit, 0.0, 20000.0);
    }
    EXPECT_EQ(m_demod.m_nAltReg, 0x50505050u);
    EXPECT_EQ(m_demod.m_nDataReg, 0x50505050u);
    EXPECT_EQ(m_demod.m_nState, 1);
    EXPECT_EQ(m_demod.m_bDataTurn, 1);
}

TEST_F(Framing, SyncWordAfterIdleStartsBlockAndTimeoutFallsBack)
{
    FeedBytes({0x50, 0x50, 0x50, 0x50, 0x50, 0x50});
    EXPECT_EQ(m_demod.m_nState, 1);
    EXPECT_EQ(m_demod.m_bSearching, 0);
    FeedBytes({0x39, 0x15, 0xED});
    EXPECT_EQ(m_demod.m_nState, 1);
    FeedBytes({0x30});
    EXPECT_EQ(m_demod.m_nState, 2);
    EXPECT_EQ(m_demod.m_nByteCount, 0);

    CDemodulatorProbe other;
    other.Init(8000, 2048, nullptr);
    for (int n = 0; n < 4; ++n)
        other.FeedDataByte(0x50);
    for (int n = 0; n < 699; ++n)
        other.FeedDataByte(0x00);
    EXPECT_EQ(other.m_nState, 1);
    other.FeedDataByte(0x00);
    EXPECT_EQ(other.m_nState, 0);
}

TEST_F(Framing, GoodAndCorruptedBlocksAreDeliveredWithTheirVerdict)
{
    unsigned char block[514];
    for (int n = 0; n < 512; ++n)
        block[n] = static_cast<unsigned char>(n * 7 + 3);
    const uint16_t nCrc = Crc16CcittFalse(block, 512);
    block[512] = static_cast<unsigned char>(nCrc >> 8);
    block[513] = static_cast<unsigned char>(nCrc & 0xFF);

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

        m_demod.m_bBadBlock = 0;
        FeedBytes({0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30});
        ASSERT_EQ(m_demod.m_nState, 2);
        FeedBlock(sent);
        // All 514 bytes are in, but the verdict comes one byte time later.
        EXPECT_EQ(m_demod.m_nState, 2);
        MSG msg{};
        EXPECT_FALSE(PeekMessageA(&msg, m_hWnd));
        m_demod.FeedDataByte(0xFF);
        EXPECT_EQ(m_demod.m_nState, 1);
        ASSERT_TRUE(PeekMessageA(&msg, m_hWnd));
        EXPECT_EQ(msg.message, static_cast<unsigned>(WM_RX_BLOCK));
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(c.nVerdict));
        EXPECT_EQ(m_demod.m_bBadBlock, 1 - c.nVerdict);

        unsigned char received[514];
        EXPECT_EQ(m_demod.GetDataBlock(received), c.nVerdict);
        EXPECT_EQ(std::memcmp(received, sent, sizeof(sent)), 0);
    }
}

TEST_F(Framing, LastCompletedBlockStaysWhileTheNextIsCollected)
{
    unsigned char block[514] = {'A', 1, 2, 3};
    const uint16_t nCrc = Crc16CcittFalse(block, 512);
    block[512] = static_cast<unsigned char>(nCrc >> 8);
    block[513] = static_cast<unsigned char>(nCrc & 0xFF);
    FeedBytes({0x50, 0x50, 0x50, 0x50, 0x39, 0x15, 0xED, 0x30});
    FeedBlock(block);
    // Back to back: the byte time that completes the block is the next sync word's first.
    FeedBytes({0x39, 0x15, 0xED, 0x30, 0xEE, 0xDD});
    EXPECT_EQ(m_demod.m_nState, 2);
    EXPECT_EQ(m_demod.m_Block[0], 0xEE); // the next block is under way
    unsigned char received[514];
    EXPECT_EQ(m_demod.GetDataBlock(received), 1);
    EXPECT_EQ(std::memcmp(received, block, sizeof(block)), 0);
}

TEST(VectorRing, PairsAreScaledTruncatedAndWeakSignalsMarked)
{
    struct SCase
    {
        double dCross, dDot;
        int nX, nY;
        bool bLoopRuns;
    };
    const SCase cases[] = {
        {0.0, 20000.0, 0, 1000, true},
        {8000.0, 6000.0, 2, 2, false},    // length 10000 exactly: weak
        {-9997.0, 249.9, -999, 24, true}, // components truncated toward zero
    };
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    for (const SCase& c : cases)
    {
        const int nIdx = demod.m_nVectorIdx;
        demod.m_dFreqError = 1.0;
        const double dSBefore = demod.m_dFreqError;
        demod.TakeDecision(0u, c.dCross, c.dDot);
        demod.TakeDecision(0u, 0.0, 0.0);
        EXPECT_EQ(demod.m_nVector[nIdx], c.nX) << c.dCross;
        EXPECT_EQ(demod.m_nVector[nIdx + 1], c.nY) << c.dCross;
        EXPECT_EQ(demod.m_nVectorIdx, (nIdx + 2) & 15);
        EXPECT_EQ(demod.m_dFreqError != dSBefore, c.bLoopRuns) << c.dCross;
    }
    int ring[16];
    demod.GetVectorData(ring);
    EXPECT_EQ(ring[0], 0);
    EXPECT_EQ(ring[1], 1000);
    EXPECT_EQ(ring[6], 1);
}

TEST(Decision, DifferentialProductOverOneBit)
{
    // Both halves reversed from one bit to the next: a 1; both kept: a 0.
    CDemodulatorProbe demod;
    demod.Init(8000, 2048, nullptr);
    const double s[] = {100, -100, 100, -100, -100, 100, -100, 100};
    for (double d : s)
        demod.ProcessSymbol(d, 0.0);
    // Instants alternate data/alternate starting with data. The odd instants end a
    // bit and see both halves agree: bits 0, 0, 1, 0. The even ones straddle two bits,
    // where a change cancels (product 0, decided as 0).
    EXPECT_EQ(demod.m_nAltReg & 0xF, 0b0010u);
    EXPECT_EQ(demod.m_nDataReg & 0xF, 0b0000u);

    unsigned char crcCheck[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16CcittFalse(crcCheck, 9), 0x29B1);
    int sync[10];
    EXPECT_EQ(demod.GetSyncData(sync), 500);
    for (int v : sync)
        EXPECT_EQ(v, 500);
}

} // namespace
