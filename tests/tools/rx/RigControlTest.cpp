// Keeping the radio on frequency end to end: quadrel-rx against a real rigctld with
// Hamlib's dummy radio (model 1) on a free port of 127.0.0.1, which the test starts and
// stops. The dial is read back with rigctl.
#include "BeaconSignal.h"
#include "ChildProcess.h"
#include "DemoBlocks.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// A TCP port of 127.0.0.1 that nothing listens on just now.
int FreePort()
{
    const int nSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof(address);
    int nPort = 0;
    if (::bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
        nPort = ntohs(address.sin_port);
    ::close(nSocket);
    return nPort;
}

bool Accepts(int nPort)
{
    const int nSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bConnected =
        ::connect(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(nSocket);
    return bConnected;
}

class RigControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_nPort = FreePort();
        ASSERT_GT(m_nPort, 0);
        m_endpoint = "127.0.0.1:" + std::to_string(m_nPort);
        m_pDaemon = std::make_unique<CChildProcess>(
            "/usr/bin/rigctld",
            std::vector<std::string>{"-m", "1", "-T", "127.0.0.1", "-t", std::to_string(m_nPort)},
            m_dir.Path());
        ASSERT_TRUE(m_pDaemon->Started());
        for (int n = 0; n < 100 && !Accepts(m_nPort); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(Accepts(m_nPort)) << "rigctld did not start";

        // The beacon 20 Hz above the target of 1600 Hz, two blocks.
        SBeaconOptions options;
        options.dCarrierHz = 1620.0;
        options.bNoise = true;
        options.dEbN0Db = 16.0;
        m_wav = (m_dir.Path() / "beacon.wav").string();
        std::string error;
        ASSERT_TRUE(
            WriteWavFile(m_wav, SynthesizeBeacon(RandomBlocks(2, 6), options), 8000, &error));
    }

    // Runs a command in the scratch directory; its standard output and error together.
    std::string Shell(const std::string& command, int* pExit = nullptr)
    {
        const std::string out = (m_dir.Path() / "shell.txt").string();
        const int nStatus = std::system(
            ("cd '" + m_dir.Path().string() + "' && " + command + " >'" + out + "' 2>&1 </dev/null")
                .c_str());
        if (pExit)
            *pExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Rigctl(const std::string& command)
    {
        return Shell("/usr/bin/rigctl -m 2 -r " + m_endpoint + " " + command);
    }

    std::string Receive(int* pExit)
    {
        return Shell("'" QUADREL_RX "' --rigctld " + m_endpoint + " '" + m_wav + "'", pExit);
    }

    CScratchDirectory m_dir{"quadrel_rig"};
    int m_nPort = 0;
    std::string m_endpoint;
    std::string m_wav;
    std::unique_ptr<CChildProcess> m_pDaemon;
};

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t nAt = text.find(what); nAt != std::string::npos; nAt = text.find(what, nAt + 1))
        ++n;
    return n;
}

TEST_F(RigControl, TheDialFollowsTheBeaconInTheDirectionOfTheSideband)
{
    struct SCase
    {
        const char* pMode;
        long long nAfterFirst, nAfterBoth; // the dummy radio does not move the audio
    };
    for (const SCase& c : {SCase{"USB", 145950020, 145950040}, SCase{"LSB", 145949980, 145949960}})
    {
        SCOPED_TRACE(c.pMode);
        Rigctl(std::string("M ") + c.pMode + " 2400");
        Rigctl("F 145950000");
        int nExit = -1;
        const std::string out = Receive(&nExit);
        EXPECT_EQ(nExit, 0) << out;
        // Once after each block, not while it is read, by the 20 Hz offset.
        EXPECT_EQ(CountOf(out, "retuned to"), 2) << out;
        EXPECT_NE(out.find("+20.0 Hz from 1600: rigctld at " + m_endpoint + " retuned to " +
                           std::to_string(c.nAfterFirst) + " Hz"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("2 block(s), 2 with a good CRC"), std::string::npos) << out;
        EXPECT_EQ(std::atoll(Rigctl("f").c_str()), c.nAfterBoth);
    }
}

TEST_F(RigControl, ADaemonThatCannotBeReachedIsSaidOnceAndDecodingGoesOn)
{
    m_pDaemon.reset(); // rigctld stopped
    ASSERT_FALSE(Accepts(m_nPort));
    int nExit = -1;
    const std::string out = Receive(&nExit);
    EXPECT_EQ(nExit, 0) << out;
    EXPECT_EQ(CountOf(out, "cannot reach rigctld at " + m_endpoint), 1) << out;
    EXPECT_EQ(CountOf(out, "retuned to"), 0) << out;
    EXPECT_NE(out.find("2 block(s), 2 with a good CRC"), std::string::npos) << out;
}

TEST_F(RigControl, BadRadioArgumentsAreUsageErrors)
{
    struct SCase
    {
        const char* pArgs;
        const char* pError;
    };
    for (const SCase& c : {SCase{"--rig x", "--rig takes a Hamlib model number"},
                           SCase{"--rigctld nowhere", "--rigctld takes HOST:PORT"},
                           SCase{"--rig 1 --rigctld 127.0.0.1:4532", "give one of them"},
                           SCase{"--deadband 0.1", "--deadband takes 0.5 to 100 Hz"}})
    {
        int nExit = -1;
        const std::string out =
            Shell("'" QUADREL_RX "' " + std::string(c.pArgs) + " '" + m_wav + "'", &nExit);
        EXPECT_EQ(nExit, 2) << c.pArgs;
        EXPECT_NE(out.find(c.pError), std::string::npos) << c.pArgs << ": " << out;
    }
}

} // namespace
