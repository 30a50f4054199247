// quadrel-beacon stopped by a signal or by a reader that leaves: it ends at once and says
// what it leaves behind, and never leaves a partial recording under the name asked for.
#include "ChildProcess.h"
#include "EventWait.h"
#include "OutputOnStop.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BeaconStop, ReaderThatLeavesIsAFailureSaidInWords)
{
    const CEventWait wait;
    const CScratchDirectory dir("quadrel_beacon_pipe");
    CChildProcess beacon(QUADREL_BEACON, {"--blocks", "3", "-"}, dir.Path(), false,
                         EStdout::ReaderGone);
    EXPECT_EQ(beacon.WaitUntil(wait.Deadline()), 1) << beacon.Err();
    EXPECT_EQ(beacon.TermSignal(), 0);
    EXPECT_NE(beacon.Err().find("cannot write to standard output: Broken pipe"), std::string::npos)
        << beacon.Err();
}

TEST(BeaconStop, SignalEndsItAtOnceSayingWhatItLeft)
{
    const CEventWait wait;
    struct SCase
    {
        int nSignal;
        bool bWriting; // the recording is going out (to a pipe nobody reads), else to a file
        const char* pSaid;
    };
    const SCase cases[] = {
        {SIGINT, false, "stopped by SIGINT; removed the partly written 'out.wav'"},
        {SIGTERM, false, "stopped by SIGTERM; removed the partly written 'out.wav'"},
        {SIGHUP, false, "stopped by SIGHUP; removed the partly written 'out.wav'"},
        {SIGINT, true, "stopped by SIGINT; the recording on standard output is incomplete"},
        {SIGTERM, true, "stopped by SIGTERM; the recording on standard output is incomplete"},
        {SIGHUP, true, "stopped by SIGHUP; the recording on standard output is incomplete"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pSaid);
        const CScratchDirectory dir("quadrel_beacon_stop");
        // A recording of the same name from before: replaced as soon as writing begins.
        std::ofstream(dir / "out.wav") << "an older recording";
        // Some minutes of audio in noise take a while to write; a few blocks to a pipe that
        // is never read stall once it is full.
        const std::vector<std::string> args =
            c.bWriting
                ? std::vector<std::string>{"--blocks", "5", "-"}
                : std::vector<std::string>{"--blocks", "300", "--ebn0", "12", "--ssb", "out.wav"};
        CChildProcess beacon(QUADREL_BEACON, args, dir.Path(), false,
                             c.bWriting ? EStdout::Unread : EStdout::File);
        ASSERT_TRUE(wait.Until(
            [&]
            {
                return c.bWriting ? beacon.StdoutWaiting() > 0
                                  : ReadText(dir / "out.wav").starts_with("RIFF");
            }))
            << beacon.Err();
        beacon.Signal(c.nSignal);
        EXPECT_NE(beacon.WaitUntil(wait.Deadline()), CChildProcess::kStillRunning);
        // Ended by the signal, as the shell expects of a program stopped so.
        EXPECT_EQ(beacon.TermSignal(), c.nSignal) << beacon.Err();
        EXPECT_NE(beacon.Err().find(c.pSaid), std::string::npos) << beacon.Err();
        EXPECT_EQ(fs::exists(dir / "out.wav"), c.bWriting);
    }
}

TEST(BeaconStop, PartlyWrittenFileIsRemovedAndSaid)
{
    const CScratchDirectory dir("quadrel_beacon_partial");
    const fs::path said = dir / "said.txt";
    auto stop = [&](int nSignal)
    {
        const int nFd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        DealWithPartialOutput(nSignal, nFd);
        ::close(nFd);
        return ReadText(said);
    };
    const fs::path partial = dir / "partial.wav";
    std::ofstream(partial) << "RIFF and half a recording";
    OutputStarted(partial.string());
    EXPECT_EQ(stop(SIGTERM), "quadrel-beacon: stopped by SIGTERM; removed the partly written '" +
                                 partial.string() + "'\n");
    EXPECT_FALSE(fs::exists(partial));

    // Something that is not a regular file stays, and is said to be incomplete.
    fs::create_directory(dir / "device");
    OutputStarted((dir / "device").string());
    EXPECT_EQ(stop(SIGINT), "quadrel-beacon: stopped by SIGINT; '" + (dir / "device").string() +
                                "' is incomplete\n");
    EXPECT_TRUE(fs::exists(dir / "device"));

    // Once written, the recording is whole and stays.
    std::ofstream(partial) << "a whole recording";
    OutputStarted(partial.string());
    OutputFinished();
    EXPECT_EQ(stop(SIGHUP), "quadrel-beacon: stopped by SIGHUP; the recording was written whole\n");
    EXPECT_TRUE(fs::exists(partial));
}

} // namespace
