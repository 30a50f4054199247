#include "BeaconTool.h"

#include "BeaconOptions.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "OutputOnStop.h"

#include <cstdio>
#include <new>

#ifndef QUADREL_BEACON_VERSION
#define QUADREL_BEACON_VERSION "unknown"
#endif

namespace
{

constexpr const char* kProgram = "quadrel-beacon";

// Why the transmission cannot become a WAV file, or empty when it can: more than the 4 GB a
// RIFF size field counts, or a drift that carries the carrier out of the audio band.
std::string UnwritableReason(size_t nBlocks, const SBeaconOptions& signal)
{
    char text[200];
    const double dFinal = FinalCarrierHz(nBlocks, signal);
    const double dNyquist = signal.dSampleRate / 2.0;
    if (dFinal <= 0.0 || dFinal >= dNyquist)
    {
        std::snprintf(text, sizeof text,
                      "--drift carries the carrier to %.1f Hz by the end of the transmission "
                      "(%.1f s), out of the audio band 0 to %.0f Hz",
                      dFinal, BeaconSeconds(nBlocks, signal), dNyquist);
        return text;
    }
    const uint64_t nBytes = 44 + 2 * BeaconSampleCount(nBlocks, signal);
    if (nBytes > 0xFFFFFFFFull)
    {
        std::snprintf(text, sizeof text,
                      "the recording would be %.1f GB; a WAV file holds at most 4 GB",
                      static_cast<double>(nBytes) / (1024.0 * 1024.0 * 1024.0));
        return text;
    }
    return {};
}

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
    // Refused before synthesis: what cannot be written is never built in memory.
    if (const std::string reason = UnwritableReason(nBlocks, line.signal); !reason.empty())
    {
        err << kProgram << ": " << reason << "\n"
            << "Try '" << kProgram << " --help'.\n";
        return kBeaconExitUsage;
    }
    std::vector<BlockData> blocks;
    blocks.reserve(nBlocks);
    for (size_t i = 0; i < nBlocks; ++i)
        blocks.push_back(source[i % source.size()]);

    std::vector<int16_t> samples;
    try
    {
        samples = SynthesizeBeacon(blocks, line.signal);
    }
    catch (const std::bad_alloc&)
    {
        err << kProgram << ": not enough memory for " << BeaconSampleCount(nBlocks, line.signal)
            << " samples\n";
        return kBeaconExitFailure;
    }
    const int nRate = static_cast<int>(line.signal.dSampleRate);
    OutputStarted(line.outputPath);
    const bool bWritten = WriteWavFile(line.outputPath, samples, nRate, &error);
    OutputFinished();
    if (!bWritten)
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
