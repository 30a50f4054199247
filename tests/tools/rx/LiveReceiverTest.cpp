// The headless receiver listening live through real ALSA, stopped by a signal.
#include "AlsaTestCapture.h"
#include "BeaconSignal.h"
#include "DemoBlocks.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts quadrel-rx with its output in files inside dir; returns its process id.
pid_t Spawn(const fs::path& dir, const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        const int nOut = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nErr = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(nOut, 1);
        ::dup2(nErr, 2);
        std::vector<char*> argv{const_cast<char*>(QUADREL_RX)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(QUADREL_RX, argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitExit(pid_t pid)
{
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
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

    const pid_t pid = Spawn(dir, {"--live", "--json"});
    ASSERT_GT(pid, 0);
    // Four times faster than the air and back to back; the last block completes one
    // byte time after its CRC, inside the last pass or two.
    capture.Feed(signal, 64);
    capture.Feed(std::vector<int16_t>(2 * 2048, 0), 64);
    ::kill(pid, SIGINT);
    EXPECT_EQ(WaitExit(pid), 0) << ReadAll(dir / "stderr.txt");

    const std::string out = ReadAll(dir / "stdout.txt");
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
        EXPECT_NE(out.find(bytes), std::string::npos) << ReadAll(dir / "stderr.txt");
    }
    EXPECT_NE(ReadAll(dir / "stderr.txt").find("2 block(s), 2 with a good CRC"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "CorData.prn"));
}

TEST(LiveReceiver, CardThatDoesNotExistIsReportedInWords)
{
    CAlsaTestCapture capture;
    const CScratchDirectory scratch("quadrel_live_rx");
    const fs::path& dir = scratch.Path();
    const pid_t pid = Spawn(dir, {"--live", "--device", "7"});
    EXPECT_EQ(WaitExit(pid), 1);
    EXPECT_NE(ReadAll(dir / "stderr.txt").find("Bad Device ID"), std::string::npos);
}

} // namespace
