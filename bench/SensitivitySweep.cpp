// Sensitivity of the whole receive path (spectrum, frequency control, demodulator):
// for each Eb/N0 the fraction of sent blocks that arrive intact with a good CRC.
// Usage: bench_sensitivity [BLOCKS_PER_POINT]   (default 50)
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Decodes the signal as the receiver does (a fresh reception, the host reading every
// spectrum) and counts the sent blocks that arrive intact with a good CRC.
int CountGoodBlocks(const std::vector<int16_t>& signal, const std::vector<BlockData>& sent)
{
    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow();
    receiver.Start(hWnd);

    std::vector<FramedBlock> expected;
    for (const BlockData& block : sent)
        expected.push_back(FrameBlock(block));
    std::vector<bool> received(sent.size(), false);

    std::vector<double> buffer(kPassSamples);
    for (size_t nStart = 0; nStart < signal.size(); nStart += kPassSamples)
    {
        for (int n = 0; n < kPassSamples; ++n)
            buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
        receiver.Pass(buffer.data(), hWnd);
        MSG msg;
        while (PeekMessageA(&msg, hWnd))
        {
            FramedBlock block;
            if (msg.message != WM_RX_BLOCK || !receiver.Demodulator().GetDataBlock(block.data()))
                continue;
            for (size_t n = 0; n < expected.size(); ++n)
                if (!received[n] && block == expected[n])
                {
                    received[n] = true;
                    break;
                }
        }
    }
    UnregisterMessageWindow(hWnd);
    int nGood = 0;
    for (bool b : received)
        nGood += b;
    return nGood;
}

} // namespace

int main(int argc, char** argv)
{
    const int nBlocks = argc > 1 ? std::atoi(argv[1]) : 50;
    if (nBlocks < 1)
    {
        std::fprintf(stderr, "usage: bench_sensitivity [BLOCKS_PER_POINT]\n");
        return 2;
    }
    const double offsets[] = {0.0, 5.0};
    const auto start = std::chrono::steady_clock::now();

    std::printf("Good blocks out of %d per point (random data, fixed seeds)\n\n", nBlocks);
    std::printf("Eb/N0 dB |  offset 0 Hz  |  offset 5 Hz\n");
    std::printf("---------+---------------+--------------\n");
    for (int nEbN0 = 6; nEbN0 <= 20; ++nEbN0)
    {
        std::printf("   %2d    ", nEbN0);
        for (double dOffset : offsets)
        {
            SBeaconOptions options;
            options.bNoise = true;
            options.dEbN0Db = nEbN0;
            options.dCarrierOffsetHz = dOffset;
            options.nIdleBefore = 100;
            options.nIdleBetween = 40;
            options.nSeed = static_cast<uint32_t>(1000 * nEbN0 + 10 * dOffset + 1);
            const std::vector<BlockData> sent = RandomBlocks(nBlocks, options.nSeed);
            const int nGood = CountGoodBlocks(SynthesizeBeacon(sent, options), sent);
            std::printf("|  %3d  %5.1f %% ", nGood, 100.0 * nGood / nBlocks);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\n(%.1f s)\n", dSeconds);
    return 0;
}
