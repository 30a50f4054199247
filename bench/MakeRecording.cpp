// Writes a long beacon recording at 48000 samples/s for the recording benchmark: ten
// minutes of beacon in noise (54 blocks) repeated for the length asked, mono or stereo
// (the beacon in both channels), WAV or FLAC, written in pieces so that memory stays small.
// Usage: bench_make_recording OUTPUT MINUTES CHANNELS wav|flac
#include "BeaconSignal.h"
#include "DemoBlocks.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s OUTPUT MINUTES CHANNELS wav|flac\n", argv[0]);
        return 2;
    }
    const int nMinutes = std::atoi(argv[2]);
    const int nChannels = std::atoi(argv[3]);
    const bool bFlac = std::string(argv[4]) == "flac";

    SBeaconOptions options;
    options.dSampleRate = 48000.0;
    options.nIdleBefore = 1000;
    options.nIdleBetween = 20;
    options.dCarrierOffsetHz = 4.0;
    options.bNoise = true;
    options.dEbN0Db = 15.0;
    options.bSsbPassband = true;
    options.nSeed = 7;
    std::vector<BlockData> blocks;
    const std::vector<BlockData> demo = DemoBlocks();
    for (int n = 0; n < 54; ++n)
        blocks.push_back(demo[n % demo.size()]);
    std::vector<int16_t> tenMinutes = SynthesizeBeacon(blocks, options);
    tenMinutes.resize(10 * 60 * 48000, 0);

    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = nChannels;
    info.format = (bFlac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE* pFile = sf_open(argv[1], SFM_WRITE, &info);
    if (!pFile)
    {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    std::vector<int16_t> frames(static_cast<size_t>(48000 * nChannels));
    for (int nPiece = 0; nPiece < (nMinutes + 9) / 10; ++nPiece)
        for (size_t nStart = 0; nStart < tenMinutes.size(); nStart += 48000)
        {
            for (size_t n = 0; n < 48000; ++n)
                for (int c = 0; c < nChannels; ++c)
                    frames[n * static_cast<size_t>(nChannels) + static_cast<size_t>(c)] =
                        tenMinutes[nStart + n];
            if (sf_writef_short(pFile, frames.data(), 48000) != 48000)
            {
                std::fprintf(stderr, "cannot write %s: %s\n", argv[1], sf_strerror(pFile));
                return 1;
            }
        }
    sf_close(pFile);
    return 0;
}
