// The whole receive path's output on a weak beacon, against a digest recorded with the
// carrier search on the beacon's shape (the search one bit rate blind that came before it
// found 3 of these 14 blocks good, this one 5): with repair off it must not change by a
// single bit.
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

class CDigest
{
public:
    void Add(const void* pData, size_t nBytes)
    {
        const auto* p = static_cast<const unsigned char*>(pData);
        for (size_t n = 0; n < nBytes; ++n)
            m_nHash = (m_nHash ^ p[n]) * 0x100000001B3ull;
    }
    void Add(int nValue) { Add(&nValue, sizeof(nValue)); }
    uint64_t Value() const { return m_nHash; }

private:
    uint64_t m_nHash = 0xCBF29CE484222325ull;
};

struct SWeakRun
{
    uint64_t nDigest = 0;
    int nBlocks = 0;
    int nGood = 0;
    int nRepaired = 0;
    int nIntact = 0; // good blocks equal to one that was sent
};

// Every pass's state, frequency and messages, and every block with its verdict, in order.
SWeakRun ReceiveWeakBeacon(int nRepairLevel, double dEbN0Db = 10.0)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = dEbN0Db;
    options.dCarrierOffsetHz = 3.0;
    options.nIdleBefore = 60;
    options.nIdleBetween = 30;
    options.nSeed = 1011;
    const std::vector<BlockData> sent = RandomBlocks(14, 29);
    const std::vector<int16_t> signal = SynthesizeBeacon(sent, options);

    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd);
    receiver.Demodulator().SetRepairLevel(nRepairLevel);
    SWeakRun run;
    CDigest digest;
    std::vector<double> buffer(kPassSamples);
    for (size_t nStart = 0; nStart < signal.size(); nStart += kPassSamples)
    {
        for (int n = 0; n < kPassSamples; ++n)
            buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
        digest.Add(receiver.Pass(buffer.data(), hWnd));
        digest.Add(receiver.Demodulator().GetFrequency());
        MSG msg{};
        int nInPass = 0;
        while (PeekMessageA(&msg, hWnd))
        {
            digest.Add(static_cast<int>(msg.message));
            digest.Add(static_cast<int>(msg.wParam));
            if (msg.message != WM_RX_BLOCK)
                continue;
            FramedBlock block;
            const int nVerdict = receiver.Demodulator().GetDataBlock(block.data());
            digest.Add(nVerdict);
            digest.Add(block.data(), block.size());
            ++run.nBlocks;
            run.nGood += nVerdict;
            run.nRepaired += receiver.Demodulator().GetRepairedBits() > 0;
            // The pass's own record of the block says the same, repairs included.
            const SPassResult& pass = receiver.LastPass();
            EXPECT_LT(nInPass, pass.nBlocks);
            if (nInPass < pass.nBlocks)
            {
                const SCompletedBlock& completed = pass.blocks[nInPass++];
                EXPECT_EQ(completed.nCrcOk, nVerdict);
                EXPECT_EQ(completed.nRepairedBits, receiver.Demodulator().GetRepairedBits());
                EXPECT_EQ(std::memcmp(completed.bytes, block.data(), block.size()), 0);
            }
            for (const BlockData& data : sent)
                run.nIntact += nVerdict && block == FrameBlock(data);
        }
    }
    UnregisterMessageWindow(hWnd);
    run.nDigest = digest.Value();
    return run;
}

TEST(WeakSignalOutput, WithRepairOffIsWhatItWasRecorded)
{
    const SWeakRun run = ReceiveWeakBeacon(0);
    // Since the look-back: 5 of 14 good as before; the demodulator is tuned to the locked
    // carrier from the start when the tracker locks, so the passes' frequencies differ.
    EXPECT_EQ(run.nDigest, 0x038DF2EE09F3EDBFull);
    EXPECT_EQ(run.nGood, 5);
    EXPECT_EQ(run.nRepaired, 0);
    // The recording is weak enough that some blocks fail: the digest covers bad ones.
    EXPECT_LT(run.nGood, run.nBlocks);
}

TEST(WeakSignalOutput, RepairTurnsFailedBlocksIntoTheSentOnes)
{
    // At 11 dB most failing blocks carry one or two wrong decisions, and the repair gate
    // lets their repair through.
    const SWeakRun off = ReceiveWeakBeacon(0, 11.0);
    const SWeakRun on = ReceiveWeakBeacon(2, 11.0);
    EXPECT_GT(on.nRepaired, 0);
    EXPECT_GT(on.nGood, off.nGood);
    // Every block accepted, repaired or not, is one that was sent.
    EXPECT_EQ(on.nIntact, on.nGood);
    EXPECT_EQ(off.nIntact, off.nGood);
}

TEST(WeakSignalOutput, AtTenDecibelsTheGateLetsNoWrongBlockThrough)
{
    // Here this receiver's failing blocks carry a wrong decision or more on average, too
    // often three or more for a repair to be safe: whatever is repaired must be right.
    const SWeakRun on = ReceiveWeakBeacon(2);
    EXPECT_LT(on.nGood, on.nBlocks);
    EXPECT_EQ(on.nIntact, on.nGood);
}

} // namespace
