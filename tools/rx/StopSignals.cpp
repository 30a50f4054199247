#include "StopSignals.h"

#include "ToolSignals.h"
#include "quadrel_window.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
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

// The stop signals are held back from the program's first instruction on: before the
// libraries initialise themselves (the engine's makes its receiver then, 20 ms and more
// on a busy machine) and before main. One that comes meanwhile waits for the thread that
// takes it. A raw system call: nothing of the C library or a sanitizer's runtime is ready
// yet.
void HoldStopSignals(int, char**, char**)
{
    const uint64_t nMask =
        uint64_t{1} << (SIGINT - 1) | uint64_t{1} << (SIGTERM - 1) | uint64_t{1} << (SIGHUP - 1);
    ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &nMask, nullptr, sizeof nMask);
}

// Run by the dynamic loader before any library's initialisation.
__attribute__((section(".preinit_array"),
               used)) void (*const kHoldStopSignals)(int, char**, char**) = HoldStopSignals;

} // namespace

bool CatchStopSignals()
{
    // A SIGHUP that nohup left ignored is not taken: it stays as it was.
    const sigset_t taken = StopSignals();
    if (!sigismember(&taken, SIGHUP))
    {
        sigset_t hangUp;
        sigemptyset(&hangUp);
        sigaddset(&hangUp, SIGHUP);
        ::pthread_sigmask(SIG_UNBLOCK, &hangUp, nullptr);
    }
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
