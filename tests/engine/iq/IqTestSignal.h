// The I/Q stage's tests: the generator's complex baseband, and a run of it through the
// stage into one of the engine's decoders, with what came out.
#pragma once

#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "IqFrontEnd.h"
#include "Transmission.h"
#include "quadrel.h"

#include <complex>
#include <vector>

namespace iqtest
{

inline SBeaconOptions Options(int nRate, double dOffsetHz, double dEbN0Db)
{
    SBeaconOptions options;
    options.bIq = true;
    options.dSampleRate = nRate;
    options.dCarrierHz = dOffsetHz;
    options.bNoise = true;
    options.dEbN0Db = dEbN0Db;
    return options;
}

// The whole transmission of nBlocks demo blocks as options says.
inline std::vector<std::complex<double>> Baseband(const SBeaconOptions& options, int nBlocks)
{
    const std::vector<BlockData> demo = DemoBlocks();
    std::vector<BlockData> blocks;
    for (int n = 0; n < nBlocks; ++n)
        blocks.push_back(demo[static_cast<size_t>(n) % demo.size()]);
    const std::vector<CodedPayload> frames;
    CTransmissionBits bits(blocks, frames, options);
    CBeaconSynthesizer synthesizer(bits, TransmissionBitCount(blocks.size(), 0, options), options);
    std::vector<std::complex<double>> samples(synthesizer.TotalSamples());
    samples.resize(synthesizer.NextComplex(samples.data(), samples.size()));
    return samples;
}

struct SRun
{
    int nGoodBlocks = 0;
    int nBadBlocks = 0;
    // Each locked second: its audio time and the beacon's offset from the centre as the
    // stage gives it.
    std::vector<std::pair<double, double>> offsets;
};

// samples through a CIqFrontEnd and a decoder resting at 1600 Hz, as quadrel-rx runs them.
inline SRun Receive(const std::vector<std::complex<double>>& samples, int nRate)
{
    SRun run;
    CIqFrontEnd stage(nRate);
    HDECODER hDecoder = fnCreateDecoder(0);
    fnSetDecoderDetector(hDecoder, RX_DETECTOR_COHERENT);
    std::vector<double> pass(RX_PASS_SAMPLES);
    double dLastTrack = 0.0;
    auto count = [&]
    {
        RX_REPORT report;
        report.nSize = sizeof(report);
        for (int n = 0; fnGetDecoderReport(hDecoder, n, &report) > 0; ++n)
            if (report.nKind == RX_REPORT_BLOCK)
                (report.bGood ? run.nGoodBlocks : run.nBadBlocks) += 1;
    };
    auto decode = [&]
    {
        while (stage.TakePass(pass.data()))
        {
            fnDecodePass(hDecoder, pass.data(), nullptr);
            count();
            RX_DECODER_TRACK track;
            track.nSize = sizeof(track);
            if (fnGetDecoderTrack(hDecoder, &track) > 0 && track.track.dSeconds > dLastTrack)
            {
                dLastTrack = track.track.dSeconds;
                stage.OnTrack(dLastTrack, track.track.bLocked != 0, track.track.dFrequencyHz);
                if (track.track.bLocked)
                    run.offsets.emplace_back(dLastTrack,
                                             stage.OffsetHz(dLastTrack, track.track.dFrequencyHz));
            }
        }
    };
    for (size_t nAt = 0; nAt < samples.size(); nAt += static_cast<size_t>(stage.MaxFeed()))
    {
        const size_t nTake = std::min(samples.size() - nAt, static_cast<size_t>(stage.MaxFeed()));
        stage.Feed(samples.data() + nAt, static_cast<int>(nTake));
        decode();
    }
    while (stage.Finish())
        decode();
    while (fnFlushDecoder(hDecoder) > 0)
        count();
    fnDestroyDecoder(hDecoder);
    return run;
}

} // namespace iqtest
