// Sensitivity of the coded frames at symbol level: random frames through ideal
// noncoherent differential detection in white Gaussian noise (CSymbolChannel), decoded
// by the stream receiver (sync search, then Viterbi and Reed-Solomon), and for reference
// by the frame decoder at the known start. Then the sync search alone: how often the
// true start scores below the threshold, and how often other positions (noise alone,
// random data) score above it.
// Usage: bench_coded_sensitivity [FRAMES_PER_POINT] [SYNC_TRIALS] [FALSE_POSITIONS]
//        (default 40, 20000, 20000000)
#include "SymbolChannel.h"
#include "coded/CodedFrameDecoder.h"
#include "coded/CodedFrameEncoder.h"
#include "coded/CodedFrameReceiver.h"
#include "coded/SyncScore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kLeadSymbols = 1000; // random data before each frame

CodedPayload RandomPayload(std::mt19937& engine)
{
    CodedPayload payload;
    for (unsigned char& nByte : payload)
        nByte = static_cast<unsigned char>(engine());
    return payload;
}

struct SPoint
{
    int nReceiver = 0;  // good and equal to the payload sent, through the stream receiver
    int nAligned = 0;   // the same, decoded at the known start
    int nCorrected = 0; // bytes corrected in the receiver's good frames
};

SPoint MeasurePoint(double dEsN0Db, int nFrames)
{
    SPoint point;
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    auto decoder = std::make_unique<CCodedFrameDecoder>();
    std::mt19937 engine(static_cast<uint32_t>(1000 + 100 * dEsN0Db));
    std::vector<double> soft(kLeadSymbols + kCodedFrameSymbols + 100);
    for (int n = 0; n < nFrames; ++n)
    {
        const CodedPayload payload = RandomPayload(engine);
        const CodedFrameSymbols symbols = EncodeCodedFrame(payload);
        CSymbolChannel channel(dEsN0Db, static_cast<uint32_t>(engine()));
        size_t nAt = 0;
        for (int i = 0; i < kLeadSymbols; ++i)
            soft[nAt++] = channel.Send(static_cast<int>(engine() & 1));
        channel.Send(symbols.data(), symbols.size(), soft.data() + nAt);
        nAt += symbols.size();
        while (nAt < soft.size())
            soft[nAt++] = channel.Send(static_cast<int>(engine() & 1));

        SCodedFrame frame;
        if (decoder->Decode(soft.data() + kLeadSymbols, &frame) && frame.payload == payload)
            ++point.nAligned;
        receiver->Reset();
        receiver->Push(soft.data(), static_cast<int>(soft.size()));
        receiver->Flush();
        while (receiver->PopFrame(&frame))
            if (frame.bOk && frame.payload == payload && frame.nStart == kLeadSymbols)
            {
                ++point.nReceiver;
                point.nCorrected += frame.TotalCorrected();
            }
    }
    return point;
}

// The share of true starts whose sync score falls below the threshold.
double SyncMissRate(double dEsN0Db, int nTrials)
{
    std::mt19937 engine(static_cast<uint32_t>(7 + 100 * dEsN0Db));
    int nMissed = 0;
    double values[kSyncLength];
    for (int n = 0; n < nTrials; ++n)
    {
        CSymbolChannel channel(dEsN0Db, static_cast<uint32_t>(engine()));
        // Only the sync symbols matter, and each follows a code symbol.
        for (int j = 0; j < kSyncLength; ++j)
        {
            channel.Send(static_cast<int>(engine() & 1));
            values[j] = channel.Send(kSyncVector[j]);
        }
        nMissed += !(SyncScore(values) >= kSyncThreshold);
    }
    return static_cast<double>(nMissed) / nTrials;
}

// The share of positions of a long stream that score at or above the threshold, and how
// many frames the receiver reports from it (none may be good).
void FalseAlarms(const char* pName, double dEsN0Db, bool bSignal, long nPositions)
{
    std::mt19937 engine(99);
    CSymbolChannel channel(dEsN0Db, 5, bSignal);
    auto receiver = std::make_unique<CCodedFrameReceiver>();
    constexpr int kChunk = 1 << 16;
    std::vector<double> stream(kChunk + kCodedFrameSymbols);
    for (double& d : stream)
        d = channel.Send(static_cast<int>(engine() & 1));
    long nAbove = 0;
    long nScored = 0;
    long nFailedFrames = 0;
    long nGoodFrames = 0;
    double values[kSyncLength];
    const auto start = std::chrono::steady_clock::now();
    while (nScored < nPositions)
    {
        for (int k = 0; k < kChunk; ++k)
        {
            for (int j = 0; j < kSyncLength; ++j)
                values[j] = stream[k + kSyncSpacing * j];
            nAbove += SyncScore(values) >= kSyncThreshold;
        }
        nScored += kChunk;
        receiver->Push(stream.data(), kChunk);
        SCodedFrame frame;
        while (receiver->PopFrame(&frame))
            ++(frame.bOk ? nGoodFrames : nFailedFrames);
        // The next chunk carries on from the end of this one.
        std::copy(stream.end() - kCodedFrameSymbols, stream.end(), stream.begin());
        for (size_t i = kCodedFrameSymbols; i < stream.size(); ++i)
            stream[i] = channel.Send(static_cast<int>(engine() & 1));
    }
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-24s %11ld positions (%5.1f h at 400/s): %6ld above, %.2e per position; "
                "receiver: %ld failed, %ld good frames (%.1f s)\n",
                pName, nScored, nScored / 400.0 / 3600.0, nAbove,
                static_cast<double>(nAbove) / nScored, nFailedFrames, nGoodFrames, dSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const int nFrames = argc > 1 ? std::atoi(argv[1]) : 40;
    const int nSyncTrials = argc > 2 ? std::atoi(argv[2]) : 20000;
    const long nFalsePositions = argc > 3 ? std::atol(argv[3]) : 20000000;

    std::printf("Frames good of %d per point (symbol level, differential detection)\n", nFrames);
    std::printf("Es/N0 dB  Eb/N0 dB  receiver  at known start  bytes corrected per good frame\n");
    for (double dEsN0 = -1.0; dEsN0 <= 4.01; dEsN0 += 0.5)
    {
        const SPoint point = MeasurePoint(dEsN0, nFrames);
        std::printf("%7.1f  %8.2f  %5d/%d  %8d/%d  %8.1f\n", dEsN0, dEsN0 + 4.05, point.nReceiver,
                    nFrames, point.nAligned, nFrames,
                    point.nReceiver ? static_cast<double>(point.nCorrected) / point.nReceiver
                                    : 0.0);
        std::fflush(stdout);
    }

    std::printf("\nSync score threshold %.2f: true starts below it, of %d\n", kSyncThreshold,
                nSyncTrials);
    for (double dEsN0 : {0.0, 1.0, 1.7, 2.0, 2.5, 4.0})
        std::printf("  Es/N0 %4.1f dB: %.2e\n", dEsN0, SyncMissRate(dEsN0, nSyncTrials));

    std::printf("\nOther positions at or above the threshold\n");
    FalseAlarms("noise alone", 0.0, false, nFalsePositions);
    FalseAlarms("random data, 1.7 dB", 1.7, true, nFalsePositions);
    FalseAlarms("random data, 20 dB", 20.0, true, nFalsePositions);
    return 0;
}
