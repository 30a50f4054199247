// Any recording the reader takes, turned into the one format the engine's WAV source plays.
#include "RecordingReader.h"

#include <cmath>
#include <cstdio>

// Opens the file only for what its header says. False also when libsndfile cannot be loaded or the
// file cannot be opened.
bool IsReceiverWav(const std::string& path)
{
    const SSndfile* pSndfile = Sndfile(nullptr);
    if (!pSndfile)
        return false;
    SF_INFO info{};
    SNDFILE* pFile = pSndfile->open(path.c_str(), SFM_READ, &info);
    if (!pFile)
        return false;
    pSndfile->close(pFile);
    return info.format == (SF_FORMAT_WAV | SF_FORMAT_PCM_16) && info.channels == 1 &&
           info.samplerate == kReceiverRate;
}

// The input is opened before the output is created, so an unreadable recording leaves a file
// already at outputPath alone. Once the output is open, a failure removes it.
bool ConvertToReceiverWav(const std::string& input, const std::string& outputPath,
                          std::string* pError, const SRecordingOptions& options,
                          const FConversionProgress& progress)
{
    CRecordingReader reader;
    if (!reader.Open(input, options, pError))
        return false;

    const SSndfile* pSndfile = Sndfile(pError);
    if (!pSndfile)
        return false;
    SF_INFO info{};
    info.samplerate = kReceiverRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* pOut = pSndfile->open(outputPath.c_str(), SFM_WRITE, &info);
    if (!pOut)
    {
        *pError = "cannot create '" + outputPath + "': " + pSndfile->strerror(nullptr);
        return false;
    }
    constexpr long kBlock = 4096;
    double samples[kBlock];
    short pcm[kBlock];
    long nRead = 0;
    bool bOk = true;
    while ((nRead = reader.Read(samples, kBlock, pError)) > 0)
    {
        // Samples are only rounded, not scaled, so the reader's values are on the 16-bit scale
        // already: 1234.6 is stored as 1235.
        for (long n = 0; n < nRead; ++n)
            pcm[n] = static_cast<short>(std::lround(samples[n]));
        if (pSndfile->write_short(pOut, pcm, nRead) != nRead)
        {
            *pError = "cannot write '" + outputPath + "': " + pSndfile->strerror(pOut);
            bOk = false;
            break;
        }
        // Asked after each block written; an empty progress function is allowed.
        if (progress && !progress(reader.SourceFramesRead(), reader.SourceFrames()))
        {
            *pError = "conversion stopped";
            bOk = false;
            break;
        }
    }
    // The loop ends by itself at 0, the end of the recording, or below 0, where Read failed.
    bOk = bOk && nRead == 0;
    // Closing can still fail to write. It is reported only when nothing failed earlier, to keep
    // the first reason.
    if (pSndfile->close(pOut) != 0 && bOk)
    {
        *pError = "cannot write '" + outputPath + "'";
        bOk = false;
    }
    if (!bOk)
        std::remove(outputPath.c_str());
    return bOk;
}
