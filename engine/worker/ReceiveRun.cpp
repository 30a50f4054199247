#include "ReceiveRun.h"

#include "quadrel_window.h"
#include "worker/ErrorTable.h"
#include "worker/ReceiveThread.h"

#include <new>

namespace
{

// Room for the samples of one pass and more.
constexpr int kSampleBufferLen = 16384;

} // namespace

std::shared_ptr<CReceiveRun> CReceiveRun::Create(CReceiveThread& engine, int bFileMode,
                                                 const std::string& wavePath,
                                                 const WAVEFORMATEX& format, HWND hWnd,
                                                 const char* pszErrorText)
{
    // Memory running out is a failed start, not an exception.
    try
    {
        auto pRun = std::make_shared<CReceiveRun>(engine, hWnd, pszErrorText);
        SRunInput& input = pRun->m_Input;
        input.bFileMode = bFileMode;
        input.WavePath = wavePath;
        input.Format = format;
        if (bFileMode)
            input.pWaveIn = std::make_unique<CWaveFileIn>();
        else
            input.pSoundIn = std::make_unique<CSoundIn>();
        input.pSamples = std::make_unique<double[]>(kSampleBufferLen);
        input.pResult = std::make_unique<SPassResult>();
        return pRun;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

CReceiveRun::CReceiveRun(CReceiveThread& engine, HWND hWnd, const char* pszErrorText)
    : m_Engine(engine), m_pszErrorText(pszErrorText), m_hTargetWnd(hWnd), m_hBlockWnd(hWnd)
{
    m_Engine.RunCreated();
}

CReceiveRun::~CReceiveRun()
{
    ReleaseInput();
    // The last reference may be the worker's own: a thread cannot wait for itself, so
    // it is left to release its object as it ends. Otherwise the worker has let go of
    // the run, and the thread has ended or is about to.
    if (m_pThread && m_pThread->IsCallingThread() && m_pThread->ReleaseWhenEnded())
        static_cast<void>(m_pThread.release());
    m_pThread.reset();
    // Last: the engine may be destroyed once no run is left.
    m_Engine.RunDestroyed();
}

bool CReceiveRun::CreateWorker(CWinThread::EntryFunction pfnEntry)
{
    m_pThread.reset(CWinThread::BeginSuspended(pfnEntry, this));
    return m_pThread != nullptr;
}

void CReceiveRun::StartWorker(std::shared_ptr<CReceiveRun> pSelf)
{
    m_pWorkerReference = std::move(pSelf);
    m_pThread->Resume();
}

bool CReceiveRun::ClaimForStop()
{
    int nLife = kActive;
    return m_nLife.compare_exchange_strong(nLife, kStopped);
}

void CReceiveRun::RaiseStop()
{
    m_bRunning.store(0);
    std::lock_guard<std::mutex> lock(m_ReportLock);
    m_bStop.store(1);
    m_Reported.notify_all();
    m_WorkerWake.notify_all();
}

bool CReceiveRun::WaitForStop(int nTimeoutMs)
{
    return WaitForStopUntil(std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(nTimeoutMs));
}

bool CReceiveRun::WaitForStopUntil(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(m_ReportLock);
    return m_WorkerWake.wait_until(lock, until, [this] { return m_bStop.load() != 0; });
}

bool CReceiveRun::WaitForSpectrumRead()
{
    std::unique_lock<std::mutex> lock(m_ReportLock);
    m_WorkerWake.wait(lock,
                      [this] { return m_bStop.load() != 0 || m_Input.bSpectrumFed.load() == 0; });
    return m_bStop.load() != 0;
}

void CReceiveRun::SpectrumRead()
{
    std::lock_guard<std::mutex> lock(m_ReportLock);
    m_Input.bSpectrumFed.store(0);
    m_WorkerWake.notify_all();
}

bool CReceiveRun::EndItself()
{
    int nLife = kActive;
    return m_nLife.compare_exchange_strong(nLife, kEndedItself);
}

void CReceiveRun::Post(unsigned int nMessage, WPARAM wParam)
{
    if (m_bSilenced.load())
        return;
    const bool bData = nMessage == WM_RX_BLOCK || nMessage == WM_RX_CODED_FRAME;
    PostMessageA(bData ? m_hBlockWnd : m_hTargetWnd.load(), nMessage, wParam, 0);
}

void CReceiveRun::Keep(const SCompletedBlock& block)
{
    if (!m_bSilenced.load())
        m_Engine.Blocks().Push(block);
}

void CReceiveRun::Keep(const SCodedFrame& frame)
{
    if (!m_bSilenced.load())
        m_Engine.CodedFrames().Push(frame);
}

void CReceiveRun::ReportStatus(int nStatus)
{
    {
        std::lock_guard<std::mutex> lock(m_ReportLock);
        if (nStatus == m_nStatus.load())
            return;
        m_nStatus.store(nStatus);
    }
    Post(WM_RX_STATUS, static_cast<WPARAM>(nStatus));
    ReportMade(nStatus);
}

void CReceiveRun::ReportMade(int nStatus)
{
    // Only now does the start go on: the host has the report before the start's answer.
    std::lock_guard<std::mutex> lock(m_ReportLock);
    if (m_nFirstReported == -1)
        m_nFirstReported = nStatus;
    m_Reported.notify_all();
}

void CReceiveRun::ReportError(int nCode)
{
    const SEngineError error = LookupEngineError(nCode);
    m_pszErrorText.store(error.pszText);
    bool bChanged;
    {
        std::lock_guard<std::mutex> lock(m_ReportLock);
        bChanged = error.nStatus != m_nStatus.load();
        m_nStatus.store(error.nStatus);
    }
    // A source that fails to open before the run is running is heard of through the
    // start's result alone.
    if (bChanged && m_bRunning.load())
        Post(WM_RX_STATUS, static_cast<WPARAM>(error.nStatus));
    ReportMade(error.nStatus);
}

bool CReceiveRun::WaitForFirstReport(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_ReportLock);
    return m_Reported.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                               [this] { return m_nFirstReported != -1 || m_bStop.load(); });
}

int CReceiveRun::FirstReportedStatus()
{
    std::lock_guard<std::mutex> lock(m_ReportLock);
    return m_nFirstReported;
}

void CReceiveRun::ReleaseInput()
{
    m_bRunning.store(0);
    if (m_Input.pSoundIn)
    {
        m_Input.pSoundIn->Close();
        m_Input.pSoundIn.reset();
    }
    if (m_Input.pWaveIn)
    {
        m_Input.pWaveIn->Close();
        m_Input.pWaveIn.reset();
    }
    // Its header finished with what it holds.
    m_Input.pRecording.reset();
    m_Input.pSamples.reset();
}
