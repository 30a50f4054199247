// The beacon's carrier anywhere from 300 to 3300 Hz through the whole receive path (the
// engine's standalone receiver, as quadrel-rx runs it): for each carrier, a few recordings
// of four blocks at the given Eb/N0 with different noise, and per carrier the time to the
// first lock, the largest error of a locked second and of a block's reported frequency,
// any second locked one bit rate or more away, and the blocks decoded right.
// Usage: bench_carrier_table [EBN0_DB [RECORDINGS_PER_CARRIER]]   (default 16 dB, 3)
#include "BeaconRun.h"
#include "DemoBlocks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const double dEbN0Db = argc > 1 ? std::atof(argv[1]) : 16.0;
    const int nRecordings = argc > 2 ? std::atoi(argv[2]) : 3;
    if (nRecordings < 1)
    {
        std::fprintf(stderr, "usage: bench_carrier_table [EBN0_DB [RECORDINGS_PER_CARRIER]]\n");
        return 2;
    }
    const std::vector<BlockData> sent = RandomBlocks(4, 5);
    std::printf("Carriers at %.1f dB Eb/N0, %d recordings of %zu blocks each\n", dEbN0Db,
                nRecordings, sent.size());
    std::printf("carrier Hz   first lock s   worst locked s Hz   worst block Hz   alias s   "
                "blocks right\n");
    int nAllRight = 0, nAllBlocks = 0, nAllAlias = 0;
    double dAllWorst = 0.0;
    for (int nHz = 300; nHz <= 3300; nHz += 100)
    {
        const double dCarrier = nHz + 0.37; // off the whole-hertz grid, as a real carrier is
        double dFirstLock = 0.0, dWorstTrack = 0.0, dWorstBlock = 0.0;
        int nRight = 0, nAlias = 0;
        for (int nRec = 0; nRec < nRecordings; ++nRec)
        {
            SBeaconOptions options;
            options.dCarrierHz = dCarrier;
            options.bNoise = true;
            options.dEbN0Db = dEbN0Db;
            options.nIdleBefore = 150;
            options.nIdleBetween = 20;
            options.nSeed = static_cast<uint32_t>(nHz * 7 + nRec);
            const SBeaconRun run = RunBeacon(SynthesizeBeacon(sent, options));
            double dLock = -1.0;
            for (const SBeaconTrack& track : run.tracks)
            {
                if (!track.bLocked)
                    continue;
                if (dLock < 0.0)
                    dLock = track.dSeconds;
                const double dError = std::fabs(track.dHz - dCarrier);
                dWorstTrack = std::fmax(dWorstTrack, dError);
                nAlias += dError > BeaconFormat::kBitRate / 2.0;
            }
            dFirstLock = std::fmax(dFirstLock, dLock);
            size_t nNext = 0;
            for (const SRunBlock& block : run.blocks)
            {
                dWorstBlock = std::fmax(dWorstBlock, std::fabs(block.dHz - dCarrier));
                // In order: a block lost moves on to the next one sent.
                while (nNext < sent.size() && block.bytes != FrameBlock(sent[nNext]))
                    ++nNext;
                if (block.bCrcOk && nNext < sent.size())
                {
                    ++nRight;
                    ++nNext;
                }
            }
        }
        const int nBlocks = nRecordings * static_cast<int>(sent.size());
        std::printf("%9.2f   %12.0f   %17.4f   %14.2f   %7d   %6d of %d\n", dCarrier, dFirstLock,
                    dWorstTrack, dWorstBlock, nAlias, nRight, nBlocks);
        nAllRight += nRight;
        nAllBlocks += nBlocks;
        nAllAlias += nAlias;
        dAllWorst = std::fmax(dAllWorst, dWorstTrack);
    }
    std::printf("all: worst locked second %.4f Hz off, %d seconds locked on an alias, %d of %d "
                "blocks right\n",
                dAllWorst, nAllAlias, nAllRight, nAllBlocks);
    return 0;
}
