// One receive pass (2048 samples through the spectrum's two blocks, the carrier
// search and the demodulator) on a noisy beacon, with the allocations it makes.
#include "AllocationCounter.h"
#include "BeaconFormat.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "worker/StandaloneReceiver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

void BM_ReceivePass(benchmark::State& state)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 12.0;
    options.dCarrierOffsetHz = 5.0;
    const std::vector<int16_t> beacon = SynthesizeBeacon(DemoBlocks(), options);
    const size_t nPasses = beacon.size() / kPassSamples;
    std::vector<double> samples(nPasses * kPassSamples);
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = beacon[n];

    // No host window: the block reports are dropped unqueued, so what is counted
    // below is the signal processing alone.
    CStandaloneReceiver receiver;
    receiver.Start(nullptr);

    // Warm up: the message queue and anything lazily made reach their working size.
    for (size_t n = 0; n < nPasses; ++n)
    {
        receiver.Pass(&samples[n * kPassSamples], nullptr);
    }

    size_t nPass = 0;
    const size_t nAllocationsBefore = AllocationCount();
    for (auto _ : state)
    {
        // The host reads every spectrum, so each pass pays for both blocks.
        benchmark::DoNotOptimize(
            receiver.Pass(&samples[(nPass++ % nPasses) * kPassSamples], nullptr));
    }
    const size_t nAllocations = AllocationCount() - nAllocationsBefore;

    state.counters["allocations_per_pass"] =
        benchmark::Counter(double(nAllocations) / double(state.iterations()));
    // Each pass holds 256 ms of audio.
    state.counters["x_real_time"] = benchmark::Counter(
        BeaconFormat::kPassMs / 1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
