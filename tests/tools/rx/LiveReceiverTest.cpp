// The headless receiver listening live through real ALSA, stopped by a signal.
#include "AlsaTestCapture.h"
#include "BeaconSignal.h"
#include "ChildProcess.h"
#include "DemoBlocks.h"
#include "EventWait.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Starts quadrel-rx --live and waits until it listens.
void StartListening(CChildProcess& rx, const CEventWait& wait)
{
    ASSERT_TRUE(rx.Started());
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << "not listening: " << rx.Err();
}

TEST(LiveReceiver, SigintStopsCleanlyWithEveryCompletedBlockPrinted)
{
    CAlsaTestCapture capture;
    const CScratchDirectory scratch("quadrel_live_rx");
    const fs::path& dir = scratch.Path();

    const std::vector<BlockData> sent = RandomBlocks(2, 31);
    SBeaconOptions options;
    options.nIdleBefore = 40;
    options.nIdleBetween = 0;
    const std::vector<int16_t> signal = SynthesizeBeacon(sent, options);

    const CEventWait wait;
    CChildProcess rx(QUADREL_RX, {"--live", "--json"}, dir);
    // Feed only once it listens: audio queued up before would arrive in one burst, as
    // no sound card delivers it, and overflow the capture ring.
    StartListening(rx, wait);
    // Four times faster than the air and back to back; the last block completes one
    // byte time after its CRC, inside the last pass or two.
    capture.Feed(signal, 64);
    capture.Feed(std::vector<int16_t>(2 * 2048, 0), 64);
    rx.Signal(SIGINT);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();

    const std::string out = rx.Out();
    for (const BlockData& block : sent)
    {
        const FramedBlock framed = FrameBlock(block);
        char hex[3];
        std::string bytes;
        for (unsigned char b : framed)
        {
            std::snprintf(hex, sizeof(hex), "%02x", b);
            bytes += hex;
        }
        EXPECT_NE(out.find(bytes), std::string::npos) << rx.Err();
    }
    EXPECT_NE(rx.Err().find("2 block(s), 2 with a good CRC"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "CorData.prn"));
}

TEST(LiveReceiver, ReaderThatLeavesStopsTheRunWithCorDataWritten)
{
    CAlsaTestCapture capture;
    const CScratchDirectory scratch("quadrel_live_rx");
    const fs::path& dir = scratch.Path();
    SBeaconOptions options;
    options.nIdleBetween = 0;
    const std::vector<int16_t> signal = SynthesizeBeacon(RandomBlocks(1, 32), options);

    const CEventWait wait;
    CChildProcess rx(QUADREL_RX, {"--live", "--json"}, dir, false, EStdout::ReaderGone);
    StartListening(rx, wait);
    // One block only: once the run has ended, what is fed waits in the FIFO's buffer.
    capture.Feed(signal, 64);
    capture.Feed(std::vector<int16_t>(2 * 2048, 0), 64);
    // The block's line meets the closed pipe: the run ends by itself, no signal needed.
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    EXPECT_NE(rx.Err().find("block(s)"), std::string::npos) << rx.Err();
    EXPECT_NE(rx.Err().find("printing stopped, stopping"), std::string::npos) << rx.Err();
    EXPECT_TRUE(fs::exists(dir / "CorData.prn"));
}

TEST(LiveReceiver, CardThatDoesNotExistIsReportedInWords)
{
    CAlsaTestCapture capture;
    const CScratchDirectory scratch("quadrel_live_rx");
    const fs::path& dir = scratch.Path();
    const CEventWait wait;
    // Card 7 is absent; ALSA rejects card numbers from 32 on by name.
    for (const char* pszCard : {"7", "32"})
    {
        CChildProcess rx(QUADREL_RX, {"--live", "--device", pszCard}, dir);
        EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 1);
        EXPECT_NE(rx.Err().find("Bad Device ID"), std::string::npos) << rx.Err();
        EXPECT_NE(rx.Err().find(std::string("plughw:") + pszCard + ": "), std::string::npos)
            << rx.Err();
    }
}

int DumpLines(const fs::path& path)
{
    std::ifstream dump(path);
    int nLines = 0;
    for (std::string line; std::getline(dump, line);)
        ++nLines;
    return nLines;
}

TEST(LiveReceiver, DeviceThatVanishesIsReportedAndTheDiagnosticsAreWritten)
{
    CAlsaTestCapture capture;
    const CScratchDirectory scratch("quadrel_live_rx");
    const fs::path& dir = scratch.Path();
    const CEventWait wait;
    CChildProcess rx(QUADREL_RX, {"--live"}, dir);
    StartListening(rx, wait);
    capture.Feed(std::vector<int16_t>(4 * 2048, 0), 64);
    capture.Release(); // the device goes away

    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 1);
    EXPECT_NE(rx.Err().find("capture stopped: default: "), std::string::npos) << rx.Err();
    EXPECT_EQ(DumpLines(dir / "CorData.prn"), 231) << rx.Err();
    EXPECT_EQ(rx.Err().find("could not write CorData.prn"), std::string::npos) << rx.Err();
}

TEST(LiveReceiver, DiagnosticsThatCannotBeWrittenAreReported)
{
    CAlsaTestCapture capture;
    const CScratchDirectory scratch("quadrel_live_rx");
    const fs::path& dir = scratch.Path();
    fs::create_directory(dir / "CorData.prn"); // in the way of the file
    const CEventWait wait;
    CChildProcess rx(QUADREL_RX, {"--live"}, dir);
    StartListening(rx, wait);
    capture.Feed(std::vector<int16_t>(2 * 2048, 0), 64);
    rx.Signal(SIGINT);

    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    EXPECT_NE(rx.Err().find("could not write CorData.prn: Is a directory"), std::string::npos)
        << rx.Err();
}

} // namespace
