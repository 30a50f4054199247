// Sound-card capture: three buffers of one pass each queued at the device, handed to
// the engine's worker one at a time as doubles on the 16-bit scale.
#pragma once

#include "sources/WaveFormat.h"

class CSoundIn
{
public:
    CSoundIn() = default;
    virtual ~CSoundIn();

    CSoundIn(const CSoundIn&) = delete;
    CSoundIn& operator=(const CSoundIn&) = delete;

    // Opens device nDeviceId (-1: the system's default) and starts capture; 0 or an
    // error code, also kept as the last error.
    int Open(const WAVEFORMATEX* pFormat, int nSamplesPerBuffer, int nDeviceId);
    // Waits for the next captured buffer; nSamples, or -1 with the reason in LastError.
    int Read(double* pDst, int nSamples);
    void Close();
    int LastError() const { return m_nLastError; }

private:
    int m_nLastError = 0;
    int m_bOpen = 0;
};
