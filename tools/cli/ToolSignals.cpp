/*
 * Chooses the stop signals and hands them to a waiting thread. StopSignals builds the set from
 * what the process inherited; WaitForSignalsOnThread blocks that set, then starts a detached
 * thread that takes the signals one by one with sigwait.
 */
#include "ToolSignals.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <system_error>
#include <thread>

bool SignalIgnored(int nSignal)
{
    if (std::FILE* pStatus = std::fopen("/proc/self/status", "r"))
    {
        char szLine[256];
        uint64_t nIgnored = 0;
        bool bFound = false;
        while (!bFound && std::fgets(szLine, sizeof szLine, pStatus))
            bFound = std::sscanf(szLine, "SigIgn: %" SCNx64, &nIgnored) == 1;
        std::fclose(pStatus);
        if (bFound)
            return (nIgnored >> (nSignal - 1) & 1) != 0;
    }
    // Without /proc, the C library's word is the best there is.
    struct sigaction action = {};
    return ::sigaction(nSignal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (!SignalIgnored(SIGHUP))
        sigaddset(&signals, SIGHUP);
    return signals;
}

bool WaitForSignalsOnThread(const sigset_t& signals, void (*onSignal)(int))
{
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try
    {
        // Started after the signals are blocked, so that it inherits the mask sigwait relies on.
        // The captures are copies, because the detached thread outlives this call.
        std::thread(
            [signals, onSignal]
            {
                int nSignal = 0;
                while (::sigwait(&signals, &nSignal) == 0)
                    onSignal(nSignal);
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        // The signals are unblocked again by now, so a handler the caller installs can still
        // receive them.
        return false;
    }
    return true;
}
