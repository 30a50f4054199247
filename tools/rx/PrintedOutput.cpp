/*
 * Flushes standard output and turns the first failed write into one message, after which nothing
 * more is printed.
 */
#include "PrintedOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void CPrintedOutput::Check()
{
    if (!m_bPrinting)
        return;
    // Cleared first, so that an old stream error without a new errno is told as "write error".
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    const int nError = errno;
    m_bPrinting = false;
    const char* pNext = m_bKeepGoing ? "receiving and logging go on" : "stopping";
    if (nError == EPIPE)
        std::fprintf(stderr, "quadrel-rx: standard output was closed; printing stopped, %s\n",
                     pNext);
    else
    {
        m_bFailed = true;
        std::fprintf(stderr, "quadrel-rx: cannot write to standard output: %s; %s\n",
                     nError ? std::strerror(nError) : "write error", pNext);
    }
}
