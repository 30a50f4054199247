// A stop signal at any moment after the headless receiver has taken charge of its stop
// signals (while the engine starts, the socket is set up, the capture device opens, or
// input is awaited) ends the run as a stop does: the summary said, CorData.prn written
// in live mode, status 0.
#include "AlsaFifoDevice.h"
#include "ChildProcess.h"
#include "EventWait.h"
#include "ScratchDirectory.h"
#include "UdpPorts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{

const char* SignalName(int nSignal)
{
    return nSignal == SIGINT ? "SIGINT" : nSignal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

struct SRow
{
    std::string mode; // "udp", "live" or "stdin"
    int nDelayMs;     // after the receiver has taken charge of the signal
    int nSignal;
    bool bStartedIgnoringSigint; // as a script's background job starts it
    std::unique_ptr<CScratchDirectory> pDir;
    std::unique_ptr<CChildProcess> pChild;
    Clock::time_point ready{};
    Clock::time_point sent{};
    bool bReady = false;
    bool bSent = false;
};

TEST(StopSignal, EndsTheRunCleanlyAtAnyMomentAfterTheReceiverTookCharge)
{
    const int kDelaysMs[] = {0, 1, 2, 5, 10, 20, 35, 50, 100, 200};
    const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    const char* const kModes[] = {"udp", "live", "stdin"};
    const CEventWait wait;

    // The capture device reads zeros, as fast as the receiver takes them.
    const CScratchDirectory alsa("quadrel_stop_alsa");
    const CAlsaCaptureConfig zeros(alsa.Path(), "/dev/zero");
    const std::vector<int> ports = FreeUdpPorts(std::size(kDelaysMs));
    ASSERT_EQ(ports.size(), std::size(kDelaysMs));

    // Every row at once, each child in a directory of its own: the table costs about as
    // long as its slowest row.
    std::vector<SRow> rows;
    for (size_t nMode = 0; nMode < std::size(kModes); ++nMode)
        for (size_t nDelay = 0; nDelay < std::size(kDelaysMs); ++nDelay)
        {
            SRow row;
            row.mode = kModes[nMode];
            row.nDelayMs = kDelaysMs[nDelay];
            row.nSignal = kSignals[(nMode + nDelay) % std::size(kSignals)];
            row.bStartedIgnoringSigint = row.mode == "udp" && row.nSignal == SIGINT;
            const std::string name = row.mode + "_" + std::to_string(row.nDelayMs);
            row.pDir = std::make_unique<CScratchDirectory>("quadrel_stop_" + name);
            std::vector<std::string> args;
            if (row.mode == "udp")
                args = {"--udp", "127.0.0.1:" + std::to_string(ports[nDelay])};
            else if (row.mode == "live")
                args = {"--live"};
            else
                args = {"-"}; // a pipe the test holds open and never writes
            row.pChild = std::make_unique<CChildProcess>(
                QUADREL_RX, args, row.pDir->Path(), row.mode == "stdin", EStdout::File,
                row.bStartedIgnoringSigint ? std::initializer_list<int>{SIGINT}
                                           : std::initializer_list<int>{});
            ASSERT_TRUE(row.pChild->Started());
            rows.push_back(std::move(row));
        }

    // Each signal goes its row's delay after the child has taken charge of it.
    const bool bAllSent = wait.Until(
        [&]
        {
            bool bAll = true;
            for (SRow& row : rows)
            {
                if (row.bSent)
                    continue;
                bAll = false;
                if (!row.bReady && row.pChild->Handles(row.nSignal))
                {
                    row.bReady = true;
                    row.ready = Clock::now();
                }
                if (row.bReady &&
                    Clock::now() >= row.ready + std::chrono::milliseconds(row.nDelayMs))
                {
                    row.pChild->Signal(row.nSignal);
                    row.sent = Clock::now();
                    row.bSent = true;
                }
            }
            return bAll;
        });
    for (SRow& row : rows)
    {
        SCOPED_TRACE(row.mode + ", " + SignalName(row.nSignal) + " " +
                     std::to_string(row.nDelayMs) + " ms after the receiver took charge" +
                     (row.bStartedIgnoringSigint ? ", started with SIGINT ignored" : ""));
        if (!row.bSent)
        {
            ADD_FAILURE() << "the receiver never took charge of the signal: " << row.pChild->Err();
            continue;
        }
        // A stop takes a fraction of a second; the bound leaves room for a sanitizer build on
        // a busy machine.
        const int nExit = row.pChild->WaitUntil(row.sent + std::chrono::seconds(30));
        EXPECT_NE(nExit, CChildProcess::kStillRunning)
            << "the signal was lost: " << row.pChild->Err();
        EXPECT_EQ(row.pChild->TermSignal(), 0) << "killed by it: " << row.pChild->Err();
        EXPECT_EQ(nExit, 0) << row.pChild->Err();
        EXPECT_NE(row.pChild->Err().find("(stopped)"), std::string::npos) << row.pChild->Err();
        if (row.mode == "live")
        {
            EXPECT_TRUE(fs::exists(row.pDir->Path() / "CorData.prn")) << row.pChild->Err();
        }
    }
    EXPECT_TRUE(bAllSent);
}

// Held from the program's first instruction on: before any library it loads initialises
// itself (the engine makes its receiver then, tens of milliseconds on a busy machine), so a
// stop in that time waits for the run instead of ending the process (exit status 143).
TEST(StopSignal, AreHeldBeforeAnyLibraryInitialises)
{
    const CEventWait wait;
    const CScratchDirectory dir("quadrel_stop_early");
    const fs::path blocked = dir.Path() / "blocked.txt";
    // The probe comes before the sanitizers' runtime in the list of libraries, which they
    // would otherwise refuse.
    const std::string script = "SIGNAL_MASK_PROBE_OUT='" + blocked.string() +
                               "' LD_PRELOAD='" SIGNAL_MASK_PROBE "' "
                               "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" "
                               "exec '" QUADREL_RX "' --version";
    // Started with every signal at its default and none blocked.
    CChildProcess rx("/bin/sh", {"-c", script}, dir.Path());
    ASSERT_TRUE(rx.Started());
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    std::ifstream in(blocked);
    std::string label, hex;
    in >> label >> hex;
    ASSERT_EQ(label, "SigBlk:") << "the probe wrote nothing";
    const uint64_t nBlocked = std::stoull(hex, nullptr, 16);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_TRUE(nBlocked >> (nSignal - 1) & 1) << SignalName(nSignal) << " is not held";
}

TEST(StopSignal, SighupStaysIgnoredUnderNohup)
{
    const CEventWait wait;
    const CScratchDirectory dir("quadrel_stop_nohup");
    CChildProcess rx(QUADREL_RX, {"--udp", "127.0.0.1:" + std::to_string(FreeUdpPorts(1).at(0))},
                     dir.Path(), false, EStdout::File, {SIGHUP});
    ASSERT_TRUE(wait.Until([&] { return rx.Handles(SIGTERM); })) << rx.Err();
    // Left ignored: the hang-up the user asked nohup to keep away stays away.
    EXPECT_TRUE(rx.Ignores(SIGHUP));
    EXPECT_TRUE(wait.Until([&] { return !rx.Handles(SIGHUP); }));
    rx.Signal(SIGHUP);
    rx.Signal(SIGTERM);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    EXPECT_NE(rx.Err().find("(stopped)"), std::string::npos) << rx.Err();
}

} // namespace
