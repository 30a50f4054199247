#include "BeaconTool.h"

#include "BeaconOptions.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"

#include <cstdio>

#ifndef QUADREL_BEACON_VERSION
#define QUADREL_BEACON_VERSION "unknown"
#endif

namespace
{

constexpr const char* kProgram = "quadrel-beacon";

} // namespace

int RunBeaconTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    SBeaconCommandLine line;
    std::string error;
    if (!ParseBeaconCommandLine(args, &line, &error))
    {
        err << kProgram << ": " << error << "\n"
            << "Try '" << kProgram << " --help'.\n";
        return kBeaconExitUsage;
    }
    if (line.bHelp)
    {
        out << BeaconUsageText();
        return kBeaconExitOk;
    }
    if (line.bVersion)
    {
        out << kProgram << " " << QUADREL_BEACON_VERSION << "\n";
        return kBeaconExitOk;
    }

    std::vector<BlockData> source;
    if (line.blocksFile.empty())
        source = DemoBlocks();
    else if (!ReadBlockFile(line.blocksFile, &source, &error))
    {
        err << kProgram << ": " << error << "\n";
        return kBeaconExitFailure;
    }

    const size_t nBlocks = line.nBlocks < 0 ? source.size() : static_cast<size_t>(line.nBlocks);
    std::vector<BlockData> blocks;
    blocks.reserve(nBlocks);
    for (size_t i = 0; i < nBlocks; ++i)
        blocks.push_back(source[i % source.size()]);

    const std::vector<int16_t> samples = SynthesizeBeacon(blocks, line.signal);
    const int nRate = static_cast<int>(line.signal.dSampleRate);
    if (!WriteWavFile(line.outputPath, samples, nRate, &error))
    {
        err << kProgram << ": " << error << "\n";
        return kBeaconExitFailure;
    }

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f",
                  static_cast<double>(samples.size()) / line.signal.dSampleRate);
    // Said on standard error: the audio itself may be going to standard output.
    err << kProgram << ": wrote " << nBlocks << (nBlocks == 1 ? " block, " : " blocks, ") << seconds
        << " s (" << samples.size() << " samples at " << nRate << " Hz) to "
        << (line.outputPath == "-" ? std::string("standard output") : line.outputPath) << "\n";
    return kBeaconExitOk;
}
