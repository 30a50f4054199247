// The quadrel-beacon program as a function, so that its exit codes and messages can be
// tested without starting a process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

constexpr int kBeaconExitOk = 0;
constexpr int kBeaconExitFailure = 1; // an input file (blocks, payload) or an output file failed
constexpr int kBeaconExitUsage = 2;   // bad command line

// args: the arguments after the program name. Help and version go to out; the summary line
// and errors go to err. Output path "-" writes the recording to standard output.
int RunBeaconTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
