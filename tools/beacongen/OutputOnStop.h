// SIGINT, SIGTERM and SIGHUP while quadrel-beacon runs: a recording it was writing is not
// left half-written without a word. A partial file is removed, a recording going to
// standard output is said to be incomplete, and the signal then ends the process as it
// would have.
#pragma once

#include <string>

// Takes the stops (a thread that waits for them); first thing in main, before any other
// thread exists.
void CatchGeneratorStops();

// The output being written: a path, "-" for standard output. Until OutputFinished, a stop
// removes a regular file there (created by the write) or says standard output is cut short.
void OutputStarted(const std::string& path);
void OutputFinished();

// What a stop does to the output, said on nFd: removes a partial regular file and tells
// what was left. Only async-signal-safe calls, so that a handler may make it too; the stop's
// work, callable on its own.
void DealWithPartialOutput(int nSignal, int nFd);
