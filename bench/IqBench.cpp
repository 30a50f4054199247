// Complex baseband (I/Q) against audio: the blocks decoded from the same beacon given as a
// radio's audio at 1600 Hz and as I/Q at offsets across the band, at 48 and 240 kS/s
// (2400 kS/s with --wide), Eb/N0 8 to 12 dB, the coherent detector; then the processor time of the
// I/Q path (cu8 decoded, the I/Q stage, the receive path) at 240 and 2400 kS/s, as a multiple of
// real time on one core. Each recording is made whole in memory before it is decoded, which
// at 2400 kS/s takes 1.7 GB for 4 blocks: hence --wide only when asked for.
//
// Usage: bench_iq [RECORDINGS_PER_POINT] [--wide]   (default 3 recordings of 4 blocks)
//        bench_iq --speed                            (the processor time alone)
#include "IqSampleFormat.h"
#include "IqTestSignal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

// Both good-block functions pass this to RandomBlocks, and main multiplies it into the table's
// heading, so a cell can reach at most 12 with the default 3 recordings.
constexpr int kBlocksPerRecording = 4;

// Good blocks decoded from the beacon as a radio's audio at 1600 Hz.
int AudioGoodBlocks(double dEbN0Db, uint32_t nSeed)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = dEbN0Db;
    options.nSeed = nSeed;
    // IqGoodBlocks asks for its blocks with the same count and seed, so audio and I/Q are compared
    // on the same request.
    const std::vector<BlockData> blocks = RandomBlocks(kBlocksPerRecording, nSeed);
    const std::vector<int16_t> samples = SynthesizeBeacon(blocks, options);
    HDECODER hDecoder = fnCreateDecoder(0);
    fnSetDecoderFrequency(hDecoder, 0);
    fnSetDecoderDetector(hDecoder, RX_DETECTOR_COHERENT);
    int nGood = 0;
    // Reads from report 0 on every call, so it has to run exactly once after each pass and each
    // flush step; the sum is right only while the list holds the latest call's reports.
    auto count = [&]
    {
        RX_REPORT report;
        report.nSize = sizeof(report);
        for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
            nGood += report.nKind == RX_REPORT_BLOCK && report.bGood;
    };
    std::vector<double> pass(RX_PASS_SAMPLES);
    for (size_t nAt = 0; nAt < samples.size(); nAt += RX_PASS_SAMPLES)
    {
        // fnDecodePass is given a full RX_PASS_SAMPLES every time: if the recording ends 10
        // samples into a pass, the rest of that pass is filled with 0.0.
        for (size_t n = 0; n < RX_PASS_SAMPLES; ++n)
            pass[n] = nAt + n < samples.size() ? samples[nAt + n] : 0.0;
        fnDecodePass(hDecoder, pass.data(), nullptr);
        count();
    }
    // Blocks still inside the decoder when the samples run out are reported here, one flush step
    // at a time, and must be counted before the decoder is destroyed.
    while (fnFlushDecoder(hDecoder) > 0)
        count();
    fnDestroyDecoder(hDecoder);
    return nGood;
}

// The I/Q counterpart of AudioGoodBlocks: synthesizes the whole recording as complex samples at
// nRate, then leaves the stage and the decoding to iqtest::Receive.
int IqGoodBlocks(int nRate, double dOffsetHz, double dEbN0Db, uint32_t nSeed)
{
    SBeaconOptions options = iqtest::Options(nRate, dOffsetHz, dEbN0Db);
    options.nSeed = nSeed;
    const std::vector<BlockData> blocks = RandomBlocks(kBlocksPerRecording, nSeed);
    // No coded frames are sent; the 0 given to TransmissionBitCount below has to agree with this
    // empty list.
    const std::vector<CodedPayload> frames;
    CTransmissionBits bits(blocks, frames, options);
    CBeaconSynthesizer synthesizer(bits, TransmissionBitCount(blocks.size(), 0, options), options);
    std::vector<std::complex<double>> samples(synthesizer.TotalSamples());
    // The buffer is first sized for the full length, then cut to the count really produced. At 16
    // bytes a sample, 2400 kS/s takes 38.4 MB per second of signal.
    samples.resize(synthesizer.NextComplex(samples.data(), samples.size()));
    return iqtest::Receive(samples, nRate).nGoodBlocks;
}

// Processor seconds for nSeconds of cu8 at nRate through the I/Q path, and the stage's
// share of them.
void Speed(int nRate, double dSeconds)
{
    // The offset scales with the rate: 72 kHz at 240 kS/s, 720 kHz at 2400 kS/s.
    SBeaconOptions options = iqtest::Options(nRate, 0.3 * nRate, 13.0);
    const std::vector<BlockData> blocks = RandomBlocks(2, 7);
    const std::vector<CodedPayload> frames;
    CTransmissionBits bits(blocks, frames, options);
    CBeaconSynthesizer synthesizer(bits, TransmissionBitCount(blocks.size(), 0, options), options);
    const size_t nSamples = static_cast<size_t>(dSeconds * nRate);
    std::vector<unsigned char> cu8(2 * nSamples);
    {
        // Only the cu8 bytes are kept whole; the doubles pass through this 1 MiB piece, which is
        // freed before the timing starts.
        std::vector<std::complex<double>> piece(65536);
        for (size_t nAt = 0; nAt < nSamples;)
        {
            const size_t nGot =
                synthesizer.NextComplex(piece.data(), std::min(piece.size(), nSamples - nAt));
            // Without this, a signal shorter than dSeconds would loop forever, as nAt would stop
            // advancing.
            if (nGot == 0)
                break;
            EncodeIq(EIqFormat::Cu8, piece.data(), nGot, cu8.data() + 2 * nAt);
            nAt += nGot;
        }
    }
    // Two runs over the same bytes, each with a fresh stage and decoder; the difference between
    // them is the cost of the receive path and its feedback.
    for (const bool bDecode : {false, true})
    {
        // std::clock counts the processor time of the process, not elapsed time. Setting up the
        // stage and decoder falls inside the measurement.
        const std::clock_t tStart = std::clock();
        CIqFrontEnd stage(nRate);
        HDECODER hDecoder = fnCreateDecoder(0);
        std::vector<std::complex<double>> samples(static_cast<size_t>(stage.MaxFeed()));
        std::vector<double> pass(RX_PASS_SAMPLES);
        double dLast = 0.0;
        int nGood = 0;
        for (size_t nAt = 0; nAt < nSamples; nAt += samples.size())
        {
            const size_t nTake = std::min(samples.size(), nSamples - nAt);
            DecodeIq(EIqFormat::Cu8, cu8.data() + 2 * nAt, nTake, samples.data());
            stage.Feed(samples.data(), static_cast<int>(nTake));
            // One feed can complete several passes or none, so the stage is drained before the
            // next feed, also when the passes are thrown away.
            while (stage.TakePass(pass.data()))
            {
                // Skipping the rest also skips OnTrack, so the stage never hears of a lock: hence
                // "searching throughout" in the printed row.
                if (!bDecode)
                    continue;
                fnDecodePass(hDecoder, pass.data(), nullptr);
                RX_REPORT report;
                report.nSize = sizeof(report);
                for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
                    nGood += report.nKind == RX_REPORT_BLOCK && report.bGood;
                RX_DECODER_TRACK track;
                track.nSize = sizeof(track);
                // Hands each track over once: one no later than dLast has already been given to
                // the stage.
                if (fnGetDecoderTrack(hDecoder, &track) > 0 && track.track.dSeconds > dLast)
                {
                    dLast = track.track.dSeconds;
                    // Closes the loop: the decoder's lock state and frequency steer how the stage
                    // treats the samples fed after this.
                    stage.OnTrack(dLast, track.track.bLocked != 0, track.track.dFrequencyHz);
                }
            }
        }
        fnDestroyDecoder(hDecoder);
        const double dCpu = static_cast<double>(std::clock() - tStart) / CLOCKS_PER_SEC;
        // The last figure is signal time over processor time: 24 s handled in 0.5 s prints as 48
        // x.
        std::printf("| %d kS/s cu8 | %s | %.2f s | %.0f x |", nRate / 1000,
                    bDecode ? "I/Q stage and receive path"
                            : "I/Q stage alone, searching throughout",
                    dCpu, dSeconds / dCpu);
        if (bDecode)
            std::printf(" %d block(s) |\n", nGood);
        else
            std::printf(" |\n");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int nRecordings = 3;
    bool bWide = false;
    bool bSpeedOnly = false;
    for (int n = 1; n < argc; ++n)
    {
        if (std::strcmp(argv[n], "--wide") == 0)
            bWide = true;
        else if (std::strcmp(argv[n], "--speed") == 0)
            bSpeedOnly = true;
        else
            nRecordings = std::max(1, std::atoi(argv[n]));
    }
    const double ebn0[] = {8.0, 9.0, 10.0, 11.0, 12.0};
    struct SConfig
    {
        int nRate; // 0: audio
        double dOffsetHz;
    };
    // The outer offsets lie at 0.875 of half the sample rate: 21 of 24 kHz, and 105 of 120 kHz.
    std::vector<SConfig> configs = {{0, 0.0},         {48000, -21000.0},   {48000, 3000.0},
                                    {48000, 21000.0}, {240000, -105000.0}, {240000, 60000.0}};
    // Adds a table row only; the speed measurement at 2400 kS/s below runs with or without --wide.
    if (bWide)
        configs.push_back({2400000, -1000000.0});
    if (!bSpeedOnly)
    {
        std::printf("Blocks decoded of %d (%d recordings of %d blocks each), coherent detector\n\n",
                    nRecordings * kBlocksPerRecording, nRecordings, kBlocksPerRecording);
        std::printf("| input |");
        for (double d : ebn0)
            std::printf(" %.0f dB |", d);
        std::printf("\n|---|");
        for (size_t n = 0; n < std::size(ebn0); ++n)
            std::printf("---|");
        std::printf("\n");
        for (const SConfig& config : configs)
        {
            if (config.nRate == 0)
                std::printf("| audio, 1600 Hz |");
            else
                std::printf("| I/Q %d kS/s, %+.0f kHz |", config.nRate / 1000,
                            config.dOffsetHz / 1000);
            for (double dEbN0 : ebn0)
            {
                int nGood = 0;
                for (int r = 0; r < nRecordings; ++r)
                {
                    // Seeds depend on the recording alone (100, 101, 102 by default), so every
                    // input and Eb/N0 is tried with the same set.
                    const uint32_t nSeed = static_cast<uint32_t>(100 + r);
                    nGood += config.nRate == 0
                                 ? AudioGoodBlocks(dEbN0, nSeed)
                                 : IqGoodBlocks(config.nRate, config.dOffsetHz, dEbN0, nSeed);
                }
                std::printf(" %d |", nGood);
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    }
    // The durations in this heading are plain text and must be kept in step with the two Speed
    // calls below.
    std::printf(
        "\nProcessor time on one core, 24 s of cu8 (13 s at 2400 kS/s)\n\n"
        "| input | work | processor time | x real time | decoded |\n|---|---|---|---|---|\n");
    Speed(240000, 24.0);
    Speed(2400000, 13.0);
    return 0;
}
