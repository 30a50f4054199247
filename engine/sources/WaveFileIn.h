// A RIFF WAVE file as the engine's sample source. Open walks the RIFF structure, checks
// the PCM format and reports format and length; in file mode Read then hands out the
// samples one pass at a time, on the same signed 16-bit scale as the sound card.
#pragma once

#include "RiffReader.h"
#include "WaveFormat.h"

#include <cstdint>
#include <memory>

class CWaveFileIn
{
public:
    CWaveFileIn() = default;
    virtual ~CWaveFileIn();
    CWaveFileIn(const CWaveFileIn&) = delete;
    CWaveFileIn& operator=(const CWaveFileIn&) = delete;

    // Returns 0 or an error code 100 to 105 (sources/SourceErrors.h). On success *pFormat
    // gets the file's format (not its cbSize) and *pSampleCount its length in frames.
    // With nSamplesPerBuffer 0 the file is only probed and closed again; otherwise it
    // stays open at its first sample byte and *pSampleCount is rounded up to the next
    // multiple of nSamplesPerBuffer above the length: the frames that Read delivers.
    int Open(const char* pszPath, WAVEFORMATEX* pFormat, unsigned nSamplesPerBuffer,
             unsigned* pSampleCount);
    // Harmless when already closed.
    void Close();

    // Delivers the next pass of nSamples (the nSamplesPerBuffer given to Open) from a mono
    // 16-bit file; the last pass is padded with zeros. Returns nSamples, 0 once every pass
    // has been delivered, or -1 with the reason in LastError(): 111 not open, 105 a format
    // other than mono 16-bit, 11 a pass size other than the buffer's, 103 a read error.
    // A data chunk that claims more than the file holds ends with the pass in which the
    // file ends, padded with zeros.
    int Read(double* pDst, int nSamples);

    bool IsOpen() const { return m_bOpen != 0; }
    int LastError() const { return m_nLastError; }
    // Whether the data chunk of the file last opened claimed more frames than the file
    // held, and how many it lacked; known once Read has reached the file's end.
    bool IsTruncated() const { return m_bTruncated != 0; }
    unsigned MissingSamples() const { return m_nMissingSamples; }

private:
    int Fail(int nCode);

    int m_bOpen = 0;
    int m_nFrameBytes = 0; // channels x bytes per sample
    int m_nLastError = 0;
    int m_nBufferBytes = 0; // frame bytes x samples per buffer
    CRiffReader m_reader;
    WAVEFORMATEX m_format{};                    // the "fmt " chunk's first 16 bytes; cbSize stays 0
    std::unique_ptr<unsigned char[]> m_pBuffer; // raw bytes of one pass

    unsigned m_nSamplesPerBuffer = 0;
    uint64_t m_nFramesLeft = 0; // whole frames of the data chunk not yet read
    uint64_t m_nPassesLeft = 0; // passes still to deliver, the zero-padded last one included
    int m_bTruncated = 0;
    unsigned m_nMissingSamples = 0;
};
