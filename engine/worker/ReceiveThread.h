// The receiver engine: the one object behind the library's exports. It owns the
// demodulator and the spectrum analyser for its whole life; each start makes a run
// (ReceiveRun.h) with its own worker thread, sample source and buffer, which the engine
// and the worker share. The engine's status, running flag and error text are those of
// its current run, the one started last; a stop lets go of the current run, and the
// engine's destruction waits for every run to end.
#pragma once

#include "WaveFileWriter.h"
#include "WaveFormat.h"
#include "coded/CodedFrame.h"
#include "demod/PassResult.h"
#include "format/BeaconFormat.h"
#include "quadrel.h"
#include "worker/HostQueue.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class CCodedFrameReceiver;
class CBeaconTracker;
class CLookBack;
class CDemodulator;
class CSpectrum;
class CReceiveRun;

class CReceiveThread
{
public:
    static constexpr int kSourceSoundCard = 0;
    static constexpr int kSourceWaveFile = 1;
    static constexpr int kStartWaitMs = 5000; // for the worker's first report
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
    // The pace of a recording's passes as a share of the audio's time, 0 to 1 (1, the
    // default: the audio's own pace). A running recording takes it from its next pass on.
    void SetPlaybackPace(double dPace) { m_dPlaybackPace.store(dPace); }
    int GetStatus();
    bool IsRunning();
    CDemodulator* Demodulator() { return m_pDemodulator.get(); }
    CBeaconTracker* Tracker() { return m_pTracker.get(); }

    // The blocks and coded frames the runs announced, for the host's reads.
    static constexpr int kHostQueueDepth = 8;
    using CBlockQueue = CHostQueue<SCompletedBlock, kHostQueueDepth>;
    using CCodedFrameQueue = CHostQueue<SCodedFrame, kHostQueueDepth>;
    CBlockQueue& Blocks() { return m_Blocks; }
    CCodedFrameQueue& CodedFrames() { return m_CodedFrames; }

    // Writes the carrier search's correlation table, 231 lines "index,value", into the
    // correlation file: "CorData.prn" in the current directory unless the host chose
    // another or none.
    void DumpCorrelation();
    // pszPath null or empty: no file. False, nothing changed, when memory ran out.
    bool SetCorrelationFile(const char* pszPath);

    // Creates pszPath, a WAV file that the next run started writes what it hears into;
    // null ends the recording of the run going on and forgets one not yet begun. False,
    // errno telling why, when the file cannot be created.
    bool SetInputRecording(const char* pszPath);

    // Waits until every run but the current one has ended and released what it held;
    // false when some are left after nTimeoutMs.
    bool WaitForFormerRuns(int nTimeoutMs);

protected:
    // Called on a worker whose run has just ended by itself (its source failed or its
    // recording is played), before it makes its last reports: from here on a start
    // begins a new run.
    virtual void RunEndedItself() {}

private:
    friend class CReceiveRun;

    enum class EPass
    {
        Read,    // the sample buffer holds the next pass
        Stopped, // the stop came while waiting
        Ended,   // the file's data is used up
        Failed,  // the source failed; the error is set
    };

    static unsigned WorkerEntry(void* pParam);
    unsigned Run(CReceiveRun& run);
    int OpenSource(CReceiveRun& run);
    EPass ReadPass(CReceiveRun& run);
    // Waits until a recording's next pass is due; true when the stop came first.
    bool WaitForPlaybackPass(CReceiveRun& run);
    // Ends a run whose source failed: "CorData.prn" if it was running, then the error.
    void FailRun(CReceiveRun& run, int nCode);
    // Makes pRun the current run; returns the one it replaces.
    std::shared_ptr<CReceiveRun> ReplaceRunLocked(std::shared_ptr<CReceiveRun> pRun);

    // Kept by every run from its creation to its destruction.
    void RunCreated();
    void RunDestroyed();

    std::atomic<int> m_nCaptureDevice{-1}; // stored by every sound start; each opening takes it
    std::atomic<double> m_dPlaybackPace{1.0};
    std::unique_ptr<CDemodulator> m_pDemodulator;
    std::unique_ptr<CSpectrum> m_pSpectrum;
    std::unique_ptr<CCodedFrameReceiver> m_pCoded; // the worker's alone
    CBlockQueue m_Blocks;
    CCodedFrameQueue m_CodedFrames;
    std::unique_ptr<CBeaconTracker> m_pTracker;
    std::unique_ptr<CLookBack> m_pLookBack; // the worker's alone
    std::string m_WavePath;
    WAVEFORMATEX m_CaptureFormat{
        WAVE_FORMAT_PCM, 1, BeaconFormat::kSampleRate, 2 * BeaconFormat::kSampleRate, 2, 16, 0};
    std::mutex m_EngineLock; // every call into the spectrum analyser
    std::mutex m_DumpLock;   // the correlation file's name and its writing
    std::string m_CorrelationFile = "CorData.prn";

    // The current run, the error text of the runs before it and the count of runs alive.
    // Never held while a run is destroyed or a run's report lock is taken.
    std::mutex m_RunLock;
    std::condition_variable m_RunDestroyed;
    std::shared_ptr<CReceiveRun> m_pRun;
    const char* m_pszErrorText = "";
    int m_nRuns = 0;
    std::unique_ptr<CWaveFileWriter> m_pNextRecording; // for the next run started
};
