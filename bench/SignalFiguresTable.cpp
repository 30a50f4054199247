/*
 * Measures how far the receiver's Eb/N0 and C/N0 figures lie from the values a synthetic recording
 * was made with, and prints the errors as a table. PrintSignalFigureTables walks through carriers,
 * transmitter filters and passbands as rows and Eb/N0 as columns. For each cell MeasureRecording
 * decodes several recordings and gathers their errors in one SFigureTally, which Cell turns into
 * text. MeasureRecording does not clear the tally, so each cell needs a new one.
 */
#include "SignalFiguresTable.h"

#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "quadrel.h"
#include "worker/StandaloneReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

struct SFigureRow
{
    double dCarrierHz;
    double dTxFilterHz; // 0: keyed without a filter
    bool bSsb;
};

// Holds sums and counts only; Cell forms the means, and a count of zero tells it that there is
// none.
struct SFigureTally
{
    double dBlockSum = 0.0; // per-block Eb/N0 errors, dB
    // Keeps its sign although it is chosen by magnitude: of +0.3 and -0.5 it holds -0.5.
    double dBlockWorst = 0.0;
    int nBlocks = 0;
    int nBlocksUnknown = 0; // decoded blocks with no figure
    double dTrackSum = 0.0; // the last second's C/N0 error, dB
    int nTracks = 0;
    int nTracksUnknown = 0;
};

void MeasureRecording(const SFigureRow& row, double dEbN0Db, uint32_t nSeed, SFigureTally* pTally)
{
    SBeaconOptions options;
    options.dCarrierHz = row.dCarrierHz;
    options.dTxFilterHz = row.dTxFilterHz;
    options.bSsbPassband = row.bSsb;
    options.bNoise = true;
    options.dEbN0Db = dEbN0Db;
    options.dDriftHzPerSec = 0.2;
    options.dClockErrorPpm = 30.0;
    options.nSeed = nSeed;
    const std::vector<int16_t> samples = SynthesizeBeacon(RandomBlocks(3, nSeed), options);

    CStandaloneReceiver receiver;
    receiver.Demodulator().SetDetector(RX_DETECTOR_COHERENT);
    receiver.Start(nullptr);
    // Must run right after each report, because it pairs that report's blocks with the tracker's
    // figure at that moment.
    const auto takePass = [&]()
    {
        const SPassResult& pass = receiver.LastPass();
        for (int n = 0; n < pass.nBlocks; ++n)
        {
            if (!pass.blocks[n].nCrcOk)
                continue;
            const double dFigure = receiver.Tracker().EbN0Db(BeaconFormat::kBlockSeconds);
            // A figure of -99 or less counts as no measurement; it goes into the unknown count so
            // that it cannot spoil the mean.
            if (dFigure <= -99.0)
            {
                ++pTally->nBlocksUnknown;
                continue;
            }
            const double dError = dFigure - dEbN0Db;
            pTally->dBlockSum += dError;
            if (std::fabs(dError) > std::fabs(pTally->dBlockWorst))
                pTally->dBlockWorst = dError;
            ++pTally->nBlocks;
        }
    };
    std::vector<double> pass(kPassSamples);
    // Only whole passes are fed; a remainder shorter than a pass is left out.
    for (size_t nAt = 0; nAt + kPassSamples <= samples.size(); nAt += kPassSamples)
    {
        for (size_t n = 0; n < kPassSamples; ++n)
            pass[n] = samples[nAt + n];
        receiver.Pass(pass.data(), nullptr);
        takePass();
    }
    // Takes the reports still waiting after the last samples, so that their blocks are counted
    // too.
    while (receiver.ReportWaiting())
        takePass();
    const SBeaconTrack& last = receiver.Tracker().Last();
    if (!last.bLocked || last.dCn0DbHz <= -99.0)
        ++pTally->nTracksUnknown;
    else
    {
        // The true C/N0 is the Eb/N0 plus the bit rate in dB, so the generator's setting gives the
        // reference directly.
        pTally->dTrackSum += last.dCn0DbHz - (dEbN0Db + BeaconFormat::kBitRateDb);
        ++pTally->nTracks;
    }
}

// "+0.12 (+0.31) / +0.10": the blocks' mean error (the worst block's), the track's.
std::string Cell(const SFigureTally& t)
{
    // The dash stays when no block was decoded. "unknown" appears only if every decoded block
    // lacked a figure, since one measured block is enough for a mean.
    char block[40] = "     -        ";
    if (t.nBlocks > 0)
        std::snprintf(block, sizeof block, "%+5.2f (%+5.2f)", t.dBlockSum / t.nBlocks,
                      t.dBlockWorst);
    else if (t.nBlocksUnknown > 0)
        std::snprintf(block, sizeof block, "   unknown    ");
    char track[16] = "   -  ";
    if (t.nTracks > 0)
        std::snprintf(track, sizeof track, "%+5.2f", t.dTrackSum / t.nTracks);
    else if (t.nTracksUnknown > 0)
        std::snprintf(track, sizeof track, " unkn.");
    return std::string(block) + " / " + track;
}

} // namespace

void PrintSignalFigureTables(int nRecordings, bool bQuick)
{
    const std::vector<double> snrs = bQuick
                                         ? std::vector<double>{10.0, 20.0}
                                         : std::vector<double>{6.0, 10.0, 16.0, 20.0, 25.0, 30.0};
    std::printf("\nSignal figures: Eb/N0 error per block, mean (worst) / the tracker's C/N0 error "
                "at the end, dB; %d recordings of 3 blocks per cell, 0.2 Hz/s drift, 30 ppm; "
                "'unknown': decoded but not measured, '-': nothing decoded or no lock\n",
                nRecordings);
    std::printf("%-30s", "carrier, transmitter, passband");
    for (const double dSnr : snrs)
        std::printf("  %-24.0f", dSnr);
    std::printf("\n");
    // Goes up by one per cell, while the recordings of a cell lie 7919 apart: the first cell uses
    // 101, 8020, 15939, the next 102, 8021, 15940. The full table has 108 cells, fewer than 7919,
    // so cells do not share seeds.
    uint32_t nSeedBase = 101;
    for (const double dCarrierHz : {600.0, 1600.0, 2800.0})
        for (const double dFilterHz : {0.0, 1200.0, 600.0})
            for (const bool bSsb : {false, true})
            {
                const SFigureRow row{dCarrierHz, dFilterHz, bSsb};
                char label[64];
                // The text only tells widths above 1000 Hz from the rest, so another filter width
                // in the loop needs its own label here.
                std::snprintf(label, sizeof label, "%4.0f Hz, %s, %s", dCarrierHz,
                              dFilterHz > 0.0 ? (dFilterHz > 1000.0 ? "1200 Hz" : "600 Hz ")
                                              : "none   ",
                              bSsb ? "SSB" : "none");
                std::printf("%-30s", label);
                for (const double dSnr : snrs)
                {
                    SFigureTally tally;
                    for (int n = 0; n < nRecordings; ++n)
                        MeasureRecording(row, dSnr, nSeedBase + 7919u * n, &tally);
                    ++nSeedBase;
                    std::printf("  %-24s", Cell(tally).c_str());
                    std::fflush(stdout);
                }
                std::printf("\n");
            }
}
