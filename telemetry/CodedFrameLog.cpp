/*
 * Names the coded-frame log after the UTC day and appends each frame's bytes to it through RawLog.
 */
#include "CodedFrameLog.h"

#include "RawLog.h"
#include "quadrel.h"

namespace CodedFrameLog
{

std::string FileName(std::time_t tNow)
{
    std::tm utc;
    if (gmtime_r(&tNow, &utc) == nullptr)
        return {};
    char name[32];
    const std::size_t nLength = std::strftime(name, sizeof name, "T%y%m%d.coded", &utc);
    return std::string(name, nLength);
}

int Append(const unsigned char* pBytes, std::time_t tNow, std::string* pName,
           const std::string& folder)
{
    const std::string name = FileName(tNow);
    *pName = name.empty() ? name : RawLog::InFolder(folder, name);
    int nError = 0;
    RawLog::AppendBytes(*pName, pBytes, RX_CODED_FRAME_BYTES, &nError);
    return nError;
}

} // namespace CodedFrameLog
