// The block message reaches the host only once the demodulator has let go of its
// lock: a host's notifier, which runs on the posting thread, may read the block.
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{

struct SNotified
{
    CStandaloneReceiver receiver;
    std::vector<FramedBlock> blocks;
    std::vector<int> verdicts;
};

TEST(BlockHandOver, NotifierThatReadsTheBlockOnThePostingThreadGetsIt)
{
    const std::vector<BlockData> sent = RandomBlocks(2, 31);
    const std::vector<int16_t> signal = SynthesizeBeacon(sent, SBeaconOptions{});

    // Shared with the receiving thread, which a deadlock would leave stuck.
    auto pShared = std::make_shared<SNotified>();
    // The worker holds pShared as long as it runs, so the notifier's object outlives it.
    const HWND hWnd = RegisterMessageWindow(
        [](void* pUser)
        {
            auto* pNotified = static_cast<SNotified*>(pUser);
            FramedBlock block;
            pNotified->verdicts.push_back(
                pNotified->receiver.Demodulator().GetDataBlock(block.data()));
            pNotified->blocks.push_back(block);
        },
        pShared.get());
    pShared->receiver.Start(hWnd);

    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread worker(
        [pShared, &signal, finished = std::move(finished)]() mutable
        {
            std::vector<double> buffer(kPassSamples);
            for (size_t nStart = 0; nStart < signal.size(); nStart += buffer.size())
            {
                for (size_t n = 0; n < buffer.size(); ++n)
                    buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
                pShared->receiver.Pass(buffer.data(), nullptr);
            }
            finished.set_value();
        });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        worker.detach(); // stuck in the notifier for good
        FAIL() << "the notifier's block read deadlocked the receiving thread";
    }
    worker.join();
    UnregisterMessageWindow(hWnd);

    ASSERT_EQ(pShared->blocks.size(), sent.size());
    for (size_t n = 0; n < sent.size(); ++n)
    {
        EXPECT_EQ(pShared->verdicts[n], 1) << n;
        EXPECT_EQ(pShared->blocks[n], FrameBlock(sent[n])) << n;
    }
}

} // namespace
