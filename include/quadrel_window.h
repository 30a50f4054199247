/* Quadrel's message windows: how a host receives the engine's reports.
 *
 * A host registers a window and hands its handle to fnStartSoundReceive or
 * fnStartWaveReceive; the engine's worker then posts its WM_RX_ messages (quadrel.h) to
 * it, and the host takes them, in posting order, on its own thread with
 * PeekMessageA or WaitMessageA. Every post to a handle that is unknown or already
 * unregistered fails, so a late report after the host has gone is harmless. There is
 * one registry per process, inside libquadrel.so; these calls are thread-safe.
 *
 * A host that waits in an event loop of its own (a GUI) passes a notifier when it
 * registers and, when woken, takes the queued messages on its own thread.
 *
 * Plain C: a C, C++, Python (ctypes) or Rust host calls these as they are. Functions
 * that say yes or no return 1 or 0. */
#ifndef QUADREL_WINDOW_H
#define QUADREL_WINDOW_H

#include "quadrel.h"

/* A message as it was posted. */
typedef struct tagMSG
{
    HWND hwnd;
    unsigned int message;
    WPARAM wParam;
    LPARAM lParam;
} MSG;

/* Called with the pUser given at registration after each successful post, outside the
 * registry's lock, on the POSTING thread: for the engine's reports that is its worker,
 * in the middle of a pass. A notifier may only wake the host (post to its event loop,
 * signal a condition, write to a pipe) and return. It must not call the engine's
 * exports, take the host's messages, unregister its window or wait for anything: the
 * worker would stall, and stay stalled should the host in turn wait for the worker. */
typedef void (*MessageNotifier)(void* pUser);

#ifdef __cplusplus
extern "C"
{
#endif

    /* Returns a new handle; handles are never reused within a process. pfnNotify may be
     * NULL (the host polls or waits with WaitMessageA); pUser is handed to it as it is. */
    QUADREL_API HWND RegisterMessageWindow(MessageNotifier pfnNotify, void* pUser);

    /* Drops the window and every message still queued for it and wakes a WaitMessageA on
     * it. When it returns, the window's notifier is not running on any thread and is not
     * called again, so pUser may be freed. Returns 0 for an unknown handle. */
    QUADREL_API int UnregisterMessageWindow(HWND hWnd);

    /* Queues a message for hWnd and runs its notifier. 0 when hWnd is not a registered
     * window. */
    QUADREL_API int PostMessageA(HWND hWnd, unsigned int message, WPARAM wParam, LPARAM lParam);

    /* Takes the oldest queued message without waiting. 0 when there is none or the
     * handle is not registered. */
    QUADREL_API int PeekMessageA(MSG* pMsg, HWND hWnd);

    /* Like PeekMessageA, but waits up to nTimeoutMs (negative: without limit) for a
     * message to arrive. 0 on time-out or when the window is unregistered meanwhile. */
    QUADREL_API int WaitMessageA(MSG* pMsg, HWND hWnd, int nTimeoutMs);

#ifdef __cplusplus
}

#include <functional>
#include <memory>
#include <utility>

/* For C++ hosts: a message window registered for this object's lifetime, whose notifier
 * is any callable. The same rules hold for the callable as for a C notifier. */
class CMessageWindow
{
public:
    explicit CMessageWindow(std::function<void()> notifier = {})
        : m_pNotifier(notifier ? std::make_unique<std::function<void()>>(std::move(notifier))
                               : nullptr),
          m_hWnd(RegisterMessageWindow(m_pNotifier ? &CMessageWindow::Notify : nullptr,
                                       m_pNotifier.get()))
    {
    }
    ~CMessageWindow() { UnregisterMessageWindow(m_hWnd); }
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    HWND Handle() const { return m_hWnd; }

private:
    static void Notify(void* pUser) { (*static_cast<std::function<void()>*>(pUser))(); }

    std::unique_ptr<std::function<void()>> m_pNotifier;
    HWND m_hWnd;
};
#endif

#endif
