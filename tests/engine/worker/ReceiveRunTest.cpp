// A run's reports and life, apart from any worker: where its messages go, what it keeps,
// and that a silenced run reaches no window however it reports.
#include "worker/ReceiveRun.h"
#include "WaveFormat.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/ReceiveThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class ReceiveRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hFirst = RegisterMessageWindow(nullptr, nullptr);
        m_hSecond = RegisterMessageWindow(nullptr, nullptr);
        // The format is 16-bit mono PCM at 8000 samples a second: 2 bytes a sample make the 16000
        // bytes a second.
        m_pRun = CReceiveRun::Create(m_engine, CReceiveThread::kSourceWaveFile, "unused.wav",
                                     WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0},
                                     m_hFirst, "earlier text");
        ASSERT_TRUE(m_pRun);
    }
    void TearDown() override
    {
        // The run goes before the windows it posts to. A test may have reset the pointer already;
        // resetting it again does nothing.
        m_pRun.reset();
        UnregisterMessageWindow(m_hFirst);
        UnregisterMessageWindow(m_hSecond);
    }

    // The messages queued for hWnd, as (message, wParam), oldest first.
    std::vector<std::pair<unsigned, WPARAM>> Drain(HWND hWnd)
    {
        std::vector<std::pair<unsigned, WPARAM>> messages;
        MSG msg{};
        // Each successful peek removes its message, which ends the loop and lets a later Drain
        // return only what was posted since.
        while (PeekMessageA(&msg, hWnd))
            messages.emplace_back(msg.message, msg.wParam);
        return messages;
    }

    // Declared before m_pRun so that it is destroyed after it: the run was created with a
    // reference to this engine.
    CReceiveThread m_engine;
    HWND m_hFirst = nullptr;
    HWND m_hSecond = nullptr;
    std::shared_ptr<CReceiveRun> m_pRun;
};

using Messages = std::vector<std::pair<unsigned, WPARAM>>;

TEST_F(ReceiveRun, StatusesArePostedWhenTheyChangeAndBlocksKeepTheirWindow)
{
    EXPECT_EQ(m_pRun->Status(), -1);
    EXPECT_STREQ(m_pRun->ErrorText(), "earlier text");
    m_pRun->SetRunning();
    // The second, equal report adds no message, so the list below holds this status once.
    m_pRun->ReportStatus(RXS_LOOKING_FOR_SIGNAL);
    m_pRun->ReportStatus(RXS_LOOKING_FOR_SIGNAL);
    m_pRun->Post(WM_RX_UPDATE, 0);
    m_pRun->ReportStatus(RXS_SEARCHING_FOR_SYNC);
    EXPECT_EQ(Drain(m_hFirst), (Messages{{WM_RX_STATUS, RXS_LOOKING_FOR_SIGNAL},
                                         {WM_RX_UPDATE, 0},
                                         {WM_RX_STATUS, RXS_SEARCHING_FOR_SYNC}}));

    // A start while active redirects updates and statuses, not blocks.
    m_pRun->Redirect(m_hSecond);
    m_pRun->Post(WM_RX_UPDATE, 0);
    m_pRun->Post(WM_RX_BLOCK, 1);
    m_pRun->ReportStatus(RXS_READING_BLOCK);
    EXPECT_EQ(Drain(m_hFirst), (Messages{{WM_RX_BLOCK, 1}}));
    EXPECT_EQ(Drain(m_hSecond), (Messages{{WM_RX_UPDATE, 0}, {WM_RX_STATUS, RXS_READING_BLOCK}}));
    EXPECT_EQ(m_pRun->Status(), RXS_READING_BLOCK);
}

TEST_F(ReceiveRun, ErrorsArePostedOnlyWhileRunning)
{
    // The source failed to open: the start learns of it from the status alone.
    m_pRun->ReportError(2);
    // Code 2 is stored as status 21 with its text, but nothing is posted, because SetRunning has
    // not been called yet.
    EXPECT_EQ(m_pRun->Status(), 21);
    EXPECT_STREQ(m_pRun->ErrorText(), "Bad Device ID\nIs Soundcard Present?");
    EXPECT_TRUE(Drain(m_hFirst).empty());

    m_pRun->SetRunning();
    m_pRun->ReportError(113);
    // Code 113 arrives as status 13: the window gets the host's status number, not the engine's
    // code.
    EXPECT_EQ(Drain(m_hFirst), (Messages{{WM_RX_STATUS, 13}}));
    EXPECT_STREQ(m_pRun->ErrorText(), "Timed out waiting for input buffers");
    m_pRun->ReleaseInput();
    EXPECT_FALSE(m_pRun->IsRunning());
}

TEST_F(ReceiveRun, SilencedRunReachesNoWindowButKeepsItsState)
{
    m_pRun->SetRunning();
    m_pRun->Silence();
    m_pRun->ReportStatus(RXS_SEARCHING_FOR_SYNC);
    m_pRun->Post(WM_RX_UPDATE, 0);
    m_pRun->Post(WM_RX_BLOCK, 0);
    m_pRun->ReportError(112);
    // The later status replaces the 12 that error 112 had set, while the error text stays. Both
    // change without a post, so silencing cuts off the messages and not the record.
    m_pRun->ReportStatus(RXS_END_OF_DATA);
    EXPECT_TRUE(Drain(m_hFirst).empty());
    EXPECT_EQ(m_pRun->Status(), RXS_END_OF_DATA);
    EXPECT_STREQ(m_pRun->ErrorText(), "Input buffers overflowed");
}

TEST_F(ReceiveRun, EitherAStopOrTheRunItselfEndsIt)
{
    EXPECT_TRUE(m_pRun->IsActive());
    // EndItself and ClaimForStop compete for a single claim: the first call gets true and makes
    // the run inactive, and later calls to either get false. That way just one side carries out
    // the ending.
    EXPECT_TRUE(m_pRun->EndItself());
    EXPECT_FALSE(m_pRun->IsActive());
    EXPECT_FALSE(m_pRun->ClaimForStop());
    EXPECT_FALSE(m_pRun->EndItself());

    auto pOther = CReceiveRun::Create(m_engine, CReceiveThread::kSourceSoundCard, "",
                                      WAVEFORMATEX{}, m_hFirst, "");
    ASSERT_TRUE(pOther);
    EXPECT_TRUE(pOther->ClaimForStop());
    EXPECT_FALSE(pOther->IsActive());
    EXPECT_FALSE(pOther->EndItself());
    EXPECT_FALSE(pOther->ClaimForStop());
    // Claiming only decides who ends the run. The stop signal comes separately with RaiseStop,
    // which also clears the running flag.
    EXPECT_FALSE(pOther->StopRaised());
    pOther->SetRunning();
    pOther->RaiseStop();
    EXPECT_TRUE(pOther->StopRaised());
    EXPECT_FALSE(pOther->IsRunning());
    EXPECT_TRUE(pOther->WaitForStop(0));
}

TEST_F(ReceiveRun, TheStartsWaitEndsWithTheFirstReportOrTheStop)
{
    // A timeout of 0 asks without waiting, so the result shows whether a report has already come.
    EXPECT_FALSE(m_pRun->WaitForFirstReport(0));
    m_pRun->ReportStatus(RXS_LOOKING_FOR_SIGNAL);
    EXPECT_TRUE(m_pRun->WaitForFirstReport(0));

    auto pStopped = CReceiveRun::Create(m_engine, CReceiveThread::kSourceSoundCard, "",
                                        WAVEFORMATEX{}, m_hFirst, "");
    ASSERT_TRUE(pStopped);
    EXPECT_TRUE(pStopped->ClaimForStop());
    pStopped->RaiseStop();
    // The stop alone ends the wait. The status is still -1, which tells a caller that no report
    // was made.
    EXPECT_TRUE(pStopped->WaitForFirstReport(0));
    EXPECT_EQ(pStopped->Status(), -1);
}

TEST_F(ReceiveRun, EngineCountsTheRunsAlive)
{
    // The fixture's run is alive and is not the engine's current one.
    EXPECT_FALSE(m_engine.WaitForFormerRuns(0));
    // Dropping this pointer destroys the run, as the fixture holds the only reference the test
    // knows of, and the engine's count falls to none.
    m_pRun.reset();
    EXPECT_TRUE(m_engine.WaitForFormerRuns(0));
}

} // namespace
