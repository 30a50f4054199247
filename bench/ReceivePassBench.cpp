// One receive pass (2048 samples through the spectrum's two blocks, the carrier
// search, the demodulator and the coded-frame search) on a noisy beacon, with the
// allocations it makes. BM_ReceivePass/0 leaves the coded-frame search out, /1 runs it
// on the beacon's blocks and coded frames in turn (one trellis and Reed-Solomon decoding
// every 13 s of audio, spread over the passes); /2 has everything on besides: the
// coherent detector beside the differential one and block repair at level 2.
#include "AllocationCounter.h"
#include "BeaconFormat.h"
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "Transmission.h"
#include "quadrel.h"
#include "spectrum/Spectrum.h"
#include "worker/StandaloneReceiver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

class CNoReports final : public CPassReports
{
public:
    void Post(unsigned int, WPARAM) override {}
};

std::mutex g_lock;
std::atomic<int> g_bFed{0};

void BM_ReceivePass(benchmark::State& state)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 12.0;
    options.dCarrierOffsetHz = 5.0;
    const bool bCoded = state.range(0) != 0;
    const bool bEverything = state.range(0) == 2;
    const std::vector<int16_t> beacon =
        bCoded
            ? SynthesizeBits(TransmissionBits(DemoBlocks(), RandomPayloads(4, 3), options), options)
            : SynthesizeBeacon(DemoBlocks(), options);
    const size_t nPasses = beacon.size() / kPassSamples;
    std::vector<double> samples(nPasses * kPassSamples);
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = beacon[n];

    // No host window: the block reports are dropped unqueued, so what is counted
    // below is the signal processing alone.
    CStandaloneReceiver receiver;
    receiver.Start(nullptr);
    if (bEverything)
    {
        receiver.Demodulator().SetDetector(RX_DETECTOR_COHERENT);
        receiver.Demodulator().SetRepairLevel(2);
    }
    // The worker's display spectrum, which steers the demodulator here (no beacon lock).
    CSpectrum spectrum;
    spectrum.SetParams(BeaconFormat::kDisplayAverageCount, BeaconFormat::kDisplayFullScale,
                       BeaconFormat::kDisplayReferenceDb);
    const SReceiveObjects objects{&receiver.Demodulator(), &spectrum, &g_lock, &g_bFed,
                                  bCoded ? &receiver.CodedReceiver() : nullptr};
    auto pResult = std::make_unique<SPassResult>();
    CNoReports reports;
    auto pass = [&](const double* pSamples)
    {
        g_bFed.store(0); // the host reads every spectrum
        return RunReceivePass(objects, pSamples, *pResult, reports);
    };

    // Warm up: the message queue and anything lazily made reach their working size.
    for (size_t n = 0; n < nPasses; ++n)
    {
        pass(&samples[n * kPassSamples]);
    }

    size_t nPass = 0;
    const size_t nAllocationsBefore = AllocationCount();
    for (auto _ : state)
    {
        // The host reads every spectrum, so each pass pays for both blocks.
        benchmark::DoNotOptimize(pass(&samples[(nPass++ % nPasses) * kPassSamples]));
    }
    const size_t nAllocations = AllocationCount() - nAllocationsBefore;

    state.counters["allocations_per_pass"] =
        benchmark::Counter(double(nAllocations) / double(state.iterations()));
    // Each pass holds 256 ms of audio.
    state.counters["x_real_time"] = benchmark::Counter(
        BeaconFormat::kPassMs / 1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
