// Where the headless receiver's samples come from: a WAV recording, read through the
// engine's own file source, or raw signed 16-bit little-endian mono at 8000 samples/s
// on standard input (arecord, sox and SDR pipelines).
#pragma once

#include "sources/WaveFileIn.h"

#include <string>

class CSampleInput
{
public:
    // path "-" is standard input. False, with the reason in words, when unusable.
    bool Open(const std::string& path, std::string* pError);

    // Fills one pass of nSamples (the last one padded with zeros): nSamples, 0 at the
    // end of the input, -1 on a read error (reason in *pError).
    int Read(double* pDst, int nSamples, std::string* pError);

    // A recording whose data chunk claims more than the file holds: the shortfall.
    bool IsTruncated() const { return m_WaveIn.IsTruncated(); }
    unsigned MissingSamples() const { return m_WaveIn.MissingSamples(); }

private:
    bool m_bStdin = false;
    bool m_bStdinEnded = false;
    std::string m_Path;
    CWaveFileIn m_WaveIn;
};
