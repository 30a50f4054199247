#include "ReceiveThread.h"

#include "WorkerThread.h"
#include "demod/DebugValues.h"
#include "demod/Demodulator.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "sources/SoundIn.h"
#include "sources/SourceErrors.h"
#include "sources/WaveFileIn.h"
#include "spectrum/CarrierTemplate.h"
#include "spectrum/Spectrum.h"
#include "worker/ErrorTable.h"
#include "worker/ReceivePass.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

constexpr int kSampleBufferLen = 16384;
constexpr int kDetachedRunWaitMs = 10000;

bool IsReceiverFormat(const WAVEFORMATEX& format)
{
    return format.nChannels == 1 && format.nSamplesPerSec == BeaconFormat::kSampleRate &&
           format.wBitsPerSample == 16 && format.nBlockAlign == 2;
}

} // namespace

// One run's own state. Its sources and buffer are taken over from the engine at the
// start, so that a worker that outlives its stop keeps what it still uses.
struct SReceiveRun
{
    CReceiveThread* pEngine = nullptr;
    CWinThread* pThread = nullptr;
    int bFileMode = 0;
    std::atomic<int> bStop{0};
    CAutoResetEvent StopEvent;
    std::atomic<int> bSilent{0}; // a stop gave up on this run: it reports nothing more
    unsigned nGeneration = 0;    // the engine's start count when this run began
    bool bRetired = false;       // under the engine's run lock
    bool bFinished = false;      // under the engine's run lock
    bool bSelfOwned = false;     // under the engine's run lock: ended itself, releases itself
    CSoundIn* pSoundIn = nullptr;
    CWaveFileIn* pWaveIn = nullptr;
    double* pSamples = nullptr;
    std::string WavePath;
    WAVEFORMATEX Format{};
    std::chrono::steady_clock::time_point NextPass;
};

CReceiveThread::CReceiveThread() = default;

CReceiveThread::~CReceiveThread()
{
    StopReceive();
    const bool bAllEnded = WaitForDetachedRuns(kDetachedRunWaitMs);
    delete m_pSoundIn;
    delete m_pWaveIn;
    delete[] m_pSamples;
    if (!bAllEnded)
        return; // a worker that never ended may still use them: keep them
    delete m_pSpectrum;
    delete m_pDemodulator;
    delete m_pTracker;
}

bool CReceiveThread::CreateObjects()
{
    m_CaptureFormat = WAVEFORMATEX{
        WAVE_FORMAT_PCM, 1, BeaconFormat::kSampleRate, 2 * BeaconFormat::kSampleRate, 2, 16, 0};

    delete m_pSoundIn;
    m_pSoundIn = new (std::nothrow) CSoundIn;
    if (!m_pSoundIn)
        return false;
    if (!m_pSpectrum)
    {
        m_pSpectrum = new (std::nothrow) CSpectrum;
        if (!m_pSpectrum)
            return false;
    }
    if (!m_pSpectrum->IsReady())
        return false;
    if (!m_pDemodulator)
    {
        m_pDemodulator = new (std::nothrow) CDemodulator;
        if (!m_pDemodulator)
            return false;
    }
    if (!m_pTracker)
    {
        m_pTracker = new (std::nothrow) CBeaconTracker;
        if (!m_pTracker)
            return false;
    }
    delete[] m_pSamples;
    // Silence until the first read: a capture restart on the first pass goes on with it.
    m_pSamples = new (std::nothrow) double[kSampleBufferLen]();
    return m_pSamples != nullptr;
}

int CReceiveThread::StartReceive(HWND hWnd, int nSource)
{
    m_hTargetWnd.store(hWnd);

    bool bRunning;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        bRunning = m_pRun != nullptr;
    }
    if (!bRunning)
    {
        if ((!m_pSoundIn || !m_pSpectrum || !m_pSamples) && !CreateObjects())
            return RXS_ERR_NO_MEMORY;

        SReceiveRun* pRun = new (std::nothrow) SReceiveRun;
        if (!pRun)
            return RXS_ERR_NO_MEMORY;
        {
            // From here on a run that is still ending by itself reports nothing more.
            std::lock_guard<std::mutex> lock(m_ReportLock);
            pRun->nGeneration = ++m_nGeneration;
            m_bRunning.store(0);
            m_nStatus.store(-1);
            m_bStop.store(0);
        }
        pRun->pEngine = this;
        pRun->bFileMode = nSource;
        pRun->pSoundIn = m_pSoundIn;
        pRun->pWaveIn = m_pWaveIn;
        pRun->pSamples = m_pSamples;
        pRun->WavePath = m_WavePath;
        pRun->Format = m_CaptureFormat;

        pRun->pThread = CWinThread::BeginSuspended(&CReceiveThread::WorkerEntry, pRun);
        if (!pRun->pThread)
        {
            delete pRun;
            return RXS_ERR_NO_WORKER;
        }
        m_pSoundIn = nullptr;
        m_pWaveIn = nullptr;
        m_pSamples = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_RunLock);
            m_pRun = pRun;
        }
        pRun->pThread->Resume();

        for (int n = 0; n < kStartWaitPolls && m_nStatus.load() == -1 && !m_bStop.load(); ++n)
            Sleep(100);
    }
    Sleep(100);
    const int nStatus = m_nStatus.load();
    return nStatus >= 0 ? nStatus : 0;
}

void CReceiveThread::StopReceive()
{
    SReceiveRun* pRun;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        pRun = m_pRun;
        m_pRun = nullptr;
    }
    if (!pRun)
        return;

    DumpCorrelation();
    m_bRunning.store(0);
    m_bStop.store(1);
    pRun->bStop.store(1);
    pRun->StopEvent.Set();

    if (!pRun->pThread->Wait(kStopWaitMs))
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        if (!pRun->bFinished)
        {
            // Still inside a pass: leave the run to its worker, which releases it.
            pRun->bRetired = true;
            ++m_nDetachedRuns;
            std::lock_guard<std::mutex> reportLock(m_ReportLock);
            pRun->bSilent.store(1);
            m_nStatus.store(-1);
            return;
        }
    }
    pRun->pThread->Wait(-1); // it has finished its run and is returning
    delete pRun->pThread;
    ReleaseSources(*pRun);
    delete pRun;
    m_nStatus.store(-1);
}

unsigned CReceiveThread::WorkerEntry(void* pParam)
{
    SReceiveRun& run = *static_cast<SReceiveRun*>(pParam);
    CReceiveThread& engine = *run.pEngine;
    const unsigned nExitCode = engine.Run(run);
    engine.FinishRun(run);
    return nExitCode;
}

bool CReceiveThread::DetachRunLocked(SReceiveRun& run)
{
    if (m_pRun != &run)
        return false;
    m_pRun = nullptr;
    run.bSelfOwned = true;
    ++m_nDetachedRuns;
    return true;
}

void CReceiveThread::DetachRun(SReceiveRun& run)
{
    bool bDetached;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        bDetached = DetachRunLocked(run);
    }
    if (bDetached)
        RunDetachedItself();
}

void CReceiveThread::FinishRun(SReceiveRun& run)
{
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        DetachRunLocked(run);
        run.bFinished = true;
        // A stopped run belongs to the stop, which waits for this thread.
        if (!run.bSelfOwned && !run.bRetired)
            return;
    }
    ReleaseSources(run);
    run.pThread->ReleaseWhenEnded();
    delete &run;
    // Last: the engine may be destroyed as soon as no detached run is left.
    std::lock_guard<std::mutex> lock(m_RunLock);
    --m_nDetachedRuns;
    m_DetachedRunEnded.notify_all();
}

bool CReceiveThread::WaitForDetachedRuns(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_RunLock);
    return m_DetachedRunEnded.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                                       [this] { return m_nDetachedRuns == 0; });
}

unsigned CReceiveThread::Run(SReceiveRun& run)
{
    Sleep(50);
    m_bSpectrumFed.store(0);

    int nCode = OpenSource(run);
    if (nCode != 0)
    {
        // The run ends itself: it is no longer the engine's before anyone hears why.
        DetachRun(run);
        SetError(run, nCode);
        ReleaseSources(run);
        return 3;
    }
    {
        std::lock_guard<std::mutex> lock(m_EngineLock);
        m_pSpectrum->Clear();
    }
    m_pDemodulator->Init(BeaconFormat::kSampleRate, kPassSamples, m_hTargetWnd.load());
    m_pTracker->Start();
    {
        std::lock_guard<std::mutex> lock(m_ReportLock);
        if (ReportsLocked(run))
            m_bRunning.store(1);
        PostStatusLocked(run, RXS_LOOKING_FOR_SIGNAL);
    }
    Sleep(50);

    const SReceiveObjects objects{m_pDemodulator, m_pSpectrum, &m_EngineLock, &m_bSpectrumFed,
                                  m_pTracker};
    run.NextPass = std::chrono::steady_clock::now();
    while (!run.bStop.load())
    {
        const EPass pass = ReadPass(run);
        if (pass == EPass::Stopped)
            break;
        if (pass == EPass::Failed)
        {
            ReleaseSources(run);
            return 3;
        }
        // A stop that came while the source was waited for ends the run here, before the
        // demodulator is touched again.
        if (run.bStop.load())
            break;
        if (pass == EPass::Ended)
        {
            // The recording is done: the run ends itself, and only once it is no longer
            // the engine's does the host hear of it, so a stop that follows is harmless.
            DetachRun(run);
            ReleaseSources(run);
            PostStatus(run, RXS_END_OF_DATA);
            return 4;
        }
        PostStatus(run, RunReceivePass(objects, run.pSamples, m_hTargetWnd.load()));
    }
    ReleaseSources(run); // also clears the running flag
    return 4;
}

int CReceiveThread::OpenSource(SReceiveRun& run)
{
    if (run.bFileMode)
    {
        if (!run.pWaveIn)
        {
            run.pWaveIn = new (std::nothrow) CWaveFileIn;
            if (!run.pWaveIn)
                return kErrNoMemory;
        }
        unsigned nCount = 0;
        const int nCode =
            run.pWaveIn->Open(run.WavePath.c_str(), &run.Format, kPassSamples, &nCount);
        m_nWaveSampleCount = nCount;
        if (nCode != 0)
            return nCode;
        return IsReceiverFormat(run.Format) ? 0 : kErrBadFormat;
    }
    if (!run.pSoundIn)
        return kErrNoMemory;
    // The device stored last, also by a start while running: each opening takes it.
    return run.pSoundIn->Open(&run.Format, kPassSamples, m_nCaptureDevice.load());
}

CReceiveThread::EPass CReceiveThread::ReadPass(SReceiveRun& run)
{
    if (run.bFileMode)
    {
        // A recording plays at the pace of the audio it holds, one pass per 256 ms,
        // so the host sees what a live receiver would show.
        run.NextPass += std::chrono::milliseconds(kPassMs);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            run.NextPass - std::chrono::steady_clock::now());
        if (wait.count() > 0 && run.StopEvent.Wait(static_cast<int>(wait.count())))
            return EPass::Stopped;
        const int nRead = run.pWaveIn->Read(run.pSamples, kPassSamples);
        if (nRead == kPassSamples)
            return EPass::Read;
        if (nRead == 0)
            return EPass::Ended;
        FailRun(run, run.pWaveIn->LastError());
        return EPass::Failed;
    }

    if (run.pSoundIn->Read(run.pSamples, kPassSamples) == kPassSamples)
        return EPass::Read;
    int nCode = run.pSoundIn->LastError();
    if (nCode == kErrOverflow || nCode == kErrTimeout)
    {
        // Capture fell behind: start it afresh and go on with the samples the buffer
        // still holds from the last pass.
        run.pSoundIn->Close();
        PostStatus(run, RXS_CPU_TOO_SLOW);
        nCode = OpenSource(run);
        if (nCode == 0)
            return EPass::Read;
    }
    run.pSoundIn->Close();
    FailRun(run, nCode);
    return EPass::Failed;
}

void CReceiveThread::FailRun(SReceiveRun& run, int nCode)
{
    DetachRun(run);
    bool bWasRunning;
    {
        std::lock_guard<std::mutex> lock(m_ReportLock);
        bWasRunning = ReportsLocked(run) && m_bRunning.load();
    }
    // The source stopped under a running receiver: its diagnostics are written as at a
    // stop, before the host hears of the failure and perhaps ends.
    if (bWasRunning)
        DumpCorrelation();
    SetError(run, nCode);
}

bool CReceiveThread::ReportsLocked(const SReceiveRun& run) const
{
    return !run.bSilent.load() && run.nGeneration == m_nGeneration;
}

void CReceiveThread::PostStatus(SReceiveRun& run, int nStatus)
{
    std::lock_guard<std::mutex> lock(m_ReportLock);
    PostStatusLocked(run, nStatus);
}

void CReceiveThread::PostStatusLocked(SReceiveRun& run, int nStatus)
{
    if (!ReportsLocked(run) || nStatus == m_nStatus.load())
        return;
    m_nStatus.store(nStatus);
    // Posted under the report lock, so that a start that follows is heard after it.
    PostMessageA(m_hTargetWnd.load(), WM_RX_STATUS, static_cast<WPARAM>(nStatus), 0);
}

void CReceiveThread::SetError(SReceiveRun& run, int nCode)
{
    std::lock_guard<std::mutex> reportLock(m_ReportLock);
    if (!ReportsLocked(run))
        return;
    const SEngineError error = LookupEngineError(nCode);
    {
        std::lock_guard<std::mutex> lock(m_ErrorLock);
        m_ErrorText = error.pszText;
    }
    if (m_bRunning.load())
        PostStatusLocked(run, error.nStatus);
    m_nStatus.store(error.nStatus);
}

void CReceiveThread::ReleaseSources(SReceiveRun& run)
{
    {
        std::lock_guard<std::mutex> lock(m_ReportLock);
        if (ReportsLocked(run))
            m_bRunning.store(0);
    }
    if (run.pSoundIn)
    {
        run.pSoundIn->Close();
        delete run.pSoundIn;
        run.pSoundIn = nullptr;
    }
    if (run.pWaveIn)
    {
        run.pWaveIn->Close();
        delete run.pWaveIn;
        run.pWaveIn = nullptr;
    }
    delete[] run.pSamples;
    run.pSamples = nullptr;
}

int CReceiveThread::OpenWaveFile(const char* pszPath)
{
    m_WavePath = pszPath ? pszPath : "";
    if (!m_pWaveIn)
    {
        m_pWaveIn = new (std::nothrow) CWaveFileIn;
        if (!m_pWaveIn)
            return kErrNoMemory;
    }
    // Probe into a record of its own: the capture format must stay the sound card's.
    WAVEFORMATEX format = m_CaptureFormat;
    unsigned nCount = 0;
    const int nCode = m_pWaveIn->Open(m_WavePath.c_str(), &format, 0, &nCount);
    m_nWaveSampleCount = nCount;
    if (nCode != 0)
        return nCode;
    return IsReceiverFormat(format) && nCount != 0 ? 0 : kErrBadFormat;
}

int CReceiveThread::ReadSpectrum(int* pDst, int nFirst, int nLast)
{
    if (m_bStop.load() || !m_pSpectrum)
    {
        for (int n = nFirst; n <= nLast; ++n)
            pDst[n] = 0;
        m_bSpectrumFed.store(0);
        return 0;
    }
    int bOverload;
    {
        std::lock_guard<std::mutex> lock(m_EngineLock);
        bOverload = m_pSpectrum->GetDisplayData(nFirst, nLast, pDst);
    }
    m_bSpectrumFed.store(0);
    return bOverload;
}

void CReceiveThread::SetFFTParams(int nCount, double dFullScale, int nRefDb)
{
    if (!m_pSpectrum)
        return;
    std::lock_guard<std::mutex> lock(m_EngineLock);
    m_pSpectrum->SetParams(nCount, dFullScale, nRefDb);
}

void CReceiveThread::GetErrorText(std::string& text)
{
    std::lock_guard<std::mutex> lock(m_ErrorLock);
    text = m_ErrorText;
}

void CReceiveThread::DumpCorrelation()
{
    // A stop and a run whose source fails at that moment may both dump: one at a time.
    std::lock_guard<std::mutex> dumpLock(m_DumpLock);
    std::FILE* pFile = std::fopen("CorData.prn", "w");
    if (!pFile)
        return;
    double table[kAfcTableLength];
    {
        std::lock_guard<std::mutex> lock(m_EngineLock);
        DebugValues().m_nValue.store(m_pSpectrum ? m_pSpectrum->FindCarrierPeak() : -1);
        if (m_pSpectrum)
            m_pSpectrum->CopyCorrelationTable(table);
        else
            std::memset(table, 0, sizeof(table));
    }
    for (int n = 0; n < kAfcTableLength; ++n)
        std::fprintf(pFile, "%d,%g\n", n, table[n]);
    std::fclose(pFile);
}
