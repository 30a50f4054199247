// The one table that turns an error code (a sound-system result or one of the engine's
// own codes) into the receiver status and the text the host gets to see.
#pragma once

#include "quadrel.h"
#include "sources/SourceErrors.h"

struct SEngineError
{
    int nStatus;         // 0 for success, else 10 to 33
    const char* pszText; // static, never null; "" for success
};

// Status for every code the table does not list.
constexpr int kStatusUnknownError = RXS_ERR_UNKNOWN;
// Length of the longest text, so that hosts can size their copies.
constexpr int kMaxEngineErrorText = 47;

SEngineError LookupEngineError(int nCode);
