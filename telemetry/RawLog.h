// The daily raw block logs: plain sequences of records of a block's data bytes in the current
// directory (or a folder of the user's), one file per UTC day for good blocks ("Tyymmdd.raw") and
// one for bad ones
// ("BadCRCyymmdd.raw"), opened and closed again for every record.
#pragma once

#include "BeaconFormat.h"

#include <ctime>
#include <string>

namespace RawLog
{

inline constexpr int kRecordBytes = BeaconFormat::kBlockDataBytes;

// The log's file name for the UTC date of tNow; empty when the time cannot be converted.
std::string FileName(bool bCrcOk, std::time_t tNow);

// name in folder; name alone (the current directory) when folder is empty.
std::string InFolder(const std::string& folder, const std::string& name);

// Appends one record of kRecordBytes bytes to the named file, creating it (mode 0644) when
// missing. True only when the whole record reached the file and the file closed cleanly;
// otherwise *pError, when given, holds the reason as an errno value.
bool AppendRecord(const std::string& name, const unsigned char* pRecord, int* pError = nullptr);
// The same for a record of nBytes bytes, for logs of other records.
bool AppendBytes(const std::string& name, const unsigned char* pRecord, int nBytes,
                 int* pError = nullptr);

} // namespace RawLog
