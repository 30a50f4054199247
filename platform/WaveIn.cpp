#include "WaveIn.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kWaitMs = 50;      // longest pause before the capture thread looks up
constexpr int kReadFrames = 256; // frames taken from the device per read
constexpr int kThreadExitWaitMs = 500;
constexpr int kOpenWaitMs = 2000; // a device that takes longer counts as absent

// Everything the capture thread touches. Shared between the handle and the thread, so
// that a thread held up inside the device (a stalled pipe feeding it) can be let go
// and still find its state when it returns; the last owner closes the device.
struct SCapture
{
    ~SCapture()
    {
        if (pPcm)
            snd_pcm_close(pPcm);
    }

    snd_pcm_t* pPcm = nullptr;
    WaveInCallback pfnCallback = nullptr;
    uintptr_t dwInstance = 0;
    HWAVEIN hWaveIn = nullptr;
    unsigned nFrameBytes = 0;

    std::mutex Lock; // the queue, the stop flag, and every callback
    std::deque<WAVEHDR*> Queue;
    bool bStop = false;

    std::mutex ExitLock;
    std::condition_variable Exited;
    bool bExited = false;
};

// ALSA's own messages would only repeat, less plainly, what the results report.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Why the last open on this thread failed, in ALSA's words; empty after a success.
thread_local std::string t_LastOpenError;

MMRESULT MapAlsaError(int nError)
{
    switch (-nError)
    {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return MMSYSERR_BADDEVICEID;
    case EBUSY:
        return MMSYSERR_ALLOCATED;
    case ENOMEM:
        return MMSYSERR_NOMEM;
    case EINVAL:
        return WAVERR_BADFORMAT;
    default:
        return MMSYSERR_ERROR;
    }
}

// At open time the format is not yet known to ALSA: EINVAL there means a name it
// rejects, such as a card number beyond its range.
MMRESULT MapAlsaOpenError(int nError)
{
    return nError == -EINVAL ? MMSYSERR_BADDEVICEID : MapAlsaError(nError);
}

struct SOpenAttempt
{
    std::mutex Lock;
    std::condition_variable Done;
    bool bDone = false;
    bool bAbandoned = false;
    int nError = 0;
    snd_pcm_t* pPcm = nullptr;
};

// Opens a capture device, giving up after kOpenWaitMs. Opening can block for good:
// ALSA's file plugin, for one, waits in open() for a writer to a FIFO that may never
// come back. The attempt then goes on alone and closes what it opens too late, and
// *pbTimedOut is set.
int OpenCaptureDevice(const std::string& name, snd_pcm_t** ppPcm, bool* pbTimedOut)
{
    *pbTimedOut = false;
    auto pAttempt = std::make_shared<SOpenAttempt>();
    try
    {
        std::thread(
            [pAttempt, name]
            {
                snd_pcm_t* pPcm = nullptr;
                const int nError =
                    snd_pcm_open(&pPcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
                std::lock_guard<std::mutex> lock(pAttempt->Lock);
                if (pAttempt->bAbandoned)
                {
                    if (nError >= 0)
                        snd_pcm_close(pPcm);
                    return;
                }
                pAttempt->nError = nError;
                pAttempt->pPcm = nError >= 0 ? pPcm : nullptr;
                pAttempt->bDone = true;
                pAttempt->Done.notify_all();
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        return -ENOMEM;
    }
    std::unique_lock<std::mutex> lock(pAttempt->Lock);
    if (!pAttempt->Done.wait_for(lock, std::chrono::milliseconds(kOpenWaitMs),
                                 [&] { return pAttempt->bDone; }))
    {
        pAttempt->bAbandoned = true;
        *pbTimedOut = true;
        return -ENODEV;
    }
    *ppPcm = pAttempt->pPcm;
    return pAttempt->nError;
}

void CaptureLoop(std::shared_ptr<SCapture> pCapture)
{
    SCapture& capture = *pCapture;
    std::vector<char> chunk(static_cast<size_t>(kReadFrames) * capture.nFrameBytes);
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(capture.Lock);
            if (capture.bStop)
                break;
        }
        const int nWait = snd_pcm_wait(capture.pPcm, kWaitMs);
        if (nWait < 0 && snd_pcm_recover(capture.pPcm, nWait, 1) < 0)
            break; // the device is gone: the reader's time-out tells the rest
        const snd_pcm_sframes_t nFrames = snd_pcm_readi(capture.pPcm, chunk.data(), kReadFrames);
        if (nFrames == -EAGAIN || nFrames == 0)
            continue;
        if (nFrames < 0)
        {
            if (snd_pcm_recover(capture.pPcm, static_cast<int>(nFrames), 1) < 0)
                break;
            continue;
        }

        // Fill the queued buffers in order; without one queued the audio is dropped,
        // as a sound card drops what nobody has given it room for.
        std::lock_guard<std::mutex> lock(capture.Lock);
        if (capture.bStop)
            break;
        size_t nOffset = 0;
        const size_t nBytes = static_cast<size_t>(nFrames) * capture.nFrameBytes;
        while (nOffset < nBytes && !capture.Queue.empty())
        {
            WAVEHDR* pHeader = capture.Queue.front();
            const size_t nRoom = pHeader->dwBufferLength - pHeader->dwBytesRecorded;
            const size_t nTake = nBytes - nOffset < nRoom ? nBytes - nOffset : nRoom;
            std::memcpy(pHeader->lpData + pHeader->dwBytesRecorded, chunk.data() + nOffset, nTake);
            pHeader->dwBytesRecorded += static_cast<uint32_t>(nTake);
            nOffset += nTake;
            if (pHeader->dwBytesRecorded == pHeader->dwBufferLength)
            {
                capture.Queue.pop_front();
                pHeader->dwFlags = (pHeader->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
                capture.pfnCallback(capture.hWaveIn, WIM_DATA, capture.dwInstance,
                                    reinterpret_cast<uintptr_t>(pHeader), 0);
            }
        }
    }
    std::lock_guard<std::mutex> lock(capture.ExitLock);
    capture.bExited = true;
    capture.Exited.notify_all();
}

} // namespace

struct tagWaveIn
{
    std::shared_ptr<SCapture> pCapture;
    std::thread Thread;
    bool bStarted = false;
};

MMRESULT waveInOpen(HWAVEIN* phWaveIn, int nDeviceId, const WAVEFORMATEX* pFormat,
                    WaveInCallback pfnCallback, uintptr_t dwInstance)
{
    if (!phWaveIn || !pFormat || !pfnCallback)
        return MMSYSERR_INVALPARAM;
    if (nDeviceId < WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    if (pFormat->wFormatTag != WAVE_FORMAT_PCM || pFormat->nChannels < 1 ||
        pFormat->nChannels > 2 || (pFormat->wBitsPerSample != 8 && pFormat->wBitsPerSample != 16))
        return WAVERR_BADFORMAT;

    auto pCapture = std::shared_ptr<SCapture>(new (std::nothrow) SCapture);
    tagWaveIn* pWaveIn = new (std::nothrow) tagWaveIn;
    if (!pCapture || !pWaveIn)
    {
        delete pWaveIn;
        return MMSYSERR_NOMEM;
    }
    static std::once_flag quieted;
    std::call_once(quieted, [] { snd_lib_error_set_handler(&QuietAlsaErrors); });

    const std::string name = waveInDeviceName(nDeviceId);
    bool bTimedOut;
    int nError = OpenCaptureDevice(name, &pCapture->pPcm, &bTimedOut);
    if (nError < 0)
    {
        pCapture->pPcm = nullptr;
        delete pWaveIn;
        t_LastOpenError = name + ": " +
                          (bTimedOut ? "no answer within " + std::to_string(kOpenWaitMs) + " ms"
                                     : std::string(snd_strerror(nError)));
        return MapAlsaOpenError(nError);
    }
    nError = snd_pcm_set_params(
        pCapture->pPcm, pFormat->wBitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8,
        SND_PCM_ACCESS_RW_INTERLEAVED, pFormat->nChannels, pFormat->nSamplesPerSec, 1, 500000);
    if (nError < 0)
    {
        delete pWaveIn;
        t_LastOpenError = name + ": " + snd_strerror(nError);
        return nError == -ENOMEM ? MMSYSERR_NOMEM : WAVERR_BADFORMAT;
    }
    t_LastOpenError.clear();
    pCapture->pfnCallback = pfnCallback;
    pCapture->dwInstance = dwInstance;
    pCapture->hWaveIn = pWaveIn;
    pCapture->nFrameBytes = pFormat->nChannels * (pFormat->wBitsPerSample / 8);
    pWaveIn->pCapture = std::move(pCapture);
    *phWaveIn = pWaveIn;
    return MMSYSERR_NOERROR;
}

const char* waveInLastOpenError()
{
    return t_LastOpenError.c_str();
}

std::string waveInDeviceName(int nDeviceId)
{
    return nDeviceId == WAVE_MAPPER ? "default" : "plughw:" + std::to_string(nDeviceId);
}

MMRESULT waveInPrepareHeader(HWAVEIN hWaveIn, WAVEHDR* pHeader)
{
    if (!hWaveIn)
        return MMSYSERR_INVALHANDLE;
    if (!pHeader || !pHeader->lpData)
        return MMSYSERR_INVALPARAM;
    pHeader->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN hWaveIn, WAVEHDR* pHeader)
{
    if (!hWaveIn)
        return MMSYSERR_INVALHANDLE;
    if (!pHeader)
        return MMSYSERR_INVALPARAM;
    if (pHeader->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    pHeader->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN hWaveIn, WAVEHDR* pHeader)
{
    if (!hWaveIn)
        return MMSYSERR_INVALHANDLE;
    if (!pHeader || !pHeader->lpData || pHeader->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    if (!(pHeader->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    SCapture& capture = *hWaveIn->pCapture;
    std::lock_guard<std::mutex> lock(capture.Lock);
    pHeader->dwBytesRecorded = 0;
    pHeader->dwFlags = (pHeader->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    capture.Queue.push_back(pHeader);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN hWaveIn)
{
    if (!hWaveIn)
        return MMSYSERR_INVALHANDLE;
    if (hWaveIn->bStarted)
        return MMSYSERR_NOERROR;
    const int nError = snd_pcm_start(hWaveIn->pCapture->pPcm);
    if (nError < 0 && nError != -EBADFD)
        return MapAlsaError(nError);
    try
    {
        hWaveIn->Thread = std::thread(CaptureLoop, hWaveIn->pCapture);
    }
    catch (const std::system_error&)
    {
        return MMSYSERR_NOMEM;
    }
    hWaveIn->bStarted = true;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN hWaveIn)
{
    if (!hWaveIn)
        return MMSYSERR_INVALHANDLE;
    SCapture& capture = *hWaveIn->pCapture;
    {
        std::lock_guard<std::mutex> lock(capture.Lock);
        capture.bStop = true;
        while (!capture.Queue.empty())
        {
            WAVEHDR* pHeader = capture.Queue.front();
            capture.Queue.pop_front();
            pHeader->dwFlags = (pHeader->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            capture.pfnCallback(hWaveIn, WIM_DATA, capture.dwInstance,
                                reinterpret_cast<uintptr_t>(pHeader), 0);
        }
    }
    if (hWaveIn->Thread.joinable())
    {
        std::unique_lock<std::mutex> lock(capture.ExitLock);
        if (capture.Exited.wait_for(lock, std::chrono::milliseconds(kThreadExitWaitMs),
                                    [&] { return capture.bExited; }))
        {
            lock.unlock();
            hWaveIn->Thread.join();
        }
        else
        {
            // Held up inside the device: it stops delivering (the stop flag is set)
            // and closes the device itself when it gets out.
            lock.unlock();
            hWaveIn->Thread.detach();
        }
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN hWaveIn)
{
    if (!hWaveIn)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> lock(hWaveIn->pCapture->Lock);
        if (!hWaveIn->pCapture->Queue.empty())
            return WAVERR_STILLPLAYING;
    }
    if (hWaveIn->Thread.joinable())
        waveInReset(hWaveIn);
    delete hWaveIn; // the device closes with the last owner of its state
    return MMSYSERR_NOERROR;
}
