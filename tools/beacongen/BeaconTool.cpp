/*
 * Turns a command line into one beacon recording, a real WAV file or complex IQ samples, and
 * returns an exit code. The blocks are loaded and the counts settled first, because the bit count
 * they give decides whether the final carrier and the file size are acceptable before an output is
 * opened. After that the payloads are made, and the synthesizer is drained piece by piece into a
 * writer that was told the total sample count when it was opened. The same payloads can then be
 * encoded once more, without noise, into a symbols file.
 */
#include "BeaconTool.h"

#include "BeaconOptions.h"
#include "BeaconSignal.h"
#include "CodedPayloads.h"
#include "DemoBlocks.h"
#include "IqRecordingWriter.h"
#include "OutputOnStop.h"
#include "Transmission.h"
#include "WaveFileWriter.h"
#include "quadrel_version.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{

constexpr const char* kProgram = "quadrel-beacon";

// Why the transmission cannot become a WAV file, or empty when it can: more than the 4 GB a
// RIFF size field counts, or a drift that carries the carrier out of the audio band.
std::string UnwritableReason(uint64_t nBits, const SBeaconOptions& signal)
{
    char text[200];
    const double dFinal = FinalCarrierHzForBits(nBits, signal);
    const double dNyquist = signal.dSampleRate / 2.0;
    if (signal.bIq)
    {
        // Complex samples tell negative frequencies from positive ones, so the carrier may end on
        // either side of zero: at 48000 Hz, -5000 Hz passes and -24000 Hz does not. Size is not
        // checked on this branch; the IQ writer's Open does that for a WAV container.
        if (std::fabs(dFinal) < dNyquist)
            return {};
        std::snprintf(text, sizeof text,
                      "--drift carries the carrier to %.1f Hz by the end of the transmission "
                      "(%.1f s), out of the band -%.0f to %.0f Hz",
                      dFinal, SecondsForBits(nBits, signal), dNyquist, dNyquist);
        return text;
    }
    // Real samples cannot represent a negative frequency as such, so at 48000 Hz the carrier has
    // to end strictly between 0 and 24000 Hz.
    if (dFinal <= 0.0 || dFinal >= dNyquist)
    {
        std::snprintf(text, sizeof text,
                      "--drift carries the carrier to %.1f Hz by the end of the transmission "
                      "(%.1f s), out of the audio band 0 to %.0f Hz",
                      dFinal, SecondsForBits(nBits, signal), dNyquist);
        return text;
    }
    // A 44-byte header and two bytes per sample. At 48000 Hz that is 96000 bytes a second, so the
    // limit is reached after about 44739 seconds, or 12.4 hours.
    const uint64_t nBytes = 44 + 2 * SampleCountForBits(nBits, signal);
    if (nBytes > 0xFFFFFFFFull)
    {
        std::snprintf(text, sizeof text,
                      "the recording would be %.1f GB; a WAV file holds at most 4 GB",
                      static_cast<double>(nBytes) / (1024.0 * 1024.0 * 1024.0));
        return text;
    }
    return {};
}

// The coded frames' data: the one payload given for every frame, or pseudo-random ones.
// False, with the reason, when the payload file cannot be read.
bool FramePayloads(const SBeaconCommandLine& line, size_t nFrames,
                   std::vector<CodedPayload>* pFrames, std::string* pError)
{
    CodedPayload payload;
    // A payload file takes precedence over payload text, and random data is used only when neither
    // is given. The file or text is checked even when nFrames is 0.
    if (!line.payloadFile.empty())
    {
        if (!ReadPayloadFile(line.payloadFile, &payload, pError))
            return false;
    }
    else if (!line.payloadText.empty())
    {
        if (!PayloadFromText(line.payloadText, &payload, pError))
            return false;
    }
    else
    {
        *pFrames = RandomPayloads(static_cast<int>(nFrames), line.signal.nSeed);
        return true;
    }
    pFrames->assign(nFrames, payload);
    return true;
}

// Writes the frames' clean channel symbols, packed, one after the other.
bool WriteSymbolsFile(const std::string& path, const std::vector<CodedPayload>& frames,
                      std::string* pError)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        *pError = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    for (const CodedPayload& payload : frames)
    {
        // Encoded from the payload itself, not taken from the synthesizer, so the signal's noise
        // and drift have no part in these bytes. There is no separator or header between frames.
        const PackedCodedFrame packed = PackCodedFrame(EncodeCodedFrame(payload));
        file.write(reinterpret_cast<const char*>(packed.data()),
                   static_cast<std::streamsize>(packed.size()));
    }
    // Closing flushes the stream, so the test after it also catches a write that fails only at
    // that point, such as on a full disk.
    file.close();
    if (!file)
    {
        *pError = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

// "3 blocks", "1 coded frame", "7 blocks and 6 coded frames".
std::string CountsText(EBeaconMode mode, size_t nBlocks, size_t nFrames)
{
    const std::string blocks = std::to_string(nBlocks) + (nBlocks == 1 ? " block" : " blocks");
    const std::string frames =
        std::to_string(nFrames) + (nFrames == 1 ? " coded frame" : " coded frames");
    switch (mode)
    {
    case EBeaconMode::Blocks:
        return blocks;
    case EBeaconMode::Coded:
        return frames;
    case EBeaconMode::Beacon:
        // Leaves the switch for the joined text below, which also gives the function a return
        // value on every path.
        break;
    }
    return blocks + " and " + frames;
}

// The transmission as complex baseband, in the container the output's name chooses. The
// file written is named in *pShown.
bool WriteIq(const SBeaconCommandLine& line, CBeaconSynthesizer& synthesizer, std::string* pShown,
             std::string* pError)
{
    SSigmfMeta meta;
    meta.format = line.iqFormat;
    meta.dSampleRate = line.signal.dSampleRate;
    // A negative centre frequency stands for none given; 0 Hz counts as a real value and is
    // recorded.
    meta.bHaveFrequency = line.dCentreHz >= 0.0;
    meta.dFrequencyHz = line.dCentreHz;
    const EIqContainer container = IqContainerFor(line.outputPath, line.bSigmf, line.bFormatGiven);
    CIqRecordingWriter writer;
    if (!writer.Open(line.outputPath, container, meta, synthesizer.TotalSamples(), pError))
        return false;
    // Called after Open, unlike on the WAV path, because Open settles the name of the data file:
    // for SigMF it can differ from the path on the command line. Standard output is passed on as
    // "-", the form the WAV path uses too.
    OutputStarted(writer.Shown() == "standard output" ? "-" : writer.Shown());
    std::complex<double> piece[4096];
    // NextComplex returns 0 once the transmission is used up. A failed Write only ends the loop;
    // the writer remembers the error and Finish reports it.
    for (size_t nGot; (nGot = synthesizer.NextComplex(piece, std::size(piece))) > 0;)
        if (!writer.Write(piece, nGot))
            break;
    const bool bWritten = writer.Finish(pError);
    OutputFinished();
    *pShown = writer.Shown();
    return bWritten;
}

} // namespace

int RunBeaconTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    SBeaconCommandLine line;
    std::string error;
    // A bad command line gives exit code 2 and a hint at --help, while an unreadable input or a
    // failed output gives 1 without the hint.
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
        out << kProgram << " " << QUADREL_VERSION_STRING << "\n";
        return kBeaconExitOk;
    }

    std::vector<BlockData> source;
    // Coded mode sends no blocks from a source, so a block file is not even opened there and
    // source stays empty.
    if (line.mode != EBeaconMode::Coded)
    {
        if (line.blocksFile.empty())
            source = DemoBlocks();
        else if (!ReadBlockFile(line.blocksFile, &source, &error))
        {
            err << kProgram << ": " << error << "\n";
            return kBeaconExitFailure;
        }
    }

    // A negative count means that none was given, and each source block is then sent once: 7 for
    // the demonstration set.
    const size_t nBlocks = line.nBlocks < 0 ? source.size() : static_cast<size_t>(line.nBlocks);
    // Without a given count, coded mode sends one frame and beacon mode one fewer than the blocks,
    // so 7 blocks get 6 frames. The test for 0 blocks matters because subtracting 1 from an
    // unsigned 0 would wrap to a huge count.
    size_t nFrames = 0;
    if (line.mode == EBeaconMode::Coded)
        nFrames = line.nFrames < 0 ? 1 : static_cast<size_t>(line.nFrames);
    else if (line.mode == EBeaconMode::Beacon)
        nFrames =
            line.nFrames >= 0 ? static_cast<size_t>(line.nFrames) : (nBlocks > 0 ? nBlocks - 1 : 0);
    // Refused before anything is written.
    const uint64_t nBits = TransmissionBitCount(nBlocks, nFrames, line.signal);
    if (const std::string reason = UnwritableReason(nBits, line.signal); !reason.empty())
    {
        err << kProgram << ": " << reason << "\n"
            << "Try '" << kProgram << " --help'.\n";
        return kBeaconExitUsage;
    }
    std::vector<BlockData> blocks;
    blocks.reserve(nBlocks);
    // Source blocks are repeated in order when more are asked for than exist: 10 blocks from a
    // source of 7 are numbers 0 to 6, then 0 to 2.
    for (size_t i = 0; i < nBlocks; ++i)
        blocks.push_back(source[i % source.size()]);
    std::vector<CodedPayload> frames;
    if (!FramePayloads(line, nFrames, &frames, &error))
    {
        err << kProgram << ": " << error << "\n";
        return kBeaconExitFailure;
    }

    // Written as it is made: memory stays the same whatever the recording's length.
    CTransmissionBits bits(blocks, frames, line.signal);
    CBeaconSynthesizer synthesizer(bits, nBits, line.signal);
    const uint64_t nSamples = synthesizer.TotalSamples();
    const int nRate = static_cast<int>(line.signal.dSampleRate);
    std::string shown = line.outputPath == "-" ? std::string("standard output") : line.outputPath;
    bool bWritten = false;
    if (line.signal.bIq)
        bWritten = WriteIq(line, synthesizer, &shown, &error);
    else
    {
        OutputStarted(line.outputPath);
        CWaveFileWriter writer;
        // The total sample count is handed over before the first sample is made, which is why the
        // synthesizer must know its length in advance.
        bWritten = writer.Open(line.outputPath, nRate, nSamples, true, &error);
        if (bWritten)
        {
            int16_t piece[8192];
            for (size_t nGot; (nGot = synthesizer.Next(piece, std::size(piece))) > 0;)
                if (!writer.Write(piece, nGot))
                    break;
            // Reached only after a successful Open; from here on the result of Finish decides,
            // replacing that of Open.
            bWritten = writer.Finish(&error, true);
        }
        OutputFinished();
    }
    if (!bWritten)
    {
        err << kProgram << ": " << error << "\n";
        return kBeaconExitFailure;
    }

    char seconds[32];
    // The length comes from the samples produced, not from the bit count: 96000 samples at 48000
    // Hz read "2.00".
    std::snprintf(seconds, sizeof seconds, "%.2f",
                  static_cast<double>(nSamples) / line.signal.dSampleRate);
    // Said on standard error: the audio itself may be going to standard output.
    if (!line.symbolsPath.empty() && !WriteSymbolsFile(line.symbolsPath, frames, &error))
    {
        err << kProgram << ": " << error << "\n";
        return kBeaconExitFailure;
    }
    err << kProgram << ": wrote " << CountsText(line.mode, nBlocks, nFrames) << ", " << seconds
        << " s (" << nSamples << " samples at " << nRate << " Hz) to " << shown << "\n";
    return kBeaconExitOk;
}
