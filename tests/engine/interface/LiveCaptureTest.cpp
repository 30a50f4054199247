// The engine on live capture through real ALSA, fed from a FIFO.
#include "AlsaTestCapture.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "ScratchDirectory.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class LiveCapture : public ::testing::Test
{
protected:
    void SetUp() override { m_hWnd = RegisterMessageWindow(nullptr, nullptr); }
    void TearDown() override
    {
        fnStopReceive();
        fnSetRXFrequency(1600);
        m_capture.Release();
        UnregisterMessageWindow(m_hWnd);
    }

    // Serves the window until nBlocks blocks have come or nothing arrives for 5 s.
    void Serve(size_t nBlocks)
    {
        std::vector<int> spectrum(1024);
        MSG msg{};
        while (m_blocks.size() < nBlocks && WaitMessageA(&msg, m_hWnd, 5000))
        {
            if (msg.message == WM_RX_UPDATE)
                fnGetFFTData(spectrum.data(), 0, 486);
            else if (msg.message == WM_RX_STATUS)
                m_statuses.push_back(static_cast<int>(msg.wParam));
            else if (msg.message == WM_RX_BLOCK)
            {
                FramedBlock block;
                EXPECT_EQ(fnGetDataBlock(block.data()), 1);
                m_blocks.push_back(block);
            }
        }
    }

    CAlsaTestCapture m_capture;
    CScratchDirectory m_dir{"quadrel_live", true};
    HWND m_hWnd = nullptr;
    std::vector<int> m_statuses;
    std::vector<FramedBlock> m_blocks;
};

TEST_F(LiveCapture, DeviceThatDoesNotExistIsReportedAndNothingIsPosted)
{
    // Card 7 is absent; ALSA rejects card numbers from 32 on by name.
    for (int nDevice : {7, 32})
    {
        EXPECT_EQ(fnStartSoundReceive(m_hWnd, nDevice), 21) << nDevice;
        char text[48];
        fnGetErrorString(text);
        EXPECT_STREQ(text, "Bad Device ID\nIs Soundcard Present?");
        MSG msg{};
        EXPECT_FALSE(PeekMessageA(&msg, m_hWnd));
        fnStopReceive();
        EXPECT_FALSE(fs::exists("CorData.prn"));
    }
}

TEST_F(LiveCapture, BeaconFedThroughAlsaIsDecodedAndSurvivesAStall)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 21);
    SBeaconOptions options;
    options.nIdleBefore = 40;
    options.nIdleBetween = 60;
    const std::vector<int16_t> signal = SynthesizeBeacon(sent, options);
    // The stall falls in the idle bytes between the blocks.
    const size_t nSplit = ((40 + 4 + 514 + 2 + 20) * 8 * 20 / 2048) * 2048;

    ASSERT_EQ(fnStartSoundReceive(m_hWnd, -1), RXS_LOOKING_FOR_SIGNAL);
    std::thread feeder(
        [&]
        {
            // Four times faster than the air, then silence long enough to time out.
            m_capture.Feed(std::vector<int16_t>(signal.begin(), signal.begin() + nSplit), 64);
            std::this_thread::sleep_for(std::chrono::milliseconds(2600));
            m_capture.Feed(std::vector<int16_t>(signal.begin() + nSplit, signal.end()), 64);
            m_capture.Feed(std::vector<int16_t>(4 * 2048, 0), 64);
        });
    Serve(2);
    feeder.join();

    ASSERT_EQ(m_blocks.size(), 2u);
    EXPECT_EQ(m_blocks[0], FrameBlock(sent[0]));
    EXPECT_EQ(m_blocks[1], FrameBlock(sent[1]));
    // The time-out restarted capture and said so, then the receiver's state followed.
    auto slow = std::find(m_statuses.begin(), m_statuses.end(), RXS_CPU_TOO_SLOW);
    ASSERT_NE(slow, m_statuses.end());
    ASSERT_NE(slow + 1, m_statuses.end());
    EXPECT_LE(*(slow + 1), RXS_READING_BLOCK);

    fnStopReceive();
    EXPECT_TRUE(fs::exists("CorData.prn"));
}

TEST_F(LiveCapture, RestartOnTheFirstPassGoesOnWithSilence)
{
    // Nothing is fed: the first read times out, capture restarts, and the pass goes on
    // with what the sample buffer holds, which must be silence, not stale memory.
    ASSERT_EQ(fnStartSoundReceive(m_hWnd, -1), RXS_LOOKING_FOR_SIGNAL);
    std::vector<int> statuses;
    MSG msg{};
    bool bUpdate = false;
    while (!bUpdate && WaitMessageA(&msg, m_hWnd, 5000))
    {
        if (msg.message == WM_RX_STATUS)
            statuses.push_back(static_cast<int>(msg.wParam));
        bUpdate = msg.message == WM_RX_UPDATE;
    }
    ASSERT_TRUE(bUpdate);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), RXS_CPU_TOO_SLOW), statuses.end());

    std::vector<int> spectrum(512, -1);
    EXPECT_EQ(fnGetFFTData(spectrum.data(), 0, 511), 0) << "overload flag";
    for (int n = 0; n < 512; ++n)
        ASSERT_EQ(spectrum[n], 0) << "bin " << n;
    m_capture.Write(std::vector<int16_t>(2048, 0)); // lets the stop end the next read
}

TEST_F(LiveCapture, DeviceGivenWhileRunningIsOpenedByTheNextRestart)
{
    ASSERT_EQ(fnStartSoundReceive(m_hWnd, -1), RXS_LOOKING_FOR_SIGNAL);
    // A start while running only stores the device...
    EXPECT_LE(fnStartSoundReceive(m_hWnd, 99), RXS_CPU_TOO_SLOW);
    // ...which the restart after the first read's time-out opens: there is no card 99.
    std::vector<int> statuses;
    MSG msg{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while ((statuses.empty() || statuses.back() <= RXS_CPU_TOO_SLOW) &&
           std::chrono::steady_clock::now() < end)
        if (WaitMessageA(&msg, m_hWnd, 500) && msg.message == WM_RX_STATUS)
            statuses.push_back(static_cast<int>(msg.wParam));
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2], RXS_CPU_TOO_SLOW);
    EXPECT_GT(statuses.back(), RXS_CPU_TOO_SLOW);
}

TEST_F(LiveCapture, FeedThatDiesEndsInAnErrorStatusNotAHang)
{
    ASSERT_EQ(fnStartSoundReceive(m_hWnd, -1), RXS_LOOKING_FOR_SIGNAL);
    m_capture.Feed(std::vector<int16_t>(8 * 2048, 0), 64);
    // The writer goes away, as when a USB sound card is pulled out.
    m_capture.Release();

    int nError = 0;
    MSG msg{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!nError && std::chrono::steady_clock::now() < end)
        if (WaitMessageA(&msg, m_hWnd, 500) && msg.message == WM_RX_STATUS &&
            msg.wParam > RXS_CPU_TOO_SLOW)
            nError = static_cast<int>(msg.wParam);
    // Capture is restarted, and the device does not come back within the open's wait.
    EXPECT_EQ(nError, 21);
    char text[48];
    fnGetErrorString(text);
    EXPECT_STREQ(text, "Bad Device ID\nIs Soundcard Present?");
    // The run's diagnostics were written when capture stopped, before the host heard.
    std::ifstream dump("CorData.prn");
    int nLines = 0;
    for (std::string line; std::getline(dump, line);)
        ++nLines;
    EXPECT_EQ(nLines, 231);
    // The worker has ended itself: a stop finds nothing to stop.
    fs::remove("CorData.prn");
    fnStopReceive();
    EXPECT_FALSE(fs::exists("CorData.prn"));
}

} // namespace
