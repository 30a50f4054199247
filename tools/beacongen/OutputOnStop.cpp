#include "OutputOnStop.h"

#include <csignal>
#include <cstring>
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

volatile std::sig_atomic_t g_nState = kNothingYet;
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

void OnStop(int nSignal)
{
    DealWithPartialOutput(nSignal, STDERR_FILENO);
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

} // namespace

void CatchGeneratorStops()
{
    struct sigaction action = {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    // One stop at a time: the others wait while the output is dealt with.
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, nSignal);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
    {
        struct sigaction old = {};
        // nohup's ignored SIGHUP stays ignored.
        if (nSignal == SIGHUP && ::sigaction(nSignal, nullptr, &old) == 0 &&
            old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(nSignal, &action, nullptr);
    }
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
