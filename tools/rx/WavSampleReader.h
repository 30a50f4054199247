// Streams the samples of a mono, 16-bit, 8000 samples/s PCM WAV recording, a pass
// at a time, as doubles on the 16-bit scale.
#pragma once

#include "RiffReader.h"

#include <cstdint>
#include <string>

class CWavSampleReader
{
public:
    // False, with the reason in words in *pError, when the file cannot be used.
    bool Open(const std::string& path, std::string* pError);

    // Fills pDst with up to nSamples samples and zeros after the end of the data;
    // returns the count of real samples (0 at the end), or -1 on a read error.
    int Read(double* pDst, int nSamples);

    uint32_t SampleCount() const { return m_nSampleCount; }

private:
    CRiffReader m_reader;
    uint32_t m_nSampleCount = 0;
    uint32_t m_nSamplesLeft = 0;
};
