#include "ReceiveThread.h"

#include "WorkerThread.h"
#include "coded/CodedFrameReceiver.h"
#include "demod/Demodulator.h"
#include "lock/BeaconTracker.h"
#include "quadrel.h"
#include "sources/SourceErrors.h"
#include "spectrum/CarrierTemplate.h"
#include "spectrum/Spectrum.h"
#include "worker/LookBack.h"
#include "worker/ReceivePass.h"
#include "worker/ReceiveRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

constexpr int kRunsEndWaitMs = 10000;

bool IsReceiverFormat(const WAVEFORMATEX& format)
{
    return format.nChannels == 1 && format.nSamplesPerSec == BeaconFormat::kSampleRate &&
           format.wBitsPerSample == 16 && format.nBlockAlign == 2;
}

} // namespace

CReceiveThread::CReceiveThread() = default;

CReceiveThread::~CReceiveThread()
{
    StopReceive();
    std::shared_ptr<CReceiveRun> pLast;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        pLast = std::move(m_pRun);
    }
    pLast.reset();

    std::unique_lock<std::mutex> lock(m_RunLock);
    if (!m_RunDestroyed.wait_for(lock, std::chrono::milliseconds(kRunsEndWaitMs),
                                 [this] { return m_nRuns == 0; }))
    {
        // A worker that never ended may still use them: keep them.
        static_cast<void>(m_pSpectrum.release());
        static_cast<void>(m_pDemodulator.release());
        static_cast<void>(m_pTracker.release());
        static_cast<void>(m_pLookBack.release());
    }
}

bool CReceiveThread::CreateObjects()
{
    // Memory running out is a failed start, not an exception.
    try
    {
        if (!m_pSpectrum)
            m_pSpectrum = std::make_unique<CSpectrum>();
        if (!m_pDemodulator)
            m_pDemodulator = std::make_unique<CDemodulator>();
        if (!m_pCoded)
            m_pCoded = std::make_unique<CCodedFrameReceiver>();
        if (!m_pTracker)
            m_pTracker = std::make_unique<CBeaconTracker>();
        if (!m_pLookBack)
            m_pLookBack = std::make_unique<CLookBack>();
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return m_pSpectrum->IsReady();
}

int CReceiveThread::StartReceive(HWND hWnd, int nSource)
{
    bool bActive;
    const char* pszErrorText;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        bActive = m_pRun && m_pRun->IsActive();
        if (bActive)
            m_pRun->Redirect(hWnd);
        // The new run shows the last error text until it has one of its own.
        pszErrorText = m_pRun ? m_pRun->ErrorText() : m_pszErrorText;
    }
    if (!bActive)
    {
        if ((!m_pSpectrum || !m_pDemodulator || !m_pCoded || !m_pTracker || !m_pLookBack) &&
            !CreateObjects())
            return RXS_ERR_NO_MEMORY;
        std::shared_ptr<CReceiveRun> pRun =
            CReceiveRun::Create(*this, nSource, m_WavePath, m_CaptureFormat, hWnd, pszErrorText);
        if (!pRun)
            return RXS_ERR_NO_MEMORY;
        if (!pRun->CreateWorker(&CReceiveThread::WorkerEntry))
            return RXS_ERR_NO_WORKER;

        std::shared_ptr<CReceiveRun> pFormer;
        {
            std::lock_guard<std::mutex> lock(m_RunLock);
            pFormer = ReplaceRunLocked(pRun);
        }
        if (pFormer)
        {
            // Not the engine's any more: it reports nothing, and should it still be
            // active (a start on another thread got here first), it stops.
            pFormer->Silence();
            if (pFormer->ClaimForStop())
                pFormer->RaiseStop();
            pFormer.reset();
        }
        pRun->StartWorker(pRun);
        // The host has the worker's first status before the start answers with it, even
        // when a recording played fast has moved on since.
        if (pRun->WaitForFirstReport(kStartWaitMs) && pRun->FirstReportedStatus() >= 0)
            return pRun->FirstReportedStatus();
    }
    const int nStatus = GetStatus();
    return nStatus >= 0 ? nStatus : 0;
}

std::shared_ptr<CReceiveRun> CReceiveThread::ReplaceRunLocked(std::shared_ptr<CReceiveRun> pRun)
{
    std::shared_ptr<CReceiveRun> pFormer = std::move(m_pRun);
    if (pFormer)
        m_pszErrorText = pFormer->ErrorText();
    m_pRun = std::move(pRun);
    return pFormer;
}

void CReceiveThread::StopReceive()
{
    std::shared_ptr<CReceiveRun> pRun;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        pRun = m_pRun;
    }
    if (!pRun || !pRun->ClaimForStop())
        return;

    DumpCorrelation();
    pRun->RaiseStop();
    // A worker still inside a pass after the wait keeps the run until it ends; it
    // reports nothing more.
    if (!pRun->WaitForWorker(kStopWaitMs))
        pRun->Silence();

    // Let go of outside the lock, as every run: its end takes the lock.
    std::shared_ptr<CReceiveRun> pStopped;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        if (m_pRun == pRun) // a start on another thread may have replaced it meanwhile
            pStopped = ReplaceRunLocked(nullptr);
    }
}

unsigned CReceiveThread::WorkerEntry(void* pParam)
{
    // The worker's own reference, released as it returns: should it be the last, the
    // run goes with it.
    const std::shared_ptr<CReceiveRun> pRun =
        static_cast<CReceiveRun*>(pParam)->TakeWorkerReference();
    return pRun->Engine().Run(*pRun);
}

void CReceiveThread::RunCreated()
{
    std::lock_guard<std::mutex> lock(m_RunLock);
    ++m_nRuns;
}

void CReceiveThread::RunDestroyed()
{
    std::lock_guard<std::mutex> lock(m_RunLock);
    --m_nRuns;
    m_RunDestroyed.notify_all();
}

bool CReceiveThread::WaitForFormerRuns(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_RunLock);
    return m_RunDestroyed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                                   [this] { return m_nRuns == (m_pRun ? 1 : 0); });
}

int CReceiveThread::GetStatus()
{
    std::lock_guard<std::mutex> lock(m_RunLock);
    return m_pRun ? m_pRun->Status() : -1;
}

bool CReceiveThread::IsRunning()
{
    std::lock_guard<std::mutex> lock(m_RunLock);
    return m_pRun && m_pRun->IsRunning();
}

unsigned CReceiveThread::Run(CReceiveRun& run)
{
    SRunInput& input = run.Input();

    int nCode = OpenSource(run);
    if (nCode != 0)
    {
        // The run ends itself: it is no longer the engine's to stop before anyone hears why.
        if (run.EndItself())
            RunEndedItself();
        run.ReportError(nCode);
        run.ReleaseInput();
        return 3;
    }
    {
        std::lock_guard<std::mutex> lock(m_EngineLock);
        m_pSpectrum->Clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        input.pRecording = std::move(m_pNextRecording);
    }
    m_pDemodulator->Init(BeaconFormat::kSampleRate, kPassSamples);
    m_pCoded->Reset();
    m_pTracker->Start();
    m_pLookBack->Start();
    run.SetRunning();
    run.ReportStatus(RXS_LOOKING_FOR_SIGNAL);

    const SReceiveObjects objects{m_pDemodulator.get(), m_pSpectrum.get(), &m_EngineLock,
                                  &input.bSpectrumFed,  m_pCoded.get(),    m_pTracker.get(),
                                  m_pLookBack.get()};
    input.NextPass = std::chrono::steady_clock::now();
    while (!run.StopRaised())
    {
        const EPass pass = ReadPass(run);
        if (pass == EPass::Stopped)
            break;
        if (pass == EPass::Failed)
        {
            run.ReleaseInput();
            return 3;
        }
        // A stop that came while the source was waited for ends the run here, before the
        // demodulator is touched again.
        if (run.StopRaised())
            break;
        if (pass == EPass::Ended)
        {
            // The recording is done: the run ends itself (unless a stop has just claimed
            // it), and only then does the host hear of it, so a stop that follows is
            // harmless.
            // What the look-back found last is reported before the end.
            while (ReportWaiting(objects, *input.pResult, run))
            {
            }
            if (!run.EndItself())
                break;
            RunEndedItself();
            run.ReleaseInput();
            run.ReportStatus(RXS_END_OF_DATA);
            return 4;
        }
        if (input.pRecording && run.RecordingEnded())
            input.pRecording.reset();
        if (input.pRecording)
            input.pRecording->Write(input.pSamples.get(), kPassSamples);
        run.ReportStatus(RunReceivePass(objects, input.pSamples.get(), *input.pResult, run));
    }
    run.ReleaseInput();
    return 4;
}

int CReceiveThread::OpenSource(CReceiveRun& run)
{
    SRunInput& input = run.Input();
    if (input.bFileMode)
    {
        unsigned nCount = 0;
        const int nCode =
            input.pWaveIn->Open(input.WavePath.c_str(), &input.Format, kPassSamples, &nCount);
        if (nCode != 0)
            return nCode;
        return IsReceiverFormat(input.Format) ? 0 : kErrBadFormat;
    }
    // The device stored last, also by a start while running: each opening takes it.
    return input.pSoundIn->Open(&input.Format, kPassSamples, m_nCaptureDevice.load());
}

CReceiveThread::EPass CReceiveThread::ReadPass(CReceiveRun& run)
{
    SRunInput& input = run.Input();
    if (input.bFileMode)
    {
        if (WaitForPlaybackPass(run))
            return EPass::Stopped;
        const int nRead = input.pWaveIn->Read(input.pSamples.get(), kPassSamples);
        if (nRead == kPassSamples)
            return EPass::Read;
        if (nRead == 0)
            return EPass::Ended;
        FailRun(run, input.pWaveIn->LastError());
        return EPass::Failed;
    }

    if (input.pSoundIn->Read(input.pSamples.get(), kPassSamples) == kPassSamples)
        return EPass::Read;
    int nCode = input.pSoundIn->LastError();
    if (nCode == kErrOverflow || nCode == kErrTimeout)
    {
        // Capture fell behind: start it afresh and go on with the samples the buffer
        // still holds from the last pass.
        input.pSoundIn->Close();
        run.ReportStatus(RXS_CPU_TOO_SLOW);
        nCode = OpenSource(run);
        if (nCode == 0)
            return EPass::Read;
    }
    input.pSoundIn->Close();
    FailRun(run, nCode);
    return EPass::Failed;
}

bool CReceiveThread::WaitForPlaybackPass(CReceiveRun& run)
{
    // A recording plays at the pace of the audio it holds, one pass per 256 ms, so the
    // host sees what a live receiver would show. At a faster pace a pass comes sooner,
    // yet not before the host has read the spectrum of the pass before, as it would have
    // live: the display and the carrier search see every pass.
    SRunInput& input = run.Input();
    const auto pass = std::chrono::milliseconds(kPassMs);
    const double dPace = m_dPlaybackPace.load();
    if (dPace >= 1.0)
    {
        input.NextPass += pass;
        return run.WaitForStopUntil(input.NextPass);
    }
    const auto due = input.NextPass +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(pass * dPace);
    if (run.WaitForStopUntil(due) || run.WaitForSpectrumRead())
        return true;
    input.NextPass = std::max(due, std::chrono::steady_clock::now());
    return false;
}

void CReceiveThread::FailRun(CReceiveRun& run, int nCode)
{
    if (run.EndItself())
    {
        const bool bWasRunning = run.IsRunning();
        RunEndedItself();
        // The source stopped under a running receiver: its diagnostics are written as
        // at a stop, before the host hears of the failure and perhaps ends.
        if (bWasRunning)
            DumpCorrelation();
    }
    run.ReportError(nCode);
}

int CReceiveThread::OpenWaveFile(const char* pszPath)
{
    m_WavePath = pszPath ? pszPath : "";
    // Probe into a record of its own: the capture format must stay the sound card's.
    CWaveFileIn probe;
    WAVEFORMATEX format = m_CaptureFormat;
    unsigned nCount = 0;
    const int nCode = probe.Open(m_WavePath.c_str(), &format, 0, &nCount);
    if (nCode != 0)
        return nCode;
    return IsReceiverFormat(format) && nCount != 0 ? 0 : kErrBadFormat;
}

bool CReceiveThread::SetInputRecording(const char* pszPath)
{
    std::unique_ptr<CWaveFileWriter> pRecording;
    if (pszPath)
    {
        pRecording.reset(new (std::nothrow) CWaveFileWriter);
        std::string error;
        if (!pRecording)
        {
            errno = ENOMEM;
            return false;
        }
        if (!pRecording->Open(pszPath, BeaconFormat::kSampleRate, 0, true, &error))
            return false;
    }
    std::shared_ptr<CReceiveRun> pRun;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        // One not yet begun is finished as it is, empty.
        std::swap(m_pNextRecording, pRecording);
        if (!pszPath)
            pRun = m_pRun;
    }
    if (pRun)
        pRun->EndRecording();
    return true;
}

int CReceiveThread::ReadSpectrum(int* pDst, int nFirst, int nLast)
{
    bool bStopped;
    {
        std::lock_guard<std::mutex> lock(m_RunLock);
        bStopped = !m_pRun || m_pRun->StopRaised();
    }
    int bOverload = 0;
    if (bStopped || !m_pSpectrum)
    {
        for (int n = nFirst; n <= nLast; ++n)
            pDst[n] = 0;
    }
    else
    {
        std::lock_guard<std::mutex> lock(m_EngineLock);
        bOverload = m_pSpectrum->GetDisplayData(nFirst, nLast, pDst);
    }
    // Read: the worker may feed the next pass.
    std::lock_guard<std::mutex> lock(m_RunLock);
    if (m_pRun)
        m_pRun->SpectrumRead();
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
    std::lock_guard<std::mutex> lock(m_RunLock);
    text = m_pRun ? m_pRun->ErrorText() : m_pszErrorText;
}

void CReceiveThread::DumpCorrelation()
{
    // A stop and a run whose source fails at that moment may both dump: one at a time.
    std::lock_guard<std::mutex> dumpLock(m_DumpLock);
    if (m_CorrelationFile.empty())
        return;
    std::FILE* pFile = std::fopen(m_CorrelationFile.c_str(), "w");
    if (!pFile)
        return;
    double table[kAfcTableLength];
    {
        std::lock_guard<std::mutex> lock(m_EngineLock);
        const int nPeak = m_pSpectrum ? m_pSpectrum->FindCarrierPeak() : -1;
        if (m_pDemodulator)
            m_pDemodulator->SetDebugValue(nPeak);
        if (m_pSpectrum)
            m_pSpectrum->CopyCorrelationTable(table);
        else
            std::memset(table, 0, sizeof(table));
    }
    for (int n = 0; n < kAfcTableLength; ++n)
        std::fprintf(pFile, "%d,%g\n", n, table[n]);
    std::fclose(pFile);
}

bool CReceiveThread::SetCorrelationFile(const char* pszPath)
{
    // Memory running out is a refusal, not an exception.
    try
    {
        std::string path = pszPath ? pszPath : "";
        std::lock_guard<std::mutex> dumpLock(m_DumpLock);
        m_CorrelationFile.swap(path);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
