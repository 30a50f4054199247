#include "RawLog.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RawLog
{

std::string FileName(bool bCrcOk, std::time_t tNow)
{
    std::tm utc;
    if (gmtime_r(&tNow, &utc) == nullptr)
        return {};
    char name[32];
    const std::size_t nLength =
        std::strftime(name, sizeof name, bCrcOk ? "T%y%m%d.raw" : "BadCRC%y%m%d.raw", &utc);
    return std::string(name, nLength);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool AppendRecord(const std::string& name, const unsigned char* pRecord, int* pError)
{
    return AppendBytes(name, pRecord, kRecordBytes, pError);
}

bool AppendBytes(const std::string& name, const unsigned char* pRecord, int nBytes, int* pError)
{
    int nIgnored = 0;
    int& nError = pError ? *pError : nIgnored;
    nError = 0;
    if (name.empty())
    {
        nError = EINVAL;
        return false;
    }
    const int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        nError = errno;
        return false;
    }

    // Remember where the record starts, so that a partly written one can be taken back and
    // the file stays a clean sequence of whole records for whoever reads or extends it.
    struct stat before;
    const bool bKnownSize = fstat(fd, &before) == 0;

    ssize_t nWritten;
    do
        nWritten = write(fd, pRecord, static_cast<size_t>(nBytes));
    while (nWritten < 0 && errno == EINTR);

    bool bOk = nWritten == nBytes;
    if (!bOk)
        nError = nWritten < 0 ? errno : ENOSPC; // a short write: the device is full
    if (!bOk && nWritten > 0 && bKnownSize)
    {
        // If even this fails the record is still reported lost; nothing more can be done.
        [[maybe_unused]] const int nTruncated = ftruncate(fd, before.st_size);
    }
    if (close(fd) != 0 && bOk)
    {
        nError = errno;
        bOk = false;
    }
    return bOk;
}

} // namespace RawLog
