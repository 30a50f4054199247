// Thread, event and lock stand-ins with the semantics the engine was designed around:
// a thread created suspended and resumed, waited for with a time-out, that reports an
// exit code and can release its own object when it ends; an auto-reset event; a lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CWinThread
{
public:
    using EntryFunction = unsigned (*)(void* pParam);

    // Creates the thread; it runs pfnEntry(pParam) only after Resume. Null when the
    // thread cannot be created.
    static CWinThread* BeginSuspended(EntryFunction pfnEntry, void* pParam);

    // Joins the thread if it has ended; must not be called on a thread that still runs
    // (hand such a one over with ReleaseWhenEnded instead).
    ~CWinThread();

    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    void Resume();

    // True once the thread has ended, waiting at most nTimeoutMs (negative: no limit).
    bool Wait(int nTimeoutMs);

    // False while the thread runs.
    bool GetExitCode(unsigned* pCode);

    // True when called on this thread itself.
    bool IsCallingThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Hands the object over to the thread itself: it is deleted when the thread ends.
    // Returns false, and hands nothing over, when the thread has already ended; the
    // caller deletes it then.
    bool ReleaseWhenEnded();

private:
    CWinThread() = default;
    void Body(EntryFunction pfnEntry, void* pParam);

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bResumed = false;
    bool m_bEnded = false;
    bool m_bAutoDelete = false;
    unsigned m_nExitCode = 0;
    std::thread m_thread;
};

// Auto-reset event: one Set wakes one Wait, or is kept until the next Wait.
class CAutoResetEvent
{
public:
    void Set();
    // True when the event was set within nTimeoutMs; the event is reset again.
    bool Wait(int nTimeoutMs);

private:
    std::mutex m_lock;
    std::condition_variable m_set;
    bool m_bSignalled = false;
};

void Sleep(unsigned nMilliseconds);
