// The daily log of decoded coded frames, beside the block logs: a plain sequence of the
// frames' 256 data bytes in the current directory, one file per UTC day ("Tyymmdd.coded").
#pragma once

#include <ctime>
#include <string>

namespace CodedFrameLog
{

// The log's file name for the UTC date of tNow; empty when the time cannot be converted.
std::string FileName(std::time_t tNow);

// Appends the frame's 256 bytes to the day's log in folder (empty: the current
// directory); 0 when they reached it, else errno. *pName: the log's path.
int Append(const unsigned char* pBytes, std::time_t tNow, std::string* pName,
           const std::string& folder = {});

} // namespace CodedFrameLog
