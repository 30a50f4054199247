// quadrel-beacon: writes a test recording of the telemetry beacon as a WAV file.
#include "BeaconTool.h"
#include "OutputOnStop.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    CatchGeneratorStops();
    // A reader of standard output that goes away makes the write fail, said in words.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int nExit = RunBeaconTool(args, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout)
    {
        std::cerr << "quadrel-beacon: cannot write to standard output\n";
        return kBeaconExitFailure;
    }
    return nExit;
}
