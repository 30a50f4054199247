/*
 * Runs a function on a thread that waits for Resume before starting, and provides an event that
 * resets itself. One mutex and one condition variable carry both the resume and the end of a
 * thread, each waiter testing its own flag. The object is freed either by its owner, whose delete
 * joins the thread, or by the thread itself after a successful ReleaseWhenEnded.
 */
#include "WorkerThread.h"

#include <chrono>
#include <new>
#include <system_error>

CWinThread* CWinThread::BeginSuspended(EntryFunction pfnEntry, void* pParam)
{
    CWinThread* pThread = new (std::nothrow) CWinThread;
    if (!pThread)
        return nullptr;
    try
    {
        pThread->m_thread = std::thread(&CWinThread::Body, pThread, pfnEntry, pParam);
    }
    catch (const std::system_error&)
    {
        delete pThread;
        return nullptr;
    }
    return pThread;
}

// A thread still suspended must be resumed before this, or the join never returns.
CWinThread::~CWinThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CWinThread::Body(EntryFunction pfnEntry, void* pParam)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_bResumed; });
    }
    const unsigned nExitCode = pfnEntry(pParam);

    bool bDeleteSelf;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_nExitCode = nExitCode;
        m_bEnded = true;
        // Read under the same lock that sets m_bEnded, so ReleaseWhenEnded either takes effect
        // here or returns false.
        bDeleteSelf = m_bAutoDelete;
        m_changed.notify_all();
    }
    if (bDeleteSelf)
    {
        // Nobody waits for this thread any more: let it go and release the object.
        m_thread.detach();
        // Detached beforehand, since the destructor would otherwise make the thread join itself.
        delete this;
    }
}

void CWinThread::Resume()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bResumed = true;
    m_changed.notify_all();
}

bool CWinThread::Wait(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (nTimeoutMs < 0)
        m_changed.wait(lock, [this] { return m_bEnded; });
    else
        m_changed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                           [this] { return m_bEnded; });
    return m_bEnded;
}

bool CWinThread::GetExitCode(unsigned* pCode)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bEnded)
        return false;
    *pCode = m_nExitCode;
    return true;
}

// False means the thread has already ended and the caller still has to delete the object. After
// true the caller must not touch it again.
bool CWinThread::ReleaseWhenEnded()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bEnded)
        return false;
    m_bAutoDelete = true;
    return true;
}

void CAutoResetEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bSignalled = true;
    m_set.notify_one();
}

bool CAutoResetEvent::Wait(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (nTimeoutMs < 0)
        m_set.wait(lock, [this] { return m_bSignalled; });
    else if (!m_set.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                             [this] { return m_bSignalled; }))
        return false;
    // Consumes the signal, so one Set releases one waiter; several Sets before a Wait count as
    // one.
    m_bSignalled = false;
    return true;
}

void Sleep(unsigned nMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}
