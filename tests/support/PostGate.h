// A worker that does not come back, for the tests and benchmarks of what the engine does
// then: a message window's notifier runs on the posting thread and can hold it there.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A notifier that, once armed, holds the next post's thread until released.
class CPostGate
{
public:
    void Arm()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bArmed = true;
    }
    void Notify()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_bArmed)
            return;
        m_bArmed = false;
        m_bHeld = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_bReleased; });
    }
    bool WaitUntilHeld(int nTimeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                                  [this] { return m_bHeld; });
    }
    // True while a post's thread is held.
    bool IsHolding()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_bHeld && !m_bReleased;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bReleased = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bArmed = false;
    bool m_bHeld = false;
    bool m_bReleased = false;
};
