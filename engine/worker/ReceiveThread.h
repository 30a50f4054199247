// The receiver engine: the one object behind the library's exports. It owns the
// demodulator and the spectrum analyser for its whole life, and for each run a sample
// source and a sample buffer, which a worker thread of its own drives pass by pass.
//
// Each run's worker works on a run record of its own (its sources, buffer, stop flag
// and thread). A stop that gives up waiting hands the record over to the worker, which
// then posts nothing more and releases the record itself when it ends, as does a run
// that ends by itself; a later start gets a fresh record, and the engine's destruction
// waits for such runs to finish.
#pragma once

#include "WaveFormat.h"
#include "quadrel.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

class CDemodulator;
class CSpectrum;
class CSoundIn;
class CWaveFileIn;
class CWinThread;
struct SReceiveRun;

class CReceiveThread
{
public:
    static constexpr int kSourceSoundCard = 0;
    static constexpr int kSourceWaveFile = 1;
    static constexpr int kStartWaitPolls = 50; // of 100 ms: the start's 5 s wait
    static constexpr int kStopWaitMs = 2500;
    static constexpr int kPassMs = 256; // audio time of one pass

    CReceiveThread();
    virtual ~CReceiveThread();

    CReceiveThread(const CReceiveThread&) = delete;
    CReceiveThread& operator=(const CReceiveThread&) = delete;

    bool CreateObjects();
    int StartReceive(HWND hWnd, int nSource);
    void StopReceive();
    int OpenWaveFile(const char* pszPath);
    int ReadSpectrum(int* pDst, int nFirst, int nLast);
    void SetFFTParams(int nCount, double dFullScale, int nRefDb);
    void GetErrorText(std::string& text);

    void SetCaptureDevice(int nDeviceId) { m_nCaptureDevice.store(nDeviceId); }
    int GetVersion() const { return m_nVersion; }
    int GetStatus() const { return m_nStatus.load(); }
    CDemodulator* Demodulator() { return m_pDemodulator; }

    // Writes "CorData.prn" in the current directory: the carrier search's correlation
    // table, 231 lines "index,value".
    void DumpCorrelation();

private:
    enum class EPass
    {
        Read,    // the sample buffer holds the next pass
        Stopped, // the stop came while waiting
        Ended,   // the file's data is used up
        Failed,  // the source failed; the error is set
    };

    static unsigned WorkerEntry(void* pParam);
    unsigned Run(SReceiveRun& run);
    int OpenSource(SReceiveRun& run);
    EPass ReadPass(SReceiveRun& run);
    void PostStatus(SReceiveRun& run, int nStatus);
    void SetError(SReceiveRun* pRun, int nCode);
    void ReleaseSources(SReceiveRun& run);
    void DetachRunLocked(SReceiveRun& run);
    void DetachRun(SReceiveRun& run);
    void FinishRun(SReceiveRun& run);
    bool WaitForDetachedRuns(int nTimeoutMs);

    int m_nVersion = 16;
    std::atomic<int> m_nCaptureDevice{-1};
    CDemodulator* m_pDemodulator = nullptr;
    std::atomic<int> m_bStop{0}; // set by a stop, cleared by a start
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bSpectrumFed{0};
    std::string m_ErrorText;
    std::atomic<int> m_nStatus{-1};
    unsigned m_nWaveSampleCount = 0;
    std::string m_WavePath;
    double* m_pSamples = nullptr;     // for the next run
    CSoundIn* m_pSoundIn = nullptr;   // for the next run
    CWaveFileIn* m_pWaveIn = nullptr; // for the next run
    CSpectrum* m_pSpectrum = nullptr;
    std::atomic<HWND> m_hTargetWnd{nullptr};
    WAVEFORMATEX m_CaptureFormat{};
    std::mutex m_EngineLock; // every call into the spectrum analyser
    std::mutex m_ErrorLock;  // the error text

    std::mutex m_RunLock; // the run record hand-over below
    std::condition_variable m_DetachedRunEnded;
    SReceiveRun* m_pRun = nullptr; // the current run, null when none
    int m_nDetachedRuns = 0;       // runs still ending that release themselves
};
