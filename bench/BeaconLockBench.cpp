// The beacon tracker on generated recordings: its one-second frequency estimates beside the
// Cramer-Rao bound for the same observation time and signal to noise, its following of a
// drifting carrier, and its carrier-to-noise and per-block Eb/N0 estimates against the
// generator's Eb/N0, which is the truth.
// Usage: bench_beacon_lock [SECONDS_PER_POINT]   (default 120)
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "lock/BeaconTracker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace
{

constexpr double kCarrierHz = 1500.3;
constexpr double kSettleSeconds = 6.0; // left out: acquisition
// 10 log10(400): added to an Eb/N0 in dB it gives C/N0 in dB-Hz, so 10 dB becomes 36.0 dB-Hz.
constexpr double kBitsPerSecondDb = 26.020599913279625;
// The signal-quality table's transmitter: filtered, as real ones are (SignalQuality.h says
// why an unfiltered keying reads low at high signal to noise).
constexpr double kTxFilterHz = 1200.0;

// The tracks keep the settling seconds and the unlocked ones, so each table in main filters them
// itself; the block figures start only after settling.
struct SRun
{
    std::vector<SBeaconTrack> tracks;
    std::vector<double> blockEbN0; // over each block's length, every 10.4 s
};

std::vector<int16_t> Recording(double dEbN0Db, double dDriftHzPerS, double dSeconds, uint32_t nSeed,
                               double dTxFilterHz = 0.0)
{
    SBeaconOptions options;
    options.dCarrierHz = kCarrierHz;
    options.dTxFilterHz = dTxFilterHz;
    options.bNoise = true;
    options.dEbN0Db = dEbN0Db;
    options.dDriftHzPerSec = dDriftHzPerS;
    options.nSeed = nSeed;
    options.nIdleBetween = 40;
    // At 10.4 s a block, 120 s gives 120 / 11.2 = 10.7, cut to 10, plus one: 11 blocks. The added
    // one keeps the count above zero for short requests.
    const int nBlocks = static_cast<int>(dSeconds / (BeaconFormat::kBlockSeconds + 0.8)) + 1;
    return SynthesizeBeacon(RandomBlocks(nBlocks, nSeed), options);
}

// Plays the recording through a fresh tracker pass by pass, so no state carries over from one
// table row to the next.
SRun Track(const std::vector<int16_t>& signal)
{
    SRun run;
    CBeaconTracker tracker;
    tracker.Start();
    std::vector<double> pass(BeaconFormat::kPassSamples);
    // The first reading waits until 6 + 10.4 = 16.4 s, so that the block length it looks back over
    // starts after settling.
    double dNextBlock = kSettleSeconds + BeaconFormat::kBlockSeconds;
    // A tail shorter than one pass is dropped, because Feed reads a whole buffer.
    for (size_t nStart = 0; nStart + pass.size() <= signal.size(); nStart += pass.size())
    {
        for (size_t n = 0; n < pass.size(); ++n)
            pass[n] = signal[nStart + n];
        // Last() is read only when Feed reports true, which adds one entry per new estimate
        // instead of one per pass.
        if (tracker.Feed(pass.data()))
            run.tracks.push_back(tracker.Last());
        if (tracker.Seconds() >= dNextBlock)
        {
            run.blockEbN0.push_back(tracker.EbN0Db(BeaconFormat::kBlockSeconds));
            // Stepping from the previous due time, not from the current one, keeps a reading that
            // comes late within a pass from delaying all later ones.
            dNextBlock += BeaconFormat::kBlockSeconds;
        }
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const double dSeconds = argc > 1 ? std::atof(argv[1]) : 120.0;
    // Text that is not a number becomes 0 in atof and ends here too.
    if (dSeconds < 20.0)
    {
        std::fprintf(stderr, "usage: bench_beacon_lock [SECONDS_PER_POINT]  (20 or more)\n");
        return 2;
    }

    std::printf("One-second frequency estimates, carrier %.1f Hz, %.0f s per point\n", kCarrierHz,
                dSeconds);
    std::printf("Eb/N0   C/N0     CRB (1 s)   RMS error   ratio   mean stated sigma   locked\n");
    for (double dEbN0 : {6.0, 10.0, 16.0, 24.0})
    {
        const SRun run = Track(Recording(dEbN0, 0.0, dSeconds, 11));
        // Back from dB to a plain ratio: 16 dB is 42.02 dB-Hz or about 15900, for which the bound
        // below comes to about 0.0031 Hz.
        const double dCn0 = std::pow(10.0, (dEbN0 + kBitsPerSecondDb) / 10.0);
        // Data-aided bound for a carrier of power C in white noise N0 over T = 1 s:
        // var(f) = 3 / (2 pi^2 (C/N0) T^3).
        const double dCrb = std::sqrt(3.0 / (2.0 * std::numbers::pi * std::numbers::pi * dCn0));
        double dSquares = 0.0, dSigma = 0.0;
        int nLocked = 0, nCounted = 0;
        for (const SBeaconTrack& t : run.tracks)
        {
            if (t.dSeconds < kSettleSeconds)
                continue;
            ++nCounted;
            // Such seconds stay in nCounted, so the last column shows them as missing, but they do
            // not enter the RMS or the mean sigma.
            if (!t.bLocked || t.dSigmaHz <= 0.0)
                continue;
            ++nLocked;
            dSquares += (t.dHz - kCarrierHz) * (t.dHz - kCarrierHz);
            dSigma += t.dSigmaHz;
        }
        // Taken about the true carrier and not about the mean estimate, so a constant offset
        // raises it as well as scatter does.
        const double dRms = nLocked ? std::sqrt(dSquares / nLocked) : 0.0;
        std::printf("%4.0f dB %5.1f dB-Hz %8.4f Hz %8.4f Hz %6.2f %12.4f Hz   %d of %d s\n", dEbN0,
                    dEbN0 + kBitsPerSecondDb, dCrb, dRms, dRms / dCrb,
                    nLocked ? dSigma / nLocked : 0.0, nLocked, nCounted);
    }

    std::printf("\nDrift of 1 Hz/s at 16 dB: estimate at the end of each second against the "
                "carrier then\n");
    {
        const double dDrift = 1.0;
        const SRun run = Track(Recording(16.0, dDrift, dSeconds, 12));
        double dWorst = 0.0, dSum = 0.0, dSquares = 0.0;
        int n = 0;
        for (const SBeaconTrack& t : run.tracks)
        {
            if (t.dSeconds < kSettleSeconds || !t.bLocked)
                continue;
            // The reference moves with the drift: at 30 s the carrier is at 1530.3 Hz, and an
            // estimate of 1530.1 Hz has an error of -0.2 Hz.
            const double dError = t.dHz - (kCarrierHz + dDrift * t.dSeconds);
            dWorst = std::fmax(dWorst, std::fabs(dError));
            dSum += dError;
            dSquares += dError * dError;
            ++n;
        }
        // The mean's sign is turned round so that an estimate trailing the rising carrier prints
        // as a positive lag.
        std::printf("  %d seconds locked of %zu: mean lag %.4f Hz, RMS %.4f Hz, largest %.4f Hz\n",
                    n, run.tracks.size(), n ? -dSum / n : 0.0, n ? std::sqrt(dSquares / n) : 0.0,
                    dWorst);
    }

    std::printf("\nSignal quality, a transmitter filtering its keying at %.0f Hz: each second's "
                "C/N0 (over the last 10 s) and Eb/N0 over each block's %.1f s\n",
                kTxFilterHz, BeaconFormat::kBlockSeconds);
    std::printf("Eb/N0 true   C/N0 true    C/N0 mean (sd)      Eb/N0 blocks mean (min..max)\n");
    for (double dEbN0 : {8.0, 10.0, 12.0, 16.0, 20.0, 24.0})
    {
        const SRun run = Track(Recording(dEbN0, 0.0, dSeconds, 13, kTxFilterHz));
        double dSum = 0.0, dSquares = 0.0;
        int n = 0;
        for (const SBeaconTrack& t : run.tracks)
        {
            // Unlike the two tables above, this one also takes in seconds without lock.
            if (t.dSeconds < kSettleSeconds)
                continue;
            dSum += t.dCn0DbHz;
            dSquares += t.dCn0DbHz * t.dCn0DbHz;
            ++n;
        }
        const double dMean = n ? dSum / n : 0.0;
        // Mean of the squares less the square of the mean. With nearly equal values rounding can
        // take this just below zero, and the clamp keeps the square root from giving NaN.
        const double dSd = n ? std::sqrt(std::fmax(0.0, dSquares / n - dMean * dMean)) : 0.0;
        // The extremes start far outside any plausible dB figure, so the first block replaces
        // both.
        double dBlockSum = 0.0, dMin = 1e9, dMax = -1e9;
        for (double d : run.blockEbN0)
        {
            dBlockSum += d;
            dMin = std::fmin(dMin, d);
            dMax = std::fmax(dMax, d);
        }
        const size_t nBlocks = run.blockEbN0.size();
        std::printf(
            "%6.1f dB   %6.1f dB-Hz   %6.2f (%4.2f) dB-Hz   %6.2f (%5.2f..%5.2f) dB  [%zu]\n",
            dEbN0, dEbN0 + kBitsPerSecondDb, dMean, dSd, nBlocks ? dBlockSum / nBlocks : 0.0, dMin,
            dMax, nBlocks);
    }
    return 0;
}
