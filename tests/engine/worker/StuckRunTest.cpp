// A worker that does not come back (here: held in the host's notifier, which runs on the
// posting thread) must not hold up a stop beyond its wait, must not let its later
// reports reach the host, and must keep what it uses until it ends; a new run starts
// meanwhile, and the engine's destruction waits for the stuck one.
#include "BeaconSignal.h"
#include "PostGate.h"
#include "ScratchDirectory.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/ReceiveThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

class StuckRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SBeaconOptions options;
        options.nIdleBefore = 600; // 12 s
        m_path = (m_dir / "beacon.wav").string();
        std::string error;
        ASSERT_TRUE(WriteWavFile(m_path, SynthesizeBeacon({}, options), 8000, &error)) << error;
        m_hWnd = RegisterMessageWindow(
            [](void* pGate) { static_cast<CPostGate*>(pGate)->Notify(); }, &m_gate);
    }
    void TearDown() override
    {
        m_gate.Release();
        UnregisterMessageWindow(m_hWnd);
    }

    // Starts a run on the recording and holds its worker in the next post.
    void StartAndHold(CReceiveThread& engine)
    {
        ASSERT_TRUE(engine.CreateObjects());
        ASSERT_EQ(engine.OpenWaveFile(m_path.c_str()), 0);
        ASSERT_EQ(engine.StartReceive(m_hWnd, CReceiveThread::kSourceWaveFile),
                  RXS_LOOKING_FOR_SIGNAL);
        m_gate.Arm();
        ASSERT_TRUE(m_gate.WaitUntilHeld(5000));
    }

    CScratchDirectory m_dir{"quadrel_stuck", true};
    std::string m_path;
    CPostGate m_gate;
    HWND m_hWnd = nullptr;
};

TEST_F(StuckRun, StopGivesUpAfterItsWaitAndTheRunStaysQuietWhenItComesBack)
{
    CReceiveThread engine;
    StartAndHold(engine);

    const auto before = Clock::now();
    engine.StopReceive();
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(CReceiveThread::kStopWaitMs));
    // It gave up: the worker is still held. (How long after its wait: bench_engine_waits.)
    EXPECT_TRUE(m_gate.IsHolding());
    EXPECT_TRUE(std::filesystem::exists("CorData.prn"));
    EXPECT_EQ(engine.GetStatus(), -1);
    EXPECT_FALSE(engine.IsRunning());
    // Nothing is left to stop.
    std::filesystem::remove("CorData.prn");
    engine.StopReceive();
    EXPECT_FALSE(std::filesystem::exists("CorData.prn"));

    // A new run starts while the old one is still held.
    const HWND hSecond = RegisterMessageWindow(nullptr, nullptr);
    EXPECT_EQ(engine.StartReceive(hSecond, CReceiveThread::kSourceWaveFile),
              RXS_LOOKING_FOR_SIGNAL);
    EXPECT_FALSE(engine.WaitForFormerRuns(0));

    MSG msg{};
    while (PeekMessageA(&msg, m_hWnd))
    {
    }
    m_gate.Release();
    // The old run ends and lets go of what it held, and posts nothing more.
    ASSERT_TRUE(engine.WaitForFormerRuns(5000));
    EXPECT_FALSE(PeekMessageA(&msg, m_hWnd));
    EXPECT_EQ(engine.GetStatus(), RXS_LOOKING_FOR_SIGNAL);
    EXPECT_TRUE(engine.IsRunning());

    engine.StopReceive();
    EXPECT_EQ(engine.GetStatus(), -1);
    UnregisterMessageWindow(hSecond);
}

TEST_F(StuckRun, DestructionWaitsForTheStuckRunToEnd)
{
    auto pEngine = std::make_unique<CReceiveThread>();
    StartAndHold(*pEngine);
    pEngine->StopReceive();

    std::atomic<bool> bReleased{false};
    std::thread releaser(
        [this, &bReleased]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            bReleased.store(true);
            m_gate.Release();
        });
    pEngine.reset(); // the held worker still uses the engine's demodulator and spectrum
    EXPECT_TRUE(bReleased.load());
    releaser.join();
}

} // namespace
