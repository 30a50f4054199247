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
    MessageNotifier pfnNotify = nullptr;
    void* pUser = nullptr;
    bool bClosed = false;
    int nNotifying = 0; // notifier calls in progress
    std::condition_variable arrived;
    std::condition_variable notified; // a notifier call has returned
};

// The window whose notifier this thread is running, if any.
thread_local const CWindowQueue* t_pNotifying = nullptr;

class CWindowRegistry
{
public:
    HWND Register(MessageNotifier pfnNotify, void* pUser)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const HWND hWnd = reinterpret_cast<HWND>(++m_nLastId);
        auto queue = std::make_shared<CWindowQueue>();
        queue->pfnNotify = pfnNotify;
        queue->pUser = pUser;
        m_windows.emplace(hWnd, std::move(queue));
        return hWnd;
    }

    bool Unregister(HWND hWnd)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        auto it = m_windows.find(hWnd);
        if (it == m_windows.end())
            return false;
        std::shared_ptr<CWindowQueue> queue = it->second;
        queue->bClosed = true;
        queue->arrived.notify_all();
        m_windows.erase(it);
        // The host may free what its notifier uses once this returns. A notifier that
        // unregisters its own window (which it should not) is not waited for.
        const int nOwnCall = t_pNotifying == queue.get() ? 1 : 0;
        queue->notified.wait(lock, [&] { return queue->nNotifying <= nOwnCall; });
        return true;
    }

    bool Post(HWND hWnd, unsigned int message, WPARAM wParam, LPARAM lParam)
    {
        std::shared_ptr<CWindowQueue> queue;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_windows.find(hWnd);
            if (it == m_windows.end())
                return false;
            queue = it->second;
            queue->messages.push_back(MSG{hWnd, message, wParam, lParam});
            queue->arrived.notify_all();
            if (!queue->pfnNotify)
                return true;
            ++queue->nNotifying;
        }
        const CWindowQueue* pOuter = t_pNotifying;
        t_pNotifying = queue.get();
        queue->pfnNotify(queue->pUser);
        t_pNotifying = pOuter;
        std::lock_guard<std::mutex> lock(m_lock);
        if (--queue->nNotifying == 0)
            queue->notified.notify_all();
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

extern "C"
{

    HWND RegisterMessageWindow(MessageNotifier pfnNotify, void* pUser)
    {
        return Registry().Register(pfnNotify, pUser);
    }

    int UnregisterMessageWindow(HWND hWnd)
    {
        return Registry().Unregister(hWnd) ? 1 : 0;
    }

    int PostMessageA(HWND hWnd, unsigned int message, WPARAM wParam, LPARAM lParam)
    {
        return Registry().Post(hWnd, message, wParam, lParam) ? 1 : 0;
    }

    int PeekMessageA(MSG* pMsg, HWND hWnd)
    {
        return Registry().Take(pMsg, hWnd, 0) ? 1 : 0;
    }

    int WaitMessageA(MSG* pMsg, HWND hWnd, int nTimeoutMs)
    {
        return Registry().Take(pMsg, hWnd, nTimeoutMs) ? 1 : 0;
    }

} // extern "C"
