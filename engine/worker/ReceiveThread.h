// The receiver engine: the one object behind the library's exports. It owns the
// demodulator and the spectrum analyser for its whole life, and for each run a sample
// source and a sample buffer, which a worker thread of its own drives pass by pass.
//
// Each run's worker works on a run record of its own (its sources, buffer, stop flag
// and thread). A stop that gives up waiting hands the record over to the worker, which
// then posts nothing more and releases the record itself when it ends, as does a run
// that ends by itself; a later start gets a fresh record, and the engine's destruction
// waits for such runs to finish. Each start counts a generation: a run that is still
// ending when a newer one has started leaves the status, the running flag, the error
// text and the host's messages to the newer run.
#pragma once

#include "WaveFormat.h"
#include "format/BeaconFormat.h"
#include "quadrel.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

class CBeaconTracker;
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
    static constexpr int kPassMs = BeaconFormat::kPassMs; // audio time of one pass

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
    bool IsRunning() const { return m_bRunning.load() != 0; }
    CDemodulator* Demodulator() { return m_pDemodulator; }
    CBeaconTracker* Tracker() { return m_pTracker; }

    // Writes "CorData.prn" in the current directory: the carrier search's correlation
    // table, 231 lines "index,value".
    void DumpCorrelation();

    // Waits until every run that ended by itself, or that a stop gave up on, has
    // released what it held; false when some are left after nTimeoutMs.
    bool WaitForDetachedRuns(int nTimeoutMs);

protected:
    // Called on a worker whose run has just ended by itself (its source failed or its
    // recording is played), before it makes its last reports: from here on a start
    // begins a new run.
    virtual void RunDetachedItself() {}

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
    bool ReportsLocked(const SReceiveRun& run) const;
    void PostStatus(SReceiveRun& run, int nStatus);
    void PostStatusLocked(SReceiveRun& run, int nStatus);
    void SetError(SReceiveRun& run, int nCode);
    // Ends a running run whose source failed: "CorData.prn", then the error.
    void FailRun(SReceiveRun& run, int nCode);
    void ReleaseSources(SReceiveRun& run);
    bool DetachRunLocked(SReceiveRun& run);
    void DetachRun(SReceiveRun& run);
    void FinishRun(SReceiveRun& run);

    int m_nVersion = 16;
    std::atomic<int> m_nCaptureDevice{-1}; // stored by every sound start; each opening takes it
    CDemodulator* m_pDemodulator = nullptr;
    CBeaconTracker* m_pTracker = nullptr;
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
    std::mutex m_DumpLock;   // the writing of "CorData.prn"

    // Taken before m_ErrorLock, never before m_RunLock: a start's generation count and
    // its reset of the status words, and every report a run makes to the engine.
    std::mutex m_ReportLock;
    unsigned m_nGeneration = 0;

    std::mutex m_RunLock; // the run record hand-over below
    std::condition_variable m_DetachedRunEnded;
    SReceiveRun* m_pRun = nullptr; // the current run, null when none
    int m_nDetachedRuns = 0;       // runs still ending that release themselves
};
