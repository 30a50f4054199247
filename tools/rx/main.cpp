// quadrel-rx: the headless receiver. Decodes a recording as fast as the machine allows,
// raw audio from standard input or UDP datagrams as they arrive, or the sound card live,
// and prints every telemetry block with the same renderings and daily raw logs as the
// desktop receiver.
#include "DecodeRun.h"
#include "LiveRun.h"
#include "RxOptions.h"
#include "SeveralInputs.h"
#include "StandardError.h"
#include "StandardStreams.h"
#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace
{

// A reader that goes away (quadrel-rx ... | head) must not kill the run: the failed write
// says so instead, and the logs and "CorData.prn" are still written.
void IgnoreBrokenPipes()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a descriptor of its own.
    HoldClosedStandardStreams();
    // Then, before any thread exists: from here no stop signal is lost.
    if (!CatchStopSignals())
    {
        std::fprintf(stderr, "quadrel-rx: cannot take the stop signals: %s\n",
                     std::strerror(errno));
        return 1;
    }
    IgnoreBrokenPipes();
    SOptions options;
    if (const int nExit = ParseArguments(argc, argv, &options))
        return nExit < 0 ? 0 : nExit;
    SetQuiet(options.bQuiet);
    if (options.bLive)
        return RunLive(options);
    return options.inputs.size() > 1 ? DecodeEachInput(options) : RunDecode(options);
}
