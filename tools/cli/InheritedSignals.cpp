/*
 * Finds whether a signal is ignored from the hexadecimal SigIgn mask in the process's status, with
 * sigaction() as the fallback.
 */
#include "InheritedSignals.h"

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>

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
        // Signal n is bit n - 1: SIGHUP (1) is bit 0, SIGINT (2) bit 1.
        if (bFound)
            return (nIgnored >> (nSignal - 1) & 1) != 0;
    }
    // Without /proc, the C library's word is the best there is.
    struct sigaction action = {};
    return ::sigaction(nSignal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}
