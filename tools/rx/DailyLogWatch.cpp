/*
 * Tests a log by really opening it for appending, then follows the result of each record so that
 * standard error hears only when a log starts or stops failing.
 */
#include "DailyLogWatch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool CDailyLogWatch::CheckWritable(const std::string& name, const char* pszLog, std::string* pError)
{
    // Asked before the open, because O_CREAT makes the file exist either way; without this answer
    // the unlink below could remove a log that holds records.
    const bool bExisted = ::access(name.c_str(), F_OK) == 0;
    const int nFd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (nFd < 0)
    {
        *pError = std::string("cannot write the day's ") + pszLog + " '" + name +
                  "': " + std::strerror(errno);
        return false;
    }
    ::close(nFd);
    if (!bExisted)
        ::unlink(name.c_str()); // the first record of the day creates it
    return true;
}

void CDailyLogWatch::OnLogged(bool bCrcOk, const std::string& name, int nError)
{
    bool& bFailing = m_bFailing[bCrcOk ? 1 : 0];
    if (nError != 0)
    {
        // Counted on each failure, though the message comes once: three failures in a row give one
        // message and a count of 3.
        ++m_nUnlogged;
        if (!bFailing)
            std::fprintf(stderr,
                         "quadrel-rx: cannot write the %s '%s': %s; the %s is not logged, "
                         "the next one will be tried again\n",
                         m_pszLog, name.c_str(), std::strerror(nError), m_pszRecord);
        bFailing = true;
    }
    else if (bFailing)
    {
        std::fprintf(stderr, "quadrel-rx: the %s '%s' takes %ss again\n", m_pszLog, name.c_str(),
                     m_pszRecord);
        bFailing = false;
    }
}
