// Writes the generator's complex baseband as SDR programs keep it: a 2-channel WAV file (I
// left, Q right; 8-bit unsigned, 16-bit or 32-bit float as the format), raw interleaved
// samples (to a file or standard output), or a SigMF pair x.sigmf-meta and x.sigmf-data.
// Samples go out through a buffer of fixed size as they are made.
#pragma once

#include "IqSampleFormat.h"
#include "SigmfMeta.h"

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

enum class EIqContainer
{
    Wav,
    Raw,
    Sigmf
};

class CIqRecordingWriter
{
public:
    CIqRecordingWriter() = default;
    ~CIqRecordingWriter();
    CIqRecordingWriter(const CIqRecordingWriter&) = delete;
    CIqRecordingWriter& operator=(const CIqRecordingWriter&) = delete;

    // Creates path ("-": standard output; for SigMF the base's two files) for nFrames
    // samples of meta's format and rate. False with the reason in words.
    bool Open(const std::string& path, EIqContainer container, const SSigmfMeta& meta,
              uint64_t nFrames, std::string* pError);
    bool Write(const std::complex<double>* pSamples, size_t nCount);
    // Writes what is buffered and closes; a regular file is removed when anything failed.
    bool Finish(std::string* pError);

    // The file the samples went to, as messages name it.
    const std::string& Shown() const { return m_Shown; }

private:
    bool Flush();

    int m_nFd = -1;
    std::string m_DataPath; // empty for standard output
    std::string m_Shown;
    EIqFormat m_Format = EIqFormat::Cs16;
    std::vector<unsigned char> m_Buffer;
    size_t m_nBuffered = 0;
    int m_nError = 0;
};

// Which container the output's name and --sigmf choose.
EIqContainer IqContainerFor(const std::string& path, bool bSigmf, bool bFormatGiven);

// The 44-byte header of a 2-channel WAV file of nFrames samples of format at nRate; empty
// when the data would not fit a RIFF size field.
std::vector<unsigned char> IqWavHeader(EIqFormat format, uint32_t nRate, uint64_t nFrames);
