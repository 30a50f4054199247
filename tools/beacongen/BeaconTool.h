// The quadrel-beacon program as a function, so that its exit codes and messages can be
// tested without starting a process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

constexpr int kBeaconExitOk = 0;
constexpr int kBeaconExitFailure = 1; // the blocks file or the output file failed
constexpr int kBeaconExitUsage = 2;   // bad command line

// args: the arguments after the program name. Help, version and the summary line go to
// out; errors go to err.
int RunBeaconTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
