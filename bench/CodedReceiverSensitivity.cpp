// Coded frames through the whole receive path (spectrum, frequency control, demodulator,
// both searches): for each Es/N0 per channel symbol, the share of sent frames that come
// out decoded with their payload, on recordings with 0.2 Hz/s drift, 30 ppm clock error
// and the SSB passband; then the Es/N0 at which 90 % arrive. With --beacon, recordings
// of blocks and frames in turn at 16 dB: every block and every frame must arrive.
// Usage: bench_coded_receiver [FRAMES_PER_POINT]   (default 20)
//        bench_coded_receiver --beacon [FRAMES]    (default 20)
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "Transmission.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct SCounts
{
    int nFrames = 0; // sent frames that came out decoded with their payload
    int nBlocks = 0; // sent blocks that came out with a good CRC and their bytes
    int nFalse = 0;  // frames that came out decoded with a payload never sent
};

SCounts Receive(const std::vector<int16_t>& signal, const std::vector<BlockData>& blocks,
                const std::vector<CodedPayload>& payloads)
{
    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd);
    std::vector<bool> gotFrame(payloads.size(), false), gotBlock(blocks.size(), false);
    SCounts counts;
    auto takeFrame = [&](const SCodedFrame& frame)
    {
        if (!frame.bOk)
            return;
        for (size_t n = 0; n < payloads.size(); ++n)
            if (!gotFrame[n] && frame.payload == payloads[n])
            {
                gotFrame[n] = true;
                ++counts.nFrames;
                return;
            }
        ++counts.nFalse;
    };
    std::vector<double> buffer(kPassSamples);
    for (size_t nStart = 0; nStart < signal.size(); nStart += kPassSamples)
    {
        for (int n = 0; n < kPassSamples; ++n)
            buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
        receiver.Pass(buffer.data(), hWnd);
        const SPassResult& result = receiver.LastPass();
        for (int n = 0; n < result.nCodedFrames; ++n)
            takeFrame(result.codedFrames[n]);
        MSG msg{};
        while (PeekMessageA(&msg, hWnd))
        {
            FramedBlock block;
            if (msg.message != WM_RX_BLOCK || !receiver.Demodulator().GetDataBlock(block.data()))
                continue;
            for (size_t n = 0; n < blocks.size(); ++n)
                if (!gotBlock[n] && block == FrameBlock(blocks[n]))
                {
                    gotBlock[n] = true;
                    ++counts.nBlocks;
                    break;
                }
        }
    }
    receiver.CodedReceiver().Flush();
    SCodedFrame frame;
    while (receiver.CodedReceiver().PopFrame(&frame))
        takeFrame(frame);
    UnregisterMessageWindow(hWnd);
    return counts;
}

SBeaconOptions Impaired(double dEsN0Db, uint32_t nSeed)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = dEsN0Db;
    options.dDriftHzPerSec = 0.2;
    options.dClockErrorPpm = 30.0;
    options.bSsbPassband = true;
    options.nSeed = nSeed;
    return options;
}

int Sweep(int nFrames)
{
    std::printf("Coded frames through the receive path: %d frames per point, 0.2 Hz/s drift,\n"
                "30 ppm clock error, SSB passband, Es/N0 per channel symbol\n\n",
                nFrames);
    std::printf("Es/N0 dB  decoded  share   false\n");
    double d90 = -1.0;
    bool bAllAbove6 = true;
    for (int nStep = 0; nStep <= 14; ++nStep)
    {
        const double dEsN0 = 0.5 * nStep;
        const std::vector<CodedPayload> payloads = RandomPayloads(nFrames, 100 + nStep);
        const SBeaconOptions options = Impaired(dEsN0, 200 + nStep);
        const SCounts counts =
            Receive(SynthesizeBits(TransmissionBits({}, payloads, options), options), {}, payloads);
        const double dShare = double(counts.nFrames) / nFrames;
        std::printf("%8.1f  %3d/%-3d  %5.1f %%  %d\n", dEsN0, counts.nFrames, nFrames,
                    100.0 * dShare, counts.nFalse);
        std::fflush(stdout);
        if (dShare >= 0.9 && d90 < 0.0)
            d90 = dEsN0;
        if (dShare < 0.9)
            d90 = -1.0; // the 90 % point is where it holds from there on
        if (dEsN0 >= 6.0 && counts.nFrames < nFrames)
            bAllAbove6 = false;
    }
    std::printf("\n90 %% of frames from Es/N0 = %.1f dB on; every frame at 6 dB and above: %s\n",
                d90, bAllAbove6 ? "yes" : "no");
    return 0;
}

int Beacon(int nFrames)
{
    int nExit = 0;
    for (uint32_t nSeed = 1; nSeed <= 3; ++nSeed)
    {
        const std::vector<BlockData> blocks = RandomBlocks(nFrames + 1, 300 + nSeed);
        const std::vector<CodedPayload> payloads = RandomPayloads(nFrames, 400 + nSeed);
        const SBeaconOptions options = Impaired(16.0, nSeed);
        const SCounts counts = Receive(
            SynthesizeBits(TransmissionBits(blocks, payloads, options), options), blocks, payloads);
        std::printf("beacon mode at 16 dB, seed %u: %d/%zu blocks, %d/%zu frames, %d false\n",
                    nSeed, counts.nBlocks, blocks.size(), counts.nFrames, payloads.size(),
                    counts.nFalse);
        if (counts.nBlocks != int(blocks.size()) || counts.nFrames != int(payloads.size()))
            nExit = 1;
    }
    return nExit;
}

} // namespace

int main(int argc, char** argv)
{
    const bool bBeacon = argc > 1 && std::strcmp(argv[1], "--beacon") == 0;
    const int nArg = bBeacon ? 2 : 1;
    const int nFrames = argc > nArg ? std::atoi(argv[nArg]) : 20;
    if (nFrames <= 0)
    {
        std::fprintf(stderr, "usage: bench_coded_receiver [--beacon] [FRAMES]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int nExit = bBeacon ? Beacon(nFrames) : Sweep(nFrames);
    std::printf("(%.0f s)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return nExit;
}
