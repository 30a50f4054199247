// The first block of a recording is received as surely as any later one, wherever the
// beacon lies, whatever comes before it and however the transmitter shapes its signal:
// the receiver finds the beacon seconds after it starts, by then its idle bytes and sync
// word have gone by, and the look-back must bring them back.
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace
{

struct SAcquired
{
    std::vector<FramedBlock> good;
    int nBlocks = 0;   // blocks reported, good or bad
    int nMessages = 0; // WM_RX_BLOCK posted
};

SAcquired ReceiveBlocks(const std::vector<int16_t>& samples)
{
    SAcquired acquired;
    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd);
    std::vector<double> pass(kPassSamples);
    const auto take = [&]
    {
        const SPassResult& result = receiver.LastPass();
        MSG msg{};
        while (PeekMessageA(&msg, hWnd))
            acquired.nMessages += msg.message == WM_RX_BLOCK;
        for (int n = 0; n < result.nBlocks; ++n)
        {
            ++acquired.nBlocks;
            FramedBlock block;
            std::copy(std::begin(result.blocks[n].bytes), std::end(result.blocks[n].bytes),
                      block.begin());
            if (result.blocks[n].nCrcOk)
                acquired.good.push_back(block);
        }
    };
    for (size_t nAt = 0; nAt < samples.size(); nAt += kPassSamples)
    {
        std::fill(pass.begin(), pass.end(), 0.0);
        for (size_t n = 0; n < kPassSamples && nAt + n < samples.size(); ++n)
            pass[n] = samples[nAt + n];
        receiver.Pass(pass.data(), hWnd);
        take();
    }
    while (receiver.ReportWaiting())
        take();
    UnregisterMessageWindow(hWnd);
    return acquired;
}

// Carrier frequency, seconds of noise before the carrier, the transmitter's keying filter
// (0: hard keying).
class FirstBlock : public ::testing::TestWithParam<std::tuple<double, double, double>>
{
};

TEST_P(FirstBlock, EveryBlockOnceAndInOrder)
{
    const auto [dCarrierHz, dLeadSeconds, dTxFilterHz] = GetParam();
    const std::vector<BlockData> sent = RandomBlocks(2, 71);
    SBeaconOptions options;
    options.dCarrierHz = dCarrierHz;
    options.dLeadSeconds = dLeadSeconds;
    options.dTxFilterHz = dTxFilterHz;
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    options.dDriftHzPerSec = 0.2;
    options.dClockErrorPpm = 30.0;
    options.nSeed = 9;
    const SAcquired acquired = ReceiveBlocks(SynthesizeBeacon(sent, options));
    EXPECT_EQ(acquired.good, std::vector<FramedBlock>({FrameBlock(sent[0]), FrameBlock(sent[1])}));
    EXPECT_EQ(acquired.nBlocks, 2);
    EXPECT_EQ(acquired.nMessages, 2);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<double, double, double>>& info)
{
    return std::to_string(static_cast<int>(std::get<0>(info.param))) + "Hz_Lead" +
           std::to_string(static_cast<int>(std::get<1>(info.param) * 10)) + "_Filter" +
           std::to_string(static_cast<int>(std::get<2>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Beacons, FirstBlock,
                         ::testing::Combine(::testing::Values(700.0, 1500.0, 1750.0, 2600.0),
                                            ::testing::Values(0.0, 1.5),
                                            ::testing::Values(0.0, 1200.0)),
                         CaseName);

} // namespace
