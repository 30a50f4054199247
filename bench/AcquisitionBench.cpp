// Acquisition: how often the first block and the first coded frame of a recording are
// decoded, beside the later ones, over the things a real reception starts with: the
// carrier's frequency, seconds of noise before the carrier, the transmitter's keying
// (hard, or band-limited by a fourth-order low-pass at 1200 Hz) and the signal to noise.
// Each recording goes through the whole receive path as quadrel-rx runs it (tracker,
// look-back, both searches, the coherent detector), with 0.2 Hz/s drift and a 30 ppm
// sound-card clock; coded frames also carry 3 degrees of phase noise per symbol. A block
// or frame counts when it comes out good with the bytes that were sent; one that comes
// out good with other bytes is counted as wrong. A table of its own puts the signal
// behind an SSB receiver's 300-2700 Hz audio passband (noise included), by carrier. Last,
// the signal figures' errors (SignalFiguresTable.h).
//
// Usage: bench_acquisition [RECORDINGS_PER_POINT [TABLE]]   (default 8, every table)
//        bench_acquisition --quick                          (2 per point, fewer points)
// TABLE: carrier, near, lead, ssb, coded or figures.
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "SignalFiguresTable.h"
#include "Transmission.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kItemsPerRecording = 3;
constexpr double kTxFilterHz = 1200.0;

struct SPoint
{
    bool bCoded = false;
    double dCarrierHz = 1600.0;
    double dLeadSeconds = 1.0;
    bool bFiltered = false;
    bool bSsb = false;
    double dSnrDb = 13.0; // Eb/N0 of blocks, Es/N0 of coded frames
};

struct STally
{
    int nRecordings = 0;
    int nFirst = 0; // first items decoded
    int nLater = 0; // later items decoded
    int nWrong = 0; // items decoded good with bytes never sent
};

// Which of the sent items came out good, in order of sending.
std::vector<bool> Receive(const std::vector<int16_t>& samples,
                          const std::vector<FramedBlock>& blocks,
                          const std::vector<CodedPayload>& frames, int* pWrong)
{
    std::vector<bool> got(blocks.size() + frames.size(), false);
    const auto takeBlock = [&](const SCompletedBlock& block)
    {
        if (!block.nCrcOk)
            return;
        for (size_t n = 0; n < blocks.size(); ++n)
            if (std::equal(blocks[n].begin(), blocks[n].end(), block.bytes))
            {
                got[n] = true;
                return;
            }
        ++*pWrong;
    };
    const auto takeFrame = [&](const SCodedFrame& frame)
    {
        if (!frame.bOk)
            return;
        for (size_t n = 0; n < frames.size(); ++n)
            if (frame.payload == frames[n])
            {
                got[blocks.size() + n] = true;
                return;
            }
        ++*pWrong;
    };
    const auto takePass = [&](const SPassResult& result)
    {
        for (int n = 0; n < result.nBlocks; ++n)
            takeBlock(result.blocks[n]);
        for (int n = 0; n < result.nCodedFrames; ++n)
            takeFrame(result.codedFrames[n]);
    };

    CStandaloneReceiver receiver;
    receiver.Demodulator().SetDetector(RX_DETECTOR_COHERENT);
    receiver.Start(nullptr);
    std::vector<double> pass(kPassSamples);
    for (size_t nAt = 0; nAt < samples.size(); nAt += kPassSamples)
    {
        std::fill(pass.begin(), pass.end(), 0.0);
        for (size_t n = 0; n < kPassSamples && nAt + n < samples.size(); ++n)
            pass[n] = samples[nAt + n];
        receiver.Pass(pass.data(), nullptr);
        takePass(receiver.LastPass());
    }
    // What the look-back found last, and the coded frame that ends with the recording.
    while (receiver.ReportWaiting())
        takePass(receiver.LastPass());
    return got;
}

STally Measure(const SPoint& point, int nRecordings, uint32_t nSeedBase)
{
    STally tally;
    for (int nRec = 0; nRec < nRecordings; ++nRec)
    {
        const uint32_t nSeed = nSeedBase + 7919u * static_cast<uint32_t>(nRec);
        SBeaconOptions options;
        options.dCarrierHz = point.dCarrierHz;
        options.dLeadSeconds = point.dLeadSeconds;
        options.dTxFilterHz = point.bFiltered ? kTxFilterHz : 0.0;
        options.bSsbPassband = point.bSsb;
        options.bNoise = true;
        options.dEbN0Db = point.dSnrDb;
        options.dDriftHzPerSec = 0.2;
        options.dClockErrorPpm = 30.0;
        options.dPhaseNoiseDeg = point.bCoded ? 3.0 : 0.0;
        options.nSeed = nSeed;
        std::vector<BlockData> blocks;
        std::vector<CodedPayload> frames;
        if (point.bCoded)
            frames = RandomPayloads(kItemsPerRecording, nSeed);
        else
            blocks = RandomBlocks(kItemsPerRecording, nSeed);
        std::vector<FramedBlock> framed;
        for (const BlockData& data : blocks)
            framed.push_back(FrameBlock(data));
        const std::vector<int16_t> samples =
            SynthesizeBits(TransmissionBits(blocks, frames, options), options);
        const std::vector<bool> got = Receive(samples, framed, frames, &tally.nWrong);
        ++tally.nRecordings;
        tally.nFirst += got[0];
        tally.nLater += static_cast<int>(std::count(got.begin() + 1, got.end(), true));
    }
    return tally;
}

double Percent(int nCount, int nOf)
{
    return nOf > 0 ? 100.0 * nCount / nOf : 0.0;
}

// "first / later" as percentages.
std::string Cell(const STally& t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%3.0f / %3.0f%s", Percent(t.nFirst, t.nRecordings),
                  Percent(t.nLater, t.nRecordings * (kItemsPerRecording - 1)),
                  t.nWrong > 0 ? " !" : "");
    return text;
}

int g_nWrong = 0;

STally Run(const SPoint& point, int nRecordings, uint32_t nSeedBase)
{
    const STally t = Measure(point, nRecordings, nSeedBase);
    g_nWrong += t.nWrong;
    return t;
}

void Add(STally& sum, const STally& t)
{
    sum.nRecordings += t.nRecordings;
    sum.nFirst += t.nFirst;
    sum.nLater += t.nLater;
    sum.nWrong += t.nWrong;
}

void PrintTotals(const std::vector<STally>& totals, const char* pszLead)
{
    std::printf("%s", pszLead);
    for (const STally& t : totals)
        std::printf(" **%s** |", Cell(t).c_str());
    std::printf("\n");
}

// Rows of carriers against columns of signal to noise.
void FrequencyTable(bool bCoded, const std::vector<double>& carriers,
                    const std::vector<double>& snrs, int nRecordings, const char* pszTitle)
{
    std::printf("\n%s\n\n| carrier Hz |", pszTitle);
    for (double dSnr : snrs)
        std::printf(" %.1f dB |", dSnr);
    std::printf("\n|---|");
    for (size_t n = 0; n < snrs.size(); ++n)
        std::printf("---|");
    std::printf("\n");
    std::vector<STally> totals(snrs.size());
    for (double dHz : carriers)
    {
        std::printf("| %.0f |", dHz);
        for (size_t nSnr = 0; nSnr < snrs.size(); ++nSnr)
        {
            const double dSnr = snrs[nSnr];
            SPoint point;
            point.bCoded = bCoded;
            point.dCarrierHz = dHz;
            point.dSnrDb = dSnr;
            // Odd rows band-limited, even rows hard-keyed: both transmitters everywhere.
            point.bFiltered = static_cast<int>(dHz / 10.0) % 2 == 1;
            const STally t = Run(point, nRecordings, static_cast<uint32_t>(dHz * 10 + dSnr));
            Add(totals[nSnr], t);
            std::printf(" %s |", Cell(t).c_str());
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    PrintTotals(totals, "| all |");
}

// Rows of leads and transmitters against columns of signal to noise, at a few carriers.
void LeadTable(bool bCoded, const std::vector<double>& carriers, const std::vector<double>& snrs,
               int nRecordings, const char* pszTitle)
{
    std::printf("\n%s\n\n| lead s | transmitter |", pszTitle);
    for (double dSnr : snrs)
        std::printf(" %.1f dB |", dSnr);
    std::printf("\n|---|---|");
    for (size_t n = 0; n < snrs.size(); ++n)
        std::printf("---|");
    std::printf("\n");
    std::vector<STally> totals(snrs.size());
    for (double dLead : {0.0, 0.5, 1.0, 3.0})
        for (bool bFiltered : {false, true})
        {
            std::printf("| %.1f | %s |", dLead, bFiltered ? "band-limited" : "hard-keyed");
            for (size_t nSnr = 0; nSnr < snrs.size(); ++nSnr)
            {
                const double dSnr = snrs[nSnr];
                STally sum;
                for (double dHz : carriers)
                {
                    SPoint point;
                    point.bCoded = bCoded;
                    point.dCarrierHz = dHz;
                    point.dLeadSeconds = dLead;
                    point.bFiltered = bFiltered;
                    point.dSnrDb = dSnr;
                    const STally t =
                        Run(point, nRecordings,
                            static_cast<uint32_t>(dHz + dLead * 1000 + dSnr * 7 + bFiltered));
                    Add(sum, t);
                }
                Add(totals[nSnr], sum);
                std::printf(" %s |", Cell(sum).c_str());
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    PrintTotals(totals, "| all | |");
}

// Rows of carriers behind the SSB passband against columns of transmitter and signal to
// noise.
void SsbTable(const std::vector<double>& carriers, const std::vector<double>& snrs, int nRecordings,
              const char* pszTitle)
{
    std::printf("\n%s\n\n| carrier Hz |", pszTitle);
    for (double dSnr : snrs)
        std::printf(" hard-keyed %.0f dB | band-limited %.0f dB |", dSnr, dSnr);
    std::printf("\n|---|");
    for (size_t n = 0; n < 2 * snrs.size(); ++n)
        std::printf("---|");
    std::printf("\n");
    std::vector<STally> totals(2 * snrs.size());
    for (double dHz : carriers)
    {
        std::printf("| %.0f |", dHz);
        for (size_t nSnr = 0; nSnr < snrs.size(); ++nSnr)
            for (bool bFiltered : {false, true})
            {
                SPoint point;
                point.dCarrierHz = dHz;
                point.dSnrDb = snrs[nSnr];
                point.bFiltered = bFiltered;
                point.bSsb = true;
                const STally t = Run(point, nRecordings,
                                     static_cast<uint32_t>(dHz * 10 + snrs[nSnr] + bFiltered));
                Add(totals[2 * nSnr + bFiltered], t);
                std::printf(" %s |", Cell(t).c_str());
                std::fflush(stdout);
            }
        std::printf("\n");
    }
    PrintTotals(totals, "| all |");
}

} // namespace

int main(int argc, char** argv)
{
    const bool bQuick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int nRecordings = bQuick ? 2 : argc > 1 ? std::atoi(argv[1]) : 8;
    const std::string only = argc > 2 ? argv[2] : "";
    const auto wanted = [&](const char* pszTable) { return only.empty() || only == pszTable; };
    static const char* const kTables[] = {"carrier", "near", "lead", "ssb", "coded", "figures"};
    const bool bKnownTable = only.empty() || std::find(std::begin(kTables), std::end(kTables),
                                                       only) != std::end(kTables);
    if (nRecordings < 1 || !bKnownTable)
    {
        std::fprintf(stderr, "usage: bench_acquisition [RECORDINGS_PER_POINT [carrier|near|lead|"
                             "ssb|coded|figures] | --quick]\n");
        return 2;
    }
    const auto tStart = std::chrono::steady_clock::now();
    std::printf("First and later items decoded, %% (first / later), %d recordings of %d items "
                "per cell; lead 1 s unless said; '!' marks a wrong item\n",
                nRecordings, kItemsPerRecording);

    std::vector<double> wide;
    for (int nHz = 300; nHz <= 3300; nHz += bQuick ? 500 : 100)
        wide.push_back(nHz);
    std::vector<double> nearRest;
    for (int nOff = 10; nOff <= 300; nOff += bQuick ? 70 : 10)
    {
        nearRest.push_back(1600.0 - nOff);
        nearRest.push_back(1600.0 + nOff);
    }
    std::sort(nearRest.begin(), nearRest.end());

    if (wanted("carrier"))
        FrequencyTable(false, wide, {10.0, 13.0, 20.0}, nRecordings,
                       "Blocks by carrier (rows alternate hard-keyed and band-limited)");
    if (wanted("near"))
        FrequencyTable(false, nearRest, {10.0, 13.0}, nRecordings,
                       "Blocks near the resting 1600 Hz");
    if (wanted("lead"))
        LeadTable(false, {500.0, 1500.0, 2700.0}, {10.0, 13.0, 20.0}, nRecordings,
                  "Blocks by lead and transmitter (carriers 500, 1500 and 2700 Hz together)");
    if (wanted("ssb"))
    {
        std::vector<double> ssbCarriers;
        for (int nHz = 400; nHz <= 3000; nHz += bQuick ? 400 : 100)
            ssbCarriers.push_back(nHz);
        SsbTable(ssbCarriers, {13.0, 20.0}, nRecordings,
                 "Blocks behind a 300-2700 Hz SSB passband, by carrier and transmitter");
    }
    std::vector<double> codedCarriers;
    for (int nHz = 300; nHz <= 3300; nHz += bQuick ? 1000 : 300)
        codedCarriers.push_back(nHz);
    if (wanted("coded"))
    {
        FrequencyTable(true, codedCarriers, {1.5, 3.0}, nRecordings,
                       "Coded frames by carrier, Es/N0 (rows alternate hard-keyed and "
                       "band-limited)");
        LeadTable(true, {1500.0}, {1.5, 3.0}, nRecordings,
                  "Coded frames by lead and transmitter (carrier 1500 Hz)");
    }
    if (wanted("figures"))
        PrintSignalFigureTables(nRecordings, bQuick);

    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::printf("\nwrong blocks or frames: %d; %.0f s\n", g_nWrong, dSeconds);
    return g_nWrong == 0 ? 0 : 1;
}
