// The headless receiver's command line.
#pragma once

#include <string>

struct SOptions
{
    std::string input; // a WAV file, "-" for standard input; empty with --live
    int nFrequency = 0;
    bool bJson = false;
    bool bHex = false;
    bool bLog = false;
    bool bKeepBad = false;
    bool bLive = false;
    int nDevice = -1;
    int nRepair = 0; // repair level for blocks whose CRC failed: 0 off, 1, 2
};

// 0 to go on; otherwise the process's exit code (-1: --help was shown, exit 0).
int ParseArguments(int argc, char** argv, SOptions* pOptions);
