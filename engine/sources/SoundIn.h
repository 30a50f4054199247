// Sound-card capture: three buffers of one pass each queued at the device, handed to
// the engine's worker one at a time as doubles on the 16-bit scale. The device's
// callback thread only counts buffers complete; the worker converts them and queues
// them again. Falling three buffers behind is reported as an overflow, a device that
// stops delivering as a time-out, and either closes the source.
#pragma once

#include "WaveFormat.h"
#include "WaveIn.h"
#include "WorkerThread.h"

#include <memory>
#include <mutex>

class CSoundIn
{
public:
    static constexpr int kBuffers = 3;
    static constexpr int kReadTimeoutMs = 2000;

    CSoundIn() = default;
    virtual ~CSoundIn();

    CSoundIn(const CSoundIn&) = delete;
    CSoundIn& operator=(const CSoundIn&) = delete;

    // Opens device nDeviceId (WAVE_MAPPER: the system's default) and starts capture;
    // 0 or an error code, also kept as the last error.
    int Open(const WAVEFORMATEX* pFormat, int nSamplesPerBuffer, int nDeviceId);
    // Waits for the next captured buffer; nSamples, or -1 with the reason in LastError:
    // 111 not open, 112 overflowed, 113 timed out (both of which close the source).
    int Read(double* pDst, int nSamples);
    // Stops capture and releases the device and buffers; harmless when closed.
    void Close();
    int LastError() const { return m_nLastError; }

private:
    static void WaveInProc(HWAVEIN hWaveIn, unsigned int uMsg, uintptr_t dwInstance,
                           uintptr_t dwParam1, uintptr_t dwParam2);
    void OnBufferDone();

    std::unique_ptr<CAutoResetEvent> m_pBufferDone;
    int m_bWaiting = 0;
    int m_bOverflow = 0;
    int m_nCompletedIdx = 0;
    int m_nReadIdx = 0;
    std::mutex m_lock; // the indices and the two flags, between callback and reader
    int m_bOpen = 0;
    int m_nLastError = 0;
    int m_nBufferBytes = 0;
    int m_nBytePos = 0;
    HWAVEIN m_hWaveIn = nullptr;
    WAVEFORMATEX m_Format{};
    WAVEHDR* m_pHeaders[kBuffers] = {};
};
