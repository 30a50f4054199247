/*
 * Checks RunReceivePass, which takes one pass of samples through the demodulator and the spectrum
 * and reports what came of it. The fixture owns the objects the pass works on and lends them
 * through m_objects; CRecordedReports keeps the posts in a list, so the tests can check their
 * order and count. Tests that need a signal synthesize a beacon and feed it pass by pass, since
 * the demodulator carries its state from one pass to the next. The last test covers
 * CWindowReports, which sends the same reports to real message windows.
 */
#include "worker/ReceivePass.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "demod/Demodulator.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "spectrum/Spectrum.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// Reports as the pass makes them, in order.
class CRecordedReports final : public CPassReports
{
public:
    void Post(unsigned int nMessage, WPARAM wParam) override
    {
        m_posts.emplace_back(nMessage, wParam);
    }
    std::vector<std::pair<unsigned int, WPARAM>> m_posts;
};

class ReceivePass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSpectrum->SetParams(15, 255.0, 20);
        m_pDemodulator->Init(8000, kPassSamples);
    }

    // Cuts out pass nPass, counted from 0. Where the signal ends inside the pass, or before it,
    // the remaining samples stay 0.0, so a full kPassSamples is handed over in any case.
    std::vector<double> Pass(const std::vector<int16_t>& signal, size_t nPass)
    {
        std::vector<double> samples(kPassSamples, 0.0);
        for (size_t n = 0; n < kPassSamples && nPass * kPassSamples + n < signal.size(); ++n)
            samples[n] = signal[nPass * kPassSamples + n];
        return samples;
    }

    std::unique_ptr<CDemodulator> m_pDemodulator = std::make_unique<CDemodulator>();
    std::unique_ptr<CSpectrum> m_pSpectrum = std::make_unique<CSpectrum>();
    std::mutex m_lock;
    // 0 lets the next pass feed the spectrum, and that pass sets it to 1. The tests store 0 to
    // play the host that has read the display.
    std::atomic<int> m_bFed{0};
    // Holds plain pointers to the members above, so it must be declared after them: members are
    // initialized in order of declaration.
    SReceiveObjects m_objects{m_pDemodulator.get(), m_pSpectrum.get(), &m_lock, &m_bFed};
    std::unique_ptr<SPassResult> m_pResult = std::make_unique<SPassResult>();
    CRecordedReports m_reports;
};

TEST_F(ReceivePass, FeedsTheSpectrumOnlyAfterTheHostReadItAndReportsAnUpdate)
{
    std::vector<double> tone(kPassSamples);
    // The sign changes every 4 samples, so a period is 8 samples, which at 8000 samples a second
    // is 1000 Hz.
    for (int n = 0; n < kPassSamples; ++n)
        tone[n] = 8000.0 * ((n / 4) % 2 ? 1 : -1); // a square wave at 1000 Hz
    std::vector<int> display(512);

    RunReceivePass(m_objects, tone.data(), *m_pResult, m_reports);
    EXPECT_EQ(m_bFed.load(), 1);
    m_pSpectrum->GetDisplayData(0, 511, display.data());
    // 1000 Hz is a quarter of the 4000 Hz that 8000 samples a second can carry, and a quarter of
    // 512 points is 128.
    const int nAfterOne = display[128];
    EXPECT_GT(nAfterOne, 0);

    // Not read by the host: the next pass leaves the average alone.
    RunReceivePass(m_objects, tone.data(), *m_pResult, m_reports);
    m_pSpectrum->GetDisplayData(0, 511, display.data());
    EXPECT_EQ(display[128], nAfterOne);

    m_bFed.store(0);
    RunReceivePass(m_objects, tone.data(), *m_pResult, m_reports);
    m_pSpectrum->GetDisplayData(0, 511, display.data());
    EXPECT_GT(display[128], nAfterOne);

    // Three passes give three updates: the second one reports too, although it left the spectrum
    // alone.
    ASSERT_EQ(m_reports.m_posts.size(), 3u);
    for (const auto& [nMessage, wParam] : m_reports.m_posts)
    {
        EXPECT_EQ(nMessage, static_cast<unsigned>(WM_RX_UPDATE));
        EXPECT_EQ(wParam, 0u);
    }
}

TEST_F(ReceivePass, FrequencyControlPullsASearchingReceiverOntoTheCarrier)
{
    SBeaconOptions options;
    options.dCarrierHz = 1900.0;
    options.nIdleBefore = 400;
    const std::vector<int16_t> signal = SynthesizeBeacon({}, options);
    for (size_t nPass = 0; nPass < 20; ++nPass)
    {
        m_bFed.store(0);
        // The vector from Pass is a temporary that lives until the end of this statement, long
        // enough for the call; its data pointer must not be kept any longer.
        RunReceivePass(m_objects, Pass(signal, nPass).data(), *m_pResult, m_reports);
    }
    EXPECT_NEAR(m_pDemodulator->GetFrequency(), 1900, 8);
}

TEST_F(ReceivePass, EachCompletedBlockIsReportedAfterTheUpdateWithItsVerdict)
{
    SBeaconOptions options;
    options.nIdleBetween = 20;
    const std::vector<BlockData> sent = RandomBlocks(2, 8);
    const std::vector<int16_t> signal = SynthesizeBeacon(sent, options);
    std::vector<FramedBlock> received;
    for (size_t nPass = 0; nPass * kPassSamples < signal.size(); ++nPass)
    {
        // Cleared for each pass, so the count below covers this pass alone.
        m_reports.m_posts.clear();
        m_bFed.store(0);
        const int nState =
            RunReceivePass(m_objects, Pass(signal, nPass).data(), *m_pResult, m_reports);
        EXPECT_EQ(nState, m_pResult->nState);
        // One update first, then as many block reports as the pass completed blocks.
        ASSERT_EQ(m_reports.m_posts.size(), 1u + m_pResult->nBlocks) << nPass;
        EXPECT_EQ(m_reports.m_posts[0].first, static_cast<unsigned>(WM_RX_UPDATE));
        for (int n = 0; n < m_pResult->nBlocks; ++n)
        {
            EXPECT_EQ(m_reports.m_posts[1 + n].first, static_cast<unsigned>(WM_RX_BLOCK));
            EXPECT_EQ(m_reports.m_posts[1 + n].second,
                      static_cast<WPARAM>(m_pResult->blocks[n].nCrcOk));
            FramedBlock block;
            // One block is fetched for each block report, so the received blocks line up with the
            // sent ones by index.
            EXPECT_EQ(m_pDemodulator->GetDataBlock(block.data()), 1);
            received.push_back(block);
        }
    }
    // Ends the test on a wrong count, as the loop below indexes received by the size of sent.
    ASSERT_EQ(received.size(), sent.size());
    for (size_t n = 0; n < sent.size(); ++n)
        EXPECT_EQ(received[n], FrameBlock(sent[n])) << n;
}

TEST(WindowReports, BlocksGoToOneWindowAndUpdatesToTheOther)
{
    const HWND hBlocks = RegisterMessageWindow(nullptr, nullptr);
    const HWND hUpdates = RegisterMessageWindow(nullptr, nullptr);
    CWindowReports reports;
    reports.m_hBlockWnd = hBlocks;
    reports.m_hUpdateWnd = hUpdates;
    reports.Post(WM_RX_UPDATE, 0);
    reports.Post(WM_RX_BLOCK, 1);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, hUpdates));
    EXPECT_EQ(msg.message, static_cast<unsigned>(WM_RX_UPDATE));
    // PeekMessageA has taken the update off the queue, so a second message here would be a block
    // report gone to the wrong window.
    EXPECT_FALSE(PeekMessageA(&msg, hUpdates));
    ASSERT_TRUE(PeekMessageA(&msg, hBlocks));
    EXPECT_EQ(msg.message, static_cast<unsigned>(WM_RX_BLOCK));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_FALSE(PeekMessageA(&msg, hBlocks));
    UnregisterMessageWindow(hBlocks);
    UnregisterMessageWindow(hUpdates);
}

} // namespace
