// The engine writes its diagnostic file "CorData.prn" at a stop without saying whether
// it could; the live receiver checks the file afterwards.
#pragma once

#include <ctime>
#include <string>

// True when "CorData.prn" in the current directory was written at nSince or later and
// holds its 231 lines; otherwise false with the reason in *pProblem.
bool CorrelationDumpWritten(std::time_t nSince, std::string* pProblem);
