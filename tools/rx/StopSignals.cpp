#include "StopSignals.h"

#include "ToolSignals.h"
#include "quadrel_window.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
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
    if (::pipe2(g_nWake, O_CLOEXEC) != 0)
        return false;
    // Blocked before anything else: a signal from now on waits for the thread.
    return WaitForSignalsOnThread(StopSignals(),
                                  [](int)
                                  {
                                      if (!g_bRequested.load())
                                          Request();
                                  });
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
