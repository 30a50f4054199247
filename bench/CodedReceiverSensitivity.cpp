// Coded frames through the whole receive path (spectrum, frequency control, demodulator,
// both searches): for each Es/N0 per channel symbol, the share of sent frames that come
// out decoded with their payload, on recordings with 0.2 Hz/s drift, 30 ppm clock error
// and the SSB passband; then the Es/N0 at which 90 % arrive. With --beacon, recordings
// of blocks and frames in turn at 16 dB: every block and every frame must arrive. With
// --iteration-cost, the processor time of the iterative decoding of one frame. With
// --symbol-level, the coded-frame receiver alone on matched outputs of a symbol-level
// model (frequency offset 2.5 Hz, 0.2 Hz/s drift, the phase noise given): what the
// detectors do without the demodulator's losses.
// Usage: bench_coded_receiver [FRAMES_PER_POINT] [OPTIONS]  (default 20)
//        bench_coded_receiver --beacon [FRAMES] [OPTIONS]   (default 20)
//        bench_coded_receiver --iteration-cost
// Options: --detector coherent|differential (default coherent), --phase-noise DEG (RMS
// per symbol, default 0), --from DB --to DB (the sweep's range, default 0 to 7).
#include "BeaconSignal.h"
#include "CarrierSymbolChannel.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "Transmission.h"
#include "coded/CodedFrameEncoder.h"
#include "coded/IterativeFrameDecoder.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

struct SSettings
{
    int nDetector = RX_DETECTOR_COHERENT;
    double dPhaseNoiseDeg = 0.0;
    double dFromDb = 0.0;
    double dToDb = 7.0;
    bool bSymbolLevel = false;
};

SSettings g_Settings;

struct SCounts
{
    int nFrames = 0;   // sent frames that came out decoded with their payload
    int nCoherent = 0; // of them, decoded on the coherent detector's symbols
    int nFound = 0;    // starts the sync search declared, decoded or not
    int nBlocks = 0;   // sent blocks that came out with a good CRC and their bytes
    int nFalse = 0;    // frames that came out decoded with a payload never sent
};

SCounts Receive(const std::vector<int16_t>& signal, const std::vector<BlockData>& blocks,
                const std::vector<CodedPayload>& payloads)
{
    CStandaloneReceiver receiver;
    receiver.Demodulator().SetDetector(g_Settings.nDetector); // the coded receiver follows it
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd);
    std::vector<bool> gotFrame(payloads.size(), false), gotBlock(blocks.size(), false);
    SCounts counts;
    auto takeFrame = [&](const SCodedFrame& frame)
    {
        ++counts.nFound;
        if (!frame.bOk)
            return;
        for (size_t n = 0; n < payloads.size(); ++n)
            if (!gotFrame[n] && frame.payload == payloads[n])
            {
                gotFrame[n] = true;
                ++counts.nFrames;
                counts.nCoherent += frame.nDetector == RX_DETECTOR_COHERENT;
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
        }
        for (int nBlock = 0; nBlock < receiver.LastPass().nBlocks; ++nBlock)
        {
            const SCompletedBlock& completed = receiver.LastPass().blocks[nBlock];
            if (!completed.nCrcOk)
                continue;
            FramedBlock block;
            std::copy(std::begin(completed.bytes), std::end(completed.bytes), block.begin());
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
    options.dPhaseNoiseDeg = g_Settings.dPhaseNoiseDeg;
    return options;
}

// Each frame on a carrier of its own (the drift is the residual that a demodulator's loop
// leaves, not a run-away offset), after 5 s of random bits and before 3 s more, through a
// coded-frame receiver of its own.
SCounts ReceiveSymbols(double dEsN0, uint32_t nSeed, const std::vector<CodedPayload>& payloads)
{
    SCounts counts;
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    for (size_t n = 0; n < payloads.size(); ++n)
    {
        SCarrierSymbolOptions options;
        options.dEsN0Db = dEsN0;
        options.dPhaseNoiseDeg = g_Settings.dPhaseNoiseDeg;
        options.nSeed = nSeed * 1000 + static_cast<uint32_t>(n);
        CCarrierSymbolChannel channel(options);
        channel.SendRandom(2000);
        const CodedFrameSymbols symbols = EncodeCodedFrame(payloads[n]);
        channel.Send(symbols.data(), symbols.size());
        channel.SendRandom(1200);
        const std::vector<double> soft = channel.DifferentialSoft();
        std::vector<double> i, q;
        for (const std::complex<double>& z : channel.Outputs())
        {
            i.push_back(z.real());
            q.push_back(z.imag());
        }
        receiver->Reset();
        receiver->SetDetector(g_Settings.nDetector);
        receiver->Push(soft.data(), i.data(), q.data(), static_cast<int>(soft.size()));
        receiver->Flush();
        bool bGot = false;
        SCodedFrame frame;
        while (receiver->PopFrame(&frame))
        {
            ++counts.nFound;
            if (!frame.bOk)
                continue;
            if (!bGot && frame.payload == payloads[n])
            {
                bGot = true;
                ++counts.nFrames;
                counts.nCoherent += frame.nDetector == RX_DETECTOR_COHERENT;
            }
            else
                ++counts.nFalse;
        }
    }
    return counts;
}

int Sweep(int nFrames)
{
    std::printf(
        "Coded frames through %s: %d frames per point, 0.2 Hz/s drift,\n"
        "%s, %.1f deg RMS phase noise per symbol,\n"
        "%s detector, Es/N0 per channel symbol\n\n",
        g_Settings.bSymbolLevel ? "the coded-frame receiver at symbol level" : "the receive path",
        nFrames, g_Settings.bSymbolLevel ? "2.5 Hz offset" : "30 ppm clock error, SSB passband",
        g_Settings.dPhaseNoiseDeg,
        g_Settings.nDetector == RX_DETECTOR_COHERENT ? "coherent" : "differential");
    std::printf("Es/N0 dB  decoded  share   false  coherent  found\n");
    double d90 = -100.0;
    bool bAllAbove6 = true;
    // Half-dB steps on the grid the default sweep (0 .. 7 dB) has always used, so that
    // each Es/N0 keeps its seeds.
    const int nFirst = static_cast<int>(std::lround(2.0 * g_Settings.dFromDb));
    const int nLast = static_cast<int>(std::lround(2.0 * g_Settings.dToDb));
    for (int nStep = nFirst; nStep <= nLast; ++nStep)
    {
        const double dEsN0 = 0.5 * nStep;
        const uint32_t nSeedStep = static_cast<uint32_t>(nStep); // wraps below 0 dB
        const std::vector<CodedPayload> payloads = RandomPayloads(nFrames, 100 + nSeedStep);
        const SBeaconOptions options = Impaired(dEsN0, 200 + nSeedStep);
        const SCounts counts =
            g_Settings.bSymbolLevel
                ? ReceiveSymbols(dEsN0, 300 + nSeedStep, payloads)
                : Receive(SynthesizeBits(TransmissionBits({}, payloads, options), options), {},
                          payloads);
        const double dShare = double(counts.nFrames) / nFrames;
        std::printf("%8.1f  %3d/%-3d  %5.1f %%  %5d  %8d  %5d\n", dEsN0, counts.nFrames, nFrames,
                    100.0 * dShare, counts.nFalse, counts.nCoherent, counts.nFound);
        std::fflush(stdout);
        if (dShare >= 0.9 && d90 < -99.0)
            d90 = dEsN0;
        if (dShare < 0.9)
            d90 = -100.0; // the 90 % point is where it holds from there on
        if (dEsN0 >= 6.0 && counts.nFrames < nFrames)
            bAllAbove6 = false;
    }
    if (d90 > -99.0)
        std::printf("\n90 %% of frames from Es/N0 = %.1f dB on", d90);
    else
        std::printf("\n90 %% of frames not reached at the sweep's end");
    std::printf("; every frame at 6 dB and above: %s\n", bAllAbove6 ? "yes" : "no");
    return 0;
}

// The iterative decoder's processor time on coherent symbols with a known phase, at an
// Es/N0 where frames need most of the iterations or do not decode at all: per iteration,
// and for a frame that runs all 16.
int IterationCost()
{
    constexpr int kFrames = 20;
    constexpr int kIterations = 16;
    const double dEsN0Db = -1.2;
    const double dSigma = std::sqrt(0.5 * std::pow(10.0, -dEsN0Db / 10.0));
    auto decoder = std::make_unique<CIterativeFrameDecoder>();
    std::vector<double> channel(kCodedFrameSymbols + 1);
    double dSeconds = 0.0;
    int nRun = 0, nDecoded = 0;
    for (uint32_t nSeed = 1; nSeed <= kFrames; ++nSeed)
    {
        std::mt19937 engine(nSeed);
        std::normal_distribution<double> gauss(0.0, dSigma);
        const CodedPayload payload = RandomPayloads(1, nSeed)[0];
        const CodedFrameSymbols symbols = EncodeCodedFrame(payload);
        int nPhase = 0;
        channel[0] = 2.0 * (1.0 + gauss(engine)) / (dSigma * dSigma);
        for (int t = 0; t < kCodedFrameSymbols; ++t)
        {
            nPhase ^= symbols[t];
            channel[t + 1] = 2.0 * ((nPhase ? -1.0 : 1.0) + gauss(engine)) / (dSigma * dSigma);
        }
        SCodedFrame frame;
        int nIterations = 0;
        const std::clock_t start = std::clock();
        nDecoded += decoder->Decode(channel.data(), &frame, kIterations, &nIterations);
        dSeconds += double(std::clock() - start) / CLOCKS_PER_SEC;
        nRun += nIterations;
    }
    std::printf("Iterative decoding at Es/N0 %.1f dB, %d frames: %d decoded, %d iterations,\n"
                "%.2f ms processor time per iteration, %.0f ms for a frame that runs all %d\n",
                dEsN0Db, kFrames, nDecoded, nRun, 1e3 * dSeconds / nRun,
                1e3 * dSeconds / nRun * kIterations, kIterations);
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
    bool bBeacon = false;
    int nFrames = 20;
    bool bUsage = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool bValue = i + 1 < argc;
        if (arg == "--beacon")
            bBeacon = true;
        else if (arg == "--symbol-level")
            g_Settings.bSymbolLevel = true;
        else if (arg == "--iteration-cost")
            return IterationCost();
        else if (arg == "--detector" && bValue)
        {
            const std::string value = argv[++i];
            bUsage = bUsage || (value != "coherent" && value != "differential");
            g_Settings.nDetector =
                value == "differential" ? RX_DETECTOR_DIFFERENTIAL : RX_DETECTOR_COHERENT;
        }
        else if (arg == "--phase-noise" && bValue)
            g_Settings.dPhaseNoiseDeg = std::atof(argv[++i]);
        else if (arg == "--from" && bValue)
            g_Settings.dFromDb = std::atof(argv[++i]);
        else if (arg == "--to" && bValue)
            g_Settings.dToDb = std::atof(argv[++i]);
        else
            bUsage = bUsage || (nFrames = std::atoi(arg.c_str())) <= 0;
    }
    if (bUsage)
    {
        std::fprintf(stderr, "usage: bench_coded_receiver [--beacon] [FRAMES] [--detector "
                             "coherent|differential] [--phase-noise DEG] [--from DB --to DB]\n"
                             "       [--symbol-level]\n"
                             "       bench_coded_receiver --iteration-cost\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int nExit = bBeacon ? Beacon(nFrames) : Sweep(nFrames);
    std::printf("(%.0f s)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return nExit;
}
