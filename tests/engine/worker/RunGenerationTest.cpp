// A run that ends by itself makes its last reports after it has left the engine. When
// a newer run has started in between, those reports must not touch the newer run's
// status, running flag, error text or window.
#include "BeaconSignal.h"
#include "ScratchDirectory.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/ReceiveThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace
{

// Lets the test act at the moment a run has ended itself, before its last reports.
class CEngineWithHook : public CReceiveThread
{
public:
    std::function<void()> m_OnRunDetached;

protected:
    void RunEndedItself() override
    {
        if (m_OnRunDetached)
            m_OnRunDetached();
    }
};

struct SSelfEndingRun
{
    const char* pszName;
    bool bSoundCardThatCannotOpen; // else a recording that is played to its end
};

class RunGeneration : public ::testing::TestWithParam<SSelfEndingRun>
{
protected:
    std::string WriteRecording(const std::string& name, int nIdleBytes)
    {
        SBeaconOptions options;
        options.nIdleBefore = nIdleBytes;
        const std::string path = (m_dir / name).string();
        std::string error;
        EXPECT_TRUE(WriteWavFile(path, SynthesizeBeacon({}, options), 8000, &error)) << error;
        return path;
    }

    CScratchDirectory m_dir{"quadrel_generation", true};
};

TEST_P(RunGeneration, RunThatEndsItselfLeavesTheNewerRunAlone)
{
    const std::string shortPath = WriteRecording("short.wav", 20);
    const std::string longPath = WriteRecording("long.wav", 600);
    const HWND hFirst = RegisterMessageWindow(nullptr, nullptr);
    const HWND hSecond = RegisterMessageWindow(nullptr, nullptr);

    CEngineWithHook engine;
    ASSERT_TRUE(engine.CreateObjects());
    std::promise<int> newerStarted;
    engine.m_OnRunDetached = [&]
    {
        int nStatus = -100;
        if (engine.OpenWaveFile(longPath.c_str()) == 0)
            nStatus = engine.StartReceive(hSecond, CReceiveThread::kSourceWaveFile);
        newerStarted.set_value(nStatus);
    };

    if (GetParam().bSoundCardThatCannotOpen)
    {
        engine.SetCaptureDevice(99);
        engine.StartReceive(hFirst, CReceiveThread::kSourceSoundCard);
    }
    else
    {
        ASSERT_EQ(engine.OpenWaveFile(shortPath.c_str()), 0);
        ASSERT_EQ(engine.StartReceive(hFirst, CReceiveThread::kSourceWaveFile),
                  RXS_LOOKING_FOR_SIGNAL);
    }
    std::future<int> started = newerStarted.get_future();
    ASSERT_EQ(started.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    EXPECT_EQ(started.get(), RXS_LOOKING_FOR_SIGNAL);
    // The first run has made its last reports and released what it held.
    ASSERT_TRUE(engine.WaitForFormerRuns(5000));

    EXPECT_EQ(engine.GetStatus(), RXS_LOOKING_FOR_SIGNAL);
    EXPECT_TRUE(engine.IsRunning());
    std::string text;
    engine.GetErrorText(text);
    EXPECT_EQ(text, "");
    MSG msg{};
    while (PeekMessageA(&msg, hSecond))
    {
        if (msg.message == WM_RX_STATUS)
        {
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(RXS_LOOKING_FOR_SIGNAL));
        }
    }

    engine.StopReceive();
    UnregisterMessageWindow(hFirst);
    UnregisterMessageWindow(hSecond);
}

INSTANTIATE_TEST_SUITE_P(EndsItself, RunGeneration,
                         ::testing::Values(SSelfEndingRun{"RecordingPlayed", false},
                                           SSelfEndingRun{"SoundCardCannotOpen", true}),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
