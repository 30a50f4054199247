/*
 * Passes captured audio from the device's callback thread to a reader through a ring of kBuffers
 * buffers. The callback advances m_nCompletedIdx and Read advances m_nReadIdx; equal indices mean
 * an empty ring unless m_bOverflow marks it full. An overflow or a time-out in Read closes the
 * source, so a new Open is needed before reading again.
 */
#include "SoundIn.h"

#include "sources/SourceErrors.h"

#include <cstdint>
#include <new>

CSoundIn::~CSoundIn()
{
    Close();
}

int CSoundIn::Open(const WAVEFORMATEX* pFormat, int nSamplesPerBuffer, int nDeviceId)
{
    m_bWaiting = 0;
    m_bOverflow = 0;
    m_nCompletedIdx = 0;
    m_nReadIdx = 0;
    m_nBytePos = 0;

    m_Format = *pFormat;
    m_nBufferBytes = nSamplesPerBuffer * m_Format.nChannels * (m_Format.wBitsPerSample / 8);

    m_pBufferDone.reset(new (std::nothrow) CAutoResetEvent);
    if (!m_pBufferDone)
    {
        m_nLastError = kErrNoMemory;
        return m_nLastError;
    }

    m_nLastError = static_cast<int>(waveInOpen(
        &m_hWaveIn, nDeviceId, pFormat, &CSoundIn::WaveInProc, reinterpret_cast<uintptr_t>(this)));
    if (m_nLastError != 0)
    {
        // A null handle sends Close down its branch without device calls.
        m_hWaveIn = nullptr;
        Close();
        return m_nLastError;
    }

    // The buffers are queued in array order and the device fills them in that order, so a bare
    // count is enough for OnBufferDone to know which one is complete.
    for (WAVEHDR*& pHeader : m_pHeaders)
    {
        pHeader = new (std::nothrow) WAVEHDR;
        if (pHeader)
            pHeader->lpData = new (std::nothrow) char[m_nBufferBytes > 0 ? m_nBufferBytes : 1];
        if (!pHeader || !pHeader->lpData)
        {
            m_nLastError = kErrNoMemory;
            Close();
            return m_nLastError;
        }
        pHeader->dwBufferLength = static_cast<uint32_t>(m_nBufferBytes);
        m_nLastError = static_cast<int>(waveInPrepareHeader(m_hWaveIn, pHeader));
        if (m_nLastError == 0)
            m_nLastError = static_cast<int>(waveInAddBuffer(m_hWaveIn, pHeader));
        if (m_nLastError != 0)
        {
            const int nError = m_nLastError;
            Close();
            m_nLastError = nError;
            return nError;
        }
    }

    m_nLastError = static_cast<int>(waveInStart(m_hWaveIn));
    if (m_nLastError != 0)
    {
        const int nError = m_nLastError;
        Close();
        m_nLastError = nError;
        return nError;
    }
    m_bOpen = 1;
    return 0;
}

void CSoundIn::WaveInProc(HWAVEIN, unsigned int uMsg, uintptr_t dwInstance, uintptr_t, uintptr_t)
{
    if (uMsg == WIM_DATA)
        reinterpret_cast<CSoundIn*>(dwInstance)->OnBufferDone();
}

void CSoundIn::OnBufferDone()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // With m_nReadIdx at 0, three completions without a read take this to 1, 2 and, wrapping, 0,
    // where it meets the reader.
    if (++m_nCompletedIdx == kBuffers)
        m_nCompletedIdx = 0;
    // All three complete and none read: the reader has fallen a whole ring behind.
    if (m_nCompletedIdx == m_nReadIdx)
        m_bOverflow = 1;
    if (m_bWaiting)
    {
        m_bWaiting = 0;
        m_pBufferDone->Set();
    }
}

int CSoundIn::Read(double* pDst, int nSamples)
{
    if (!m_bOpen)
    {
        m_nLastError = kErrNotOpen;
        return -1;
    }
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_bOverflow)
    {
        // Close must run without the lock: its waveInReset hands buffers back through the
        // callback, which takes the same lock, and the two would wait on each other.
        lock.unlock();
        m_nLastError = kErrOverflow;
        Close();
        return -1;
    }
    if (m_nReadIdx == m_nCompletedIdx)
    {
        // Set under the lock that covered the index check, so a completion either shows in the
        // index or finds this flag and signals. Between two separate locks it could slip by
        // unnoticed.
        m_bWaiting = 1;
        lock.unlock();
        if (!m_pBufferDone->Wait(kReadTimeoutMs))
        {
            m_nLastError = kErrTimeout;
            Close();
            return -1;
        }
    }
    else
        lock.unlock();

    // The device no longer writes this buffer: it is complete and not yet queued again.
    WAVEHDR* pHeader = m_pHeaders[m_nReadIdx];
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pHeader->lpData);
    // Stereo values stay interleaved, so pDst needs room for nChannels * nSamples. Several calls
    // may share a buffer if their sizes add up exactly to its length.
    const int nValues = m_Format.nChannels * nSamples;
    for (int n = 0; n < nValues; ++n)
    {
        // The cast restores the sign: bytes FE FF join to 0xFFFE, which becomes -2.
        pDst[n] = static_cast<int16_t>(pBytes[m_nBytePos] | pBytes[m_nBytePos + 1] << 8);
        m_nBytePos += 2;
    }

    if (m_nBytePos >= m_nBufferBytes)
    {
        pHeader->dwBytesRecorded = 0;
        waveInAddBuffer(m_hWaveIn, pHeader);
        m_nBytePos = 0;
        lock.lock();
        if (++m_nReadIdx == kBuffers)
            m_nReadIdx = 0;
    }
    return nSamples;
}

void CSoundIn::Close()
{
    m_bOpen = 0;
    if (m_hWaveIn)
    {
        // The reset returns once the device has handed back every queued buffer and
        // writes into none any more: they can go at once, and so can the device.
        waveInReset(m_hWaveIn);
        for (WAVEHDR*& pHeader : m_pHeaders)
        {
            if (!pHeader)
                continue;
            if (pHeader->lpData)
            {
                if (pHeader->dwFlags & WHDR_PREPARED)
                    waveInUnprepareHeader(m_hWaveIn, pHeader);
                delete[] pHeader->lpData;
            }
            delete pHeader;
            pHeader = nullptr;
        }
        waveInClose(m_hWaveIn);
        m_hWaveIn = nullptr;
    }
    else
    {
        for (WAVEHDR*& pHeader : m_pHeaders)
        {
            if (pHeader)
                delete[] pHeader->lpData;
            delete pHeader;
            pHeader = nullptr;
        }
    }
    // Released last, because the callback may still signal it during the reset: a timed-out Read
    // leaves m_bWaiting at 1.
    m_pBufferDone.reset();
}
