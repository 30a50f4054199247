// One reception from its start to its end: the worker thread that runs it, its sample
// source and buffer, where its reports go and what it has reported (status, running flag,
// error text). The engine and the run's worker share the run; the engine publishes only
// the state of its current run, so a run that is still ending when a newer one has
// started writes only into itself. And once the engine has let go of a run (a newer run
// has started, or a stop has given up on its worker), the run is silenced: from then on
// its reports reach no window.
//
// A run is active until either a stop claims it or it ends by itself (its source failed,
// its recording is played); whichever comes first decides, the other finds it no longer
// active.
#pragma once

#include "WaveFileWriter.h"
#include "WaveFormat.h"
#include "WorkerThread.h"
#include "demod/PassResult.h"
#include "quadrel.h"
#include "sources/SoundIn.h"
#include "sources/WaveFileIn.h"
#include "worker/ReceivePass.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class CReceiveThread;

// What a run's worker reads its samples from and into.
struct SRunInput
{
    int bFileMode = 0;
    std::string WavePath;
    WAVEFORMATEX Format{};
    std::unique_ptr<CSoundIn> pSoundIn;   // sound mode
    std::unique_ptr<CWaveFileIn> pWaveIn; // file mode
    // Silence until the first read: a capture restart on the first pass goes on with it.
    std::unique_ptr<double[]> pSamples;
    std::unique_ptr<SPassResult> pResult;
    // What the demodulator gets, pass by pass, when the host asked for a recording.
    std::unique_ptr<CWaveFileWriter> pRecording;
    std::atomic<int> bSpectrumFed{0}; // cleared by the host's spectrum read (SpectrumRead)
    std::chrono::steady_clock::time_point NextPass; // file mode's pacing: the last pass's time
};

class CReceiveRun final : public CPassReports
{
public:
    // A run of engine reporting to hWnd, with everything it holds allocated; null when
    // memory ran out. pszErrorText (static): the error text to show until the run has one.
    static std::shared_ptr<CReceiveRun> Create(CReceiveThread& engine, int bFileMode,
                                               const std::string& wavePath,
                                               const WAVEFORMATEX& format, HWND hWnd,
                                               const char* pszErrorText);
    // Use Create.
    CReceiveRun(CReceiveThread& engine, HWND hWnd, const char* pszErrorText);
    ~CReceiveRun();

    CReceiveRun(const CReceiveRun&) = delete;
    CReceiveRun& operator=(const CReceiveRun&) = delete;

    CReceiveThread& Engine() const { return m_Engine; }
    SRunInput& Input() { return m_Input; }

    // The worker: created suspended (false when it cannot be), then started with a
    // reference to this run, which its entry function takes over by TakeWorkerReference.
    bool CreateWorker(CWinThread::EntryFunction pfnEntry);
    void StartWorker(std::shared_ptr<CReceiveRun> pSelf);
    std::shared_ptr<CReceiveRun> TakeWorkerReference() { return std::move(m_pWorkerReference); }
    // True once the worker's thread has ended, waiting at most nTimeoutMs.
    bool WaitForWorker(int nTimeoutMs) { return m_pThread->Wait(nTimeoutMs); }

    bool IsActive() const { return m_nLife.load() == kActive; }
    // A stop claims the run: false when it is no longer active.
    bool ClaimForStop();
    // The claimed run stops: not running any more, the stop flag set, its waits woken.
    void RaiseStop();
    bool StopRaised() const { return m_bStop.load() != 0; }
    // Waits up to nTimeoutMs, or until the time, for the stop; true when it came.
    bool WaitForStop(int nTimeoutMs);
    bool WaitForStopUntil(std::chrono::steady_clock::time_point until);
    // Waits until the host has read the spectrum that the worker fed last, or until the
    // stop; true when the stop came.
    bool WaitForSpectrumRead();
    // The host has read the spectrum: the worker may feed it the next pass.
    void SpectrumRead();
    // The run ends by itself: false when a stop has claimed it first.
    bool EndItself();

    // WM_RX_BLOCK and WM_RX_CODED_FRAME to the window of the run's start, the others to the target
    // window, which a start while the run is active redirects.
    void Post(unsigned int nMessage, WPARAM wParam) override;
    // Into the engine's queues for the host, unless the run is silenced.
    void Keep(const SCompletedBlock& block) override;
    void Keep(const SCodedFrame& frame) override;
    // Stores the status and posts WM_RX_STATUS when it changed.
    void ReportStatus(int nStatus);
    // Stores the error's text and status; posts the status while running.
    void ReportError(int nCode);
    // Later updates and statuses go to hWnd.
    void Redirect(HWND hWnd) { m_hTargetWnd.store(hWnd); }
    // From now on nothing is posted: a post that has begun may still be made, a later
    // one is not. Never waits, so a worker stuck in a host's notifier cannot hold it up.
    void Silence() { m_bSilenced.store(true); }
    // Waits up to nTimeoutMs for the first status, posted to the host when one is due, or
    // for the stop; true when either came.
    bool WaitForFirstReport(int nTimeoutMs);
    // The status of the first report, -1 before it.
    int FirstReportedStatus();

    int Status() const { return m_nStatus.load(); }
    const char* ErrorText() const { return m_pszErrorText.load(); }
    bool IsRunning() const { return m_bRunning.load() != 0; }
    void SetRunning() { m_bRunning.store(1); }

    // The host ended the recording of what the run hears: the worker closes it at its next
    // pass.
    void EndRecording() { m_bEndRecording.store(true); }
    bool RecordingEnded() const { return m_bEndRecording.load(); }

    // Closes and frees the source and the buffers; not running any more.
    void ReleaseInput();

private:
    // The status or error nStatus has been stored and, when due, posted.
    void ReportMade(int nStatus);

    enum
    {
        kActive,
        kStopped,
        kEndedItself,
    };

    CReceiveThread& m_Engine;
    SRunInput m_Input;
    std::unique_ptr<CWinThread> m_pThread;
    std::shared_ptr<CReceiveRun> m_pWorkerReference; // until the worker takes it
    std::atomic<int> m_nLife{kActive};
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_nStatus{-1};              // -1 until the first report
    std::atomic<const char*> m_pszErrorText{""}; // static texts of the error table
    std::atomic<HWND> m_hTargetWnd;
    const HWND m_hBlockWnd;

    std::atomic<bool> m_bSilenced{false};
    std::atomic<bool> m_bEndRecording{false};
    // The status, the stop flag and the host's spectrum read against the waits for them:
    // the start's for the first report, the worker's between the passes of a recording.
    // Never held while posting: the host's notifier runs on the posting thread.
    std::mutex m_ReportLock;
    std::condition_variable m_Reported;
    int m_nFirstReported = -1;
    std::condition_variable m_WorkerWake; // the stop or the host's spectrum read
};
