#include "OutputOnStop.h"

#include "ToolSignals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

enum : int
{
    kNothingYet,
    kWritingFile,
    kWritingStdout,
    kFinished
};

// Written by the generator, read by the stop's thread (or handler): atomic for both.
std::atomic<int> g_nState{kNothingYet};
static_assert(std::atomic<int>::is_always_lock_free);
char g_szPath[4096]; // set before g_nState says a file is being written

void Say(int nFd, const char* pszText)
{
    [[maybe_unused]] const ssize_t nWritten = ::write(nFd, pszText, std::strlen(pszText));
}

const char* SignalName(int nSignal)
{
    switch (nSignal)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// The stop's work, then the signal's own default action, so that whoever started the
// generator sees it ended by that signal.
void StopBy(int nSignal)
{
    DealWithPartialOutput(nSignal, STDERR_FILENO);
    ::signal(nSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, nSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(nSignal);
}

} // namespace

void CatchGeneratorStops()
{
    const sigset_t signals = StopSignals();
    if (WaitForSignalsOnThread(signals, StopBy))
        return;
    // Without a thread, a handler; one stop at a time while the output is dealt with.
    struct sigaction action = {};
    action.sa_handler = StopBy;
    action.sa_mask = signals;
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
        if (sigismember(&signals, nSignal))
            ::sigaction(nSignal, &action, nullptr);
}

void OutputStarted(const std::string& path)
{
    if (path == "-")
    {
        g_nState = kWritingStdout;
        return;
    }
    if (path.size() >= sizeof g_szPath)
        return; // nothing sensible to remove by a name this long
    std::memcpy(g_szPath, path.c_str(), path.size() + 1);
    g_nState = kWritingFile;
}

void OutputFinished()
{
    g_nState = kFinished;
}

void DealWithPartialOutput(int nSignal, int nFd)
{
    Say(nFd, "quadrel-beacon: stopped by ");
    Say(nFd, SignalName(nSignal));
    struct stat info;
    switch (g_nState)
    {
    case kWritingFile:
        if (::stat(g_szPath, &info) == 0 && S_ISREG(info.st_mode) && ::unlink(g_szPath) == 0)
        {
            Say(nFd, "; removed the partly written '");
            Say(nFd, g_szPath);
            Say(nFd, "'\n");
        }
        else
        {
            Say(nFd, "; '");
            Say(nFd, g_szPath);
            Say(nFd, "' is incomplete\n");
        }
        break;
    case kWritingStdout:
        Say(nFd, "; the recording on standard output is incomplete\n");
        break;
    case kFinished:
        Say(nFd, "; the recording was written whole\n");
        break;
    default:
        Say(nFd, " before anything was written\n");
        break;
    }
}
