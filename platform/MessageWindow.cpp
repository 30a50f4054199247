#include "quadrel_window.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{

struct CWindowQueue
{
    std::deque<MSG> messages;
    MessageNotifier notifier;
    bool bClosed = false;
    std::condition_variable arrived;
};

class CWindowRegistry
{
public:
    HWND Register(MessageNotifier notifier)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const HWND hWnd = reinterpret_cast<HWND>(++m_nLastId);
        auto queue = std::make_shared<CWindowQueue>();
        queue->notifier = std::move(notifier);
        m_windows.emplace(hWnd, std::move(queue));
        return hWnd;
    }

    bool Unregister(HWND hWnd)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_windows.find(hWnd);
        if (it == m_windows.end())
            return false;
        it->second->bClosed = true;
        it->second->arrived.notify_all();
        m_windows.erase(it);
        return true;
    }

    bool Post(HWND hWnd, unsigned int message, WPARAM wParam, LPARAM lParam)
    {
        MessageNotifier notifier;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_windows.find(hWnd);
            if (it == m_windows.end())
                return false;
            it->second->messages.push_back(MSG{hWnd, message, wParam, lParam});
            it->second->arrived.notify_all();
            notifier = it->second->notifier;
        }
        if (notifier)
            notifier();
        return true;
    }

    bool Take(MSG* pMsg, HWND hWnd, int nTimeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        auto it = m_windows.find(hWnd);
        if (it == m_windows.end())
            return false;
        // Hold the queue itself: the window may be unregistered while we wait.
        std::shared_ptr<CWindowQueue> queue = it->second;
        auto ready = [&] { return queue->bClosed || !queue->messages.empty(); };
        if (nTimeoutMs < 0)
            queue->arrived.wait(lock, ready);
        else if (nTimeoutMs > 0)
            queue->arrived.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), ready);
        if (queue->bClosed || queue->messages.empty())
            return false;
        *pMsg = queue->messages.front();
        queue->messages.pop_front();
        return true;
    }

private:
    std::mutex m_lock;
    std::uintptr_t m_nLastId = 0;
    std::unordered_map<HWND, std::shared_ptr<CWindowQueue>> m_windows;
};

CWindowRegistry& Registry()
{
    // Constructed on first use and never destroyed, so a worker thread that posts
    // during process exit never meets a destroyed registry.
    static CWindowRegistry* pRegistry = new CWindowRegistry;
    return *pRegistry;
}

} // namespace

HWND RegisterMessageWindow(MessageNotifier notifier)
{
    return Registry().Register(std::move(notifier));
}

bool UnregisterMessageWindow(HWND hWnd)
{
    return Registry().Unregister(hWnd);
}

bool PostMessageA(HWND hWnd, unsigned int message, WPARAM wParam, LPARAM lParam)
{
    return Registry().Post(hWnd, message, wParam, lParam);
}

bool PeekMessageA(MSG* pMsg, HWND hWnd)
{
    return Registry().Take(pMsg, hWnd, 0);
}

bool WaitMessageA(MSG* pMsg, HWND hWnd, int nTimeoutMs)
{
    return Registry().Take(pMsg, hWnd, nTimeoutMs);
}
