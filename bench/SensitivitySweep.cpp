// Sensitivity of the whole receive path (spectrum, frequency control, demodulator):
// for each Eb/N0 the fraction of sent blocks that arrive intact with a good CRC.
// Usage: bench_sensitivity [OPTIONS] [BLOCKS_PER_POINT]            (default 50)
//        bench_sensitivity --repair [OPTIONS] [BLOCKS_PER_POINT]   (default 200)
//        bench_sensitivity --detectors [OPTIONS] [BLOCKS_PER_POINT] (default 200)
// With --repair: 9 to 12 dB in half-dB steps, each recording decoded with block repair
// at levels 0, 1 and 2, and the Eb/N0 at which each level reaches 90 %.
// With --detectors: 8 to 11 dB in half-dB steps through the usual impairments of a pass
// (3 Hz off, 0.2 Hz/s drift, 30 ppm clock error, SSB passband), each recording decoded by
// the differential and the coherent detector without and with repair (level 2), and the
// 90 % points.
// Options: --phase-noise DEG  oscillator phase noise of the recordings (default 0)
//          --detector differential|coherent  the detector (default differential; with
//          --detectors both)
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// Decodes the signal as the receiver does (a fresh reception, the host reading every
// spectrum) and counts the sent blocks that arrive intact with a good CRC.
int g_nDetector = RX_DETECTOR_DIFFERENTIAL; // --detector
// Set when --detector is parsed. DetectorSweep then runs g_nDetector alone; without it the sweep
// compares both detectors.
bool g_bDetectorGiven = false;
double g_dPhaseNoiseDeg = 0.0; // --phase-noise

// The default for nDetector is evaluated at each call, not at start-up, so a --detector parsed in
// main reaches the callers that leave the argument out. The result lies between 0 and sent.size().
int CountGoodBlocks(const std::vector<int16_t>& signal, const std::vector<BlockData>& sent,
                    int nRepairLevel = 0, int nDetector = g_nDetector)
{
    // A new receiver for each call keeps tracking state from one recording or repair level out of
    // the next.
    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd);
    receiver.Demodulator().SetRepairLevel(nRepairLevel);
    receiver.Demodulator().SetDetector(nDetector);

    // The receiver's completed blocks are compared in framed form, so the sent data is framed once
    // here, before the passes begin.
    std::vector<FramedBlock> expected;
    for (const BlockData& block : sent)
        expected.push_back(FrameBlock(block));
    // One flag per sent block: a block reported twice counts once, and the count cannot exceed the
    // number sent.
    std::vector<bool> received(sent.size(), false);

    std::vector<double> buffer(kPassSamples);
    // The signal is fed in whole passes and the last one is filled up with zeros. A recording of
    // 2.5 passes takes three calls, the third half silent, so the samples at its end are still
    // decoded.
    for (size_t nStart = 0; nStart < signal.size(); nStart += kPassSamples)
    {
        for (int n = 0; n < kPassSamples; ++n)
            buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
        receiver.Pass(buffer.data(), hWnd);
        MSG msg{};
        // Empties the window's queue after each pass so that messages do not pile up over a long
        // recording. Their content is not needed here, because the blocks are read from LastPass.
        while (PeekMessageA(&msg, hWnd))
        {
        }
        for (int nBlock = 0; nBlock < receiver.LastPass().nBlocks; ++nBlock)
        {
            const SCompletedBlock& completed = receiver.LastPass().blocks[nBlock];
            if (!completed.nCrcOk)
                continue;
            // A good CRC is not enough to count: the bytes must also equal a block that was sent.
            // The copy takes the whole of completed.bytes, so FramedBlock must be at least that
            // long.
            FramedBlock block;
            std::copy(std::begin(completed.bytes), std::end(completed.bytes), block.begin());
            // Takes the first equal block that is still unmatched. If two sent blocks are
            // identical, the first reception marks one, the second marks the other, and a third
            // changes nothing.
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

// The seed follows from the point itself, so a rerun makes the same recording and each point of a
// sweep gets its own. At 9.5 dB and 5 Hz it is 9500 + 50 + 1 = 9551; the same level at 0 Hz gives
// 9501. Callers also use it for the random blocks.
SBeaconOptions SweepOptions(double dEbN0, double dOffset)
{
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = dEbN0;
    options.dCarrierOffsetHz = dOffset;
    options.nIdleBefore = 100;
    options.nIdleBetween = 40;
    options.nSeed = static_cast<uint32_t>(1000 * dEbN0 + 10 * dOffset + 1);
    options.dPhaseNoiseDeg = g_dPhaseNoiseDeg;
    return options;
}

// A pass's impairments: the tuning a few hertz off, drift, the sound card's clock error,
// the radio's passband and its oscillator's phase noise.
SBeaconOptions PassOptions(double dEbN0)
{
    // The 3 Hz offset goes in through SweepOptions so that it enters the seed as well: 10 dB gives
    // 10031.
    SBeaconOptions options = SweepOptions(dEbN0, 3.0);
    options.dDriftHzPerSec = 0.2;
    options.dClockErrorPpm = 30.0;
    options.bSsbPassband = true;
    return options;
}

// Eb/N0 at which the good fraction first reaches dTarget, interpolated linearly between
// the points around it; a negative value when no point reaches it.
double CrossingPoint(const std::vector<double>& ebn0, const std::vector<double>& fraction,
                     double dTarget)
{
    // Both vectors run in step, with Eb/N0 rising. With 0.80 at 9.5 dB and 0.95 at 10 dB, a target
    // of 0.9 lies two thirds of the way along, at about 9.83 dB. Later dips below the target are
    // not looked at.
    for (size_t n = 0; n < fraction.size(); ++n)
    {
        if (fraction[n] < dTarget)
            continue;
        // There is no point to the left to interpolate from, so the result is the sweep's lowest
        // Eb/N0 and the real crossing may lie lower.
        if (n == 0)
            return ebn0[0];
        // The divisor is above zero: the point before was below dTarget, or the loop would have
        // ended there, and this one is at or above it.
        const double dStep = (dTarget - fraction[n - 1]) / (fraction[n] - fraction[n - 1]);
        return ebn0[n - 1] + dStep * (ebn0[n] - ebn0[n - 1]);
    }
    return -1.0;
}

// Each recording is synthesised once per offset and then decoded at the three levels, so a
// difference between the columns comes from the repair and not from other noise or data.
int RepairSweep(int nBlocks)
{
    const double offsets[] = {0.0, 5.0};
    const int kLevels = 3;
    std::printf("Good blocks out of %d per point with block repair at levels 0, 1 and 2 "
                "(random data, fixed seeds; each recording decoded at every level)\n\n",
                nBlocks);
    std::printf("         | offset 0 Hz                | offset 5 Hz\n");
    std::printf("Eb/N0 dB | level 0  level 1  level 2  | level 0  level 1  level 2\n");
    std::vector<double> ebn0;
    std::vector<double> fraction[2][kLevels];
    // Counting in half dB keeps the steps exact: 18 to 24 gives the seven points 9.0 to 12.0 dB.
    for (int nHalfDb = 18; nHalfDb <= 24; ++nHalfDb)
    {
        const double dEbN0 = nHalfDb / 2.0;
        ebn0.push_back(dEbN0);
        std::printf("  %4.1f   ", dEbN0);
        for (int nOffset = 0; nOffset < 2; ++nOffset)
        {
            const SBeaconOptions options = SweepOptions(dEbN0, offsets[nOffset]);
            const std::vector<BlockData> sent = RandomBlocks(nBlocks, options.nSeed);
            const std::vector<int16_t> signal = SynthesizeBeacon(sent, options);
            std::printf("| ");
            for (int nLevel = 0; nLevel < kLevels; ++nLevel)
            {
                // No detector is passed, so the one chosen with --detector applies to this sweep
                // too.
                const int nGood = CountGoodBlocks(signal, sent, nLevel);
                fraction[nOffset][nLevel].push_back(static_cast<double>(nGood) / nBlocks);
                std::printf("%6.1f %% ", 100.0 * nGood / nBlocks);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\n90 %% point (dB, interpolated):\n");
    for (int nOffset = 0; nOffset < 2; ++nOffset)
    {
        std::printf("  offset %.0f Hz:", offsets[nOffset]);
        for (int nLevel = 0; nLevel < kLevels; ++nLevel)
        {
            const double dPoint = CrossingPoint(ebn0, fraction[nOffset][nLevel], 0.9);
            // A negative point means that 90 % was not reached, so the highest Eb/N0 tried is
            // printed as a lower bound.
            if (dPoint < 0.0)
                std::printf("  level %d above %.1f", nLevel, ebn0.back());
            else
                std::printf("  level %d %.2f", nLevel, dPoint);
        }
        std::printf("\n");
    }
    return 0;
}

void PrintCrossing(const char* pName, const std::vector<double>& ebn0,
                   const std::vector<double>& fraction)
{
    const double dPoint = CrossingPoint(ebn0, fraction, 0.9);
    if (dPoint < 0.0)
        std::printf("  %s above %.1f", pName, ebn0.back());
    else
        std::printf("  %s %.2f", pName, dPoint);
}

// The detector number indexes both pNames and fraction and is also the loop counter, so the two
// RX_DETECTOR constants must stay 0 for differential and 1 for coherent.
int DetectorSweep(int nBlocks)
{
    const char* pNames[] = {"differential", "coherent"};
    // With --detector given, both ends are the same and the loops below run once; the other
    // detector's fractions stay empty and are not printed.
    const int nFirst = g_bDetectorGiven ? g_nDetector : RX_DETECTOR_DIFFERENTIAL;
    const int nLast = g_bDetectorGiven ? g_nDetector : RX_DETECTOR_COHERENT;
    std::printf("Good blocks out of %d per point, 3 Hz off, 0.2 Hz/s drift, 30 ppm clock error, "
                "SSB passband,\nphase noise %.1f deg RMS per symbol (random data, fixed seeds; "
                "each recording decoded by each detector, repair off and at level 2)\n\n",
                nBlocks, g_dPhaseNoiseDeg);
    std::printf("Eb/N0 dB");
    for (int nDetector = nFirst; nDetector <= nLast; ++nDetector)
        std::printf(" | %-12s repair 0  repair 2", pNames[nDetector]);
    std::printf("\n");
    std::vector<double> ebn0;
    // The second index is 0 for repair off and 1 for repair level 2, which is why the decoding
    // call passes 2 * nLevel.
    std::vector<double> fraction[2][2];
    for (int nHalfDb = 16; nHalfDb <= 22; ++nHalfDb)
    {
        const double dEbN0 = nHalfDb / 2.0;
        ebn0.push_back(dEbN0);
        const SBeaconOptions options = PassOptions(dEbN0);
        const std::vector<BlockData> sent = RandomBlocks(nBlocks, options.nSeed);
        const std::vector<int16_t> signal = SynthesizeBeacon(sent, options);
        std::printf("  %4.1f  ", dEbN0);
        for (int nDetector = nFirst; nDetector <= nLast; ++nDetector)
        {
            // Blanks as wide as the detector's name in the heading keep the percentages under
            // their repair columns.
            std::printf(" | %12s", "");
            for (int nLevel = 0; nLevel < 2; ++nLevel)
            {
                const int nGood = CountGoodBlocks(signal, sent, 2 * nLevel, nDetector);
                fraction[nDetector][nLevel].push_back(static_cast<double>(nGood) / nBlocks);
                std::printf(" %6.1f %%", 100.0 * nGood / nBlocks);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\n90 %% point (dB Eb/N0, interpolated):\n");
    for (int nDetector = nFirst; nDetector <= nLast; ++nDetector)
    {
        std::printf("  %-12s", pNames[nDetector]);
        PrintCrossing("repair 0", ebn0, fraction[nDetector][0]);
        PrintCrossing("repair 2", ebn0, fraction[nDetector][1]);
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool bRepair = false;
    bool bDetectors = false;
    int nBlocks = 0;
    bool bBad = false;
    // Stops at the first bad argument. An option that needs a value but comes last fails its n + 1
    // < argc test and falls through to the block count, where atoi gives 0 and the usage text
    // follows.
    for (int n = 1; n < argc && !bBad; ++n)
    {
        const std::string arg = argv[n];
        if (arg == "--repair")
            bRepair = true;
        else if (arg == "--detectors")
            bDetectors = true;
        else if (arg == "--phase-noise" && n + 1 < argc)
            g_dPhaseNoiseDeg = std::atof(argv[++n]);
        else if (arg == "--detector" && n + 1 < argc)
        {
            // An unknown name stores the differential detector for the moment, but bBad ends the
            // program before any decoding.
            const std::string name = argv[++n];
            g_bDetectorGiven = true;
            g_nDetector = name == "coherent" ? RX_DETECTOR_COHERENT : RX_DETECTOR_DIFFERENTIAL;
            bBad = name != "coherent" && name != "differential";
        }
        else
            bBad = (nBlocks = std::atoi(argv[n])) < 1;
    }
    // Zero means that no count was given, since a count below 1 has already set bBad.
    if (nBlocks == 0)
        nBlocks = bRepair || bDetectors ? 200 : 50;
    // --repair and --detectors each choose a whole sweep of their own, so they exclude each other.
    if (bBad || g_dPhaseNoiseDeg < 0.0 || (bRepair && bDetectors))
    {
        std::fprintf(stderr,
                     "usage: bench_sensitivity [--repair | --detectors] [--phase-noise DEG] "
                     "[--detector differential|coherent] [BLOCKS_PER_POINT]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    if (bRepair || bDetectors)
    {
        if (bRepair)
            RepairSweep(nBlocks);
        else
            DetectorSweep(nBlocks);
        const double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("\n(%.1f s)\n", dSeconds);
        return 0;
    }
    const double offsets[] = {0.0, 5.0};

    std::printf("Good blocks out of %d per point (random data, fixed seeds)\n\n", nBlocks);
    std::printf("Eb/N0 dB |  offset 0 Hz  |  offset 5 Hz\n");
    std::printf("---------+---------------+--------------\n");
    // The plain sweep covers 6 to 20 dB in whole steps, with repair level 0 and the detector from
    // the command line.
    for (int nEbN0 = 6; nEbN0 <= 20; ++nEbN0)
    {
        std::printf("   %2d    ", nEbN0);
        for (double dOffset : offsets)
        {
            const SBeaconOptions options = SweepOptions(nEbN0, dOffset);
            const std::vector<BlockData> sent = RandomBlocks(nBlocks, options.nSeed);
            const int nGood = CountGoodBlocks(SynthesizeBeacon(sent, options), sent);
            std::printf("|  %3d  %5.1f %% ", nGood, 100.0 * nGood / nBlocks);
        }
        std::printf("\n");
        // Flushed row by row so that progress shows during a long run even when the output goes to
        // a pipe or a file.
        std::fflush(stdout);
    }
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\n(%.1f s)\n", dSeconds);
    return 0;
}
