#include "StopSignals.h"

#include "InheritedSignals.h"
#include "quadrel_window.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace
{

std::atomic<bool> g_bRequested{false};
int g_nWake[2] = {-1, -1};
std::mutex g_WindowLock; // g_hWindow, and the post to it
HWND g_hWindow = nullptr;

void Request()
{
    {
        // The window is read under the lock after the flag is set: a run that registers
        // its window and then checks the flag cannot miss both.
        std::lock_guard<std::mutex> lock(g_WindowLock);
        g_bRequested.store(true);
        if (g_hWindow)
            PostMessageA(g_hWindow, WM_RX_STOP_REQUESTED, 0, 0);
    }
    const char nByte = 1;
    [[maybe_unused]] const ssize_t nWritten = ::write(g_nWake[1], &nByte, 1);
}

} // namespace

bool CatchStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (!SignalIgnored(SIGHUP))
        sigaddset(&signals, SIGHUP);
    if (::pipe2(g_nWake, O_CLOEXEC) != 0)
        return false;
    // Blocked before anything else: a signal from now on waits for the thread below.
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try
    {
        std::thread(
            [signals]
            {
                int nSignal = 0;
                while (::sigwait(&signals, &nSignal) == 0)
                    if (!g_bRequested.load())
                        Request();
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        return false;
    }
    return true;
}

bool StopRequested()
{
    return g_bRequested.load();
}

int StopDescriptor()
{
    return g_nWake[0];
}

void PostStopTo(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_WindowLock);
    g_hWindow = hWnd;
    if (hWnd && g_bRequested.load())
        PostMessageA(hWnd, WM_RX_STOP_REQUESTED, 0, 0);
}
