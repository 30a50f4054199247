// Keeping the radio on frequency end to end: quadrel-rx against a real rigctld with
// Hamlib's dummy radio (model 1) on a free port of 127.0.0.1, which the test starts and
// stops. The dial is read back with rigctl.
#include "BeaconSignal.h"
#include "BeaconTool.h"
#include "DemoBlocks.h"
#include "RigctlDaemon.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace
{

class RigControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pDaemon = std::make_unique<CRigctlDaemon>(m_dir.Path());
        ASSERT_TRUE(m_pDaemon->Started()) << "rigctld did not start";
        m_nPort = m_pDaemon->Port();
        m_endpoint = m_pDaemon->Endpoint();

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

    std::string Shell(const std::string& command, int* pExit = nullptr)
    {
        return ShellIn(m_dir.Path(), command, pExit);
    }

    std::string Rigctl(const std::string& command) { return m_pDaemon->Rigctl(command); }

    std::string Receive(int* pExit)
    {
        return Shell("'" QUADREL_RX "' --rigctld " + m_endpoint + " '" + m_wav + "'", pExit);
    }

    CScratchDirectory m_dir{"quadrel_rig"};
    int m_nPort = 0;
    std::string m_endpoint;
    std::string m_wav;
    std::unique_ptr<CRigctlDaemon> m_pDaemon;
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
        bool bWarned;                      // a mode without a sideband, moved as USB
    };
    const long long kUp1 = 145950020, kUp2 = 145950040, kDown1 = 145949980, kDown2 = 145949960;
    for (const SCase& c :
         {SCase{"USB", kUp1, kUp2, false}, SCase{"LSB", kDown1, kDown2, false},
          SCase{"PKTUSB", kUp1, kUp2, false}, SCase{"PKTLSB", kDown1, kDown2, false},
          SCase{"CW", kUp1, kUp2, false}, SCase{"CWR", kDown1, kDown2, false},
          SCase{"FM", kUp1, kUp2, true}, SCase{"AM", kUp1, kUp2, true}})
    {
        SCOPED_TRACE(c.pMode);
        Rigctl(std::string("M ") + c.pMode + " 0");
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
        EXPECT_EQ(CountOf(out, std::string("is in mode ") + c.pMode +
                                   ", which has no sideband for the beacon's tone to follow"),
                  c.bWarned ? 1 : 0)
            << out;
    }
}

TEST_F(RigControl, ADialThatCannotBeBelievedIsSaidOnceAndTheRadioStaysWhereItIs)
{
    Rigctl("M USB 0");
    for (const char* pDial : {"0", "-5000", "100000000000000"})
    {
        SCOPED_TRACE(pDial);
        Rigctl(std::string("F ") + pDial);
        int nExit = -1;
        const std::string out = Receive(&nExit);
        EXPECT_EQ(nExit, 0) << out;
        EXPECT_EQ(CountOf(out, "reads a dial frequency that cannot be believed"), 1) << out;
        EXPECT_EQ(CountOf(out, "retuned to"), 0) << out;
        EXPECT_NE(out.find("2 block(s), 2 with a good CRC"), std::string::npos) << out;
        EXPECT_EQ(std::atoll(Rigctl("f").c_str()), std::atoll(pDial));
    }
}

TEST_F(RigControl, ADaemonThatCannotBeReachedIsSaidOnceAndDecodingGoesOn)
{
    m_pDaemon->Stop();
    ASSERT_FALSE(AcceptsTcp(m_nPort));
    int nExit = -1;
    const std::string out = Receive(&nExit);
    EXPECT_EQ(nExit, 0) << out;
    EXPECT_EQ(CountOf(out, "cannot reach rigctld at " + m_endpoint), 1) << out;
    EXPECT_EQ(CountOf(out, "retuned to"), 0) << out;
    EXPECT_NE(out.find("2 block(s), 2 with a good CRC"), std::string::npos) << out;
}

// A rigctld that takes connections and never answers: each of Hamlib's questions waits
// for its time limit. The decoding must not wait with it: the radio is tried once, on a
// thread of its own, and again only after 10 s on the clock, not of the audio.
TEST(SilentRigctld, NeitherHoldsUpTheDecodingNorIsAskedAgainAndAgain)
{
    const CScratchDirectory dir("quadrel_silent_rig");
    SBeaconOptions options;
    options.dCarrierHz = 1620.0; // 20 Hz off: a retune is wanted after every block
    options.bNoise = true;
    options.dEbN0Db = 16.0;
    const std::string wav = (dir.Path() / "beacon.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(wav, SynthesizeBeacon(RandomBlocks(8, 6), options), 8000, &error));

    // Listens on a free port of 127.0.0.1, takes every connection and says nothing.
    const int nListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    ASSERT_EQ(::bind(nListener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(nListener, reinterpret_cast<sockaddr*>(&address), &nLength), 0);
    ASSERT_EQ(::listen(nListener, 64), 0);
    std::atomic<bool> bStop{false};
    std::atomic<int> nConnections{0};
    std::vector<int> connections;
    std::thread server(
        [&]
        {
            while (!bStop)
            {
                pollfd wait{nListener, POLLIN, 0};
                if (::poll(&wait, 1, 20) == 1)
                {
                    connections.push_back(::accept(nListener, nullptr, nullptr));
                    ++nConnections;
                }
            }
        });
    const std::string endpoint = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    int nExit = -1;
    const std::string out =
        ShellIn(dir.Path(), "'" QUADREL_RX "' --rigctld " + endpoint + " '" + wav + "'", &nExit);
    bStop = true;
    server.join();
    for (const int nConnection : connections)
        ::close(nConnection);
    ::close(nListener);

    EXPECT_EQ(nExit, 0) << out;
    EXPECT_NE(out.find("8 block(s), 8 with a good CRC"), std::string::npos) << out;
    // Once: the check that it takes connections, and Hamlib's own.
    EXPECT_LE(nConnections.load(), 2) << out;
    EXPECT_EQ(CountOf(out, "cannot reach rigctld at " + endpoint + ": "), 1) << out;
    // Said with its time, and before the run's totals.
    const size_t nSaid = out.find("cannot reach rigctld");
    EXPECT_NE(out.rfind("Z (at ", nSaid), std::string::npos) << out;
    EXPECT_LT(nSaid, out.find("8 block(s)")) << out;
}

// The dial the first retune of a run set, from its "retuned to N Hz" line; 0 without one.
long long FirstRetuneHz(const std::string& out)
{
    const std::string said = "retuned to ";
    const size_t nAt = out.find(said);
    return nAt == std::string::npos ? 0 : std::atoll(out.c_str() + nAt + said.size());
}

// From I/Q the station's error is measured at RF, and the radio corrected by it: the dial
// moves by the whole error (beyond the audio path's 100 Hz a step), up for a beacon
// received high, whatever the radio's mode, since no sideband turns I/Q round.
TEST_F(RigControl, FromIqTheDialMovesByTheStationsErrorWhateverTheMode)
{
    // The beacon received at 434987654.5 Hz in a band centred on 435 MHz.
    std::ostringstream out, err;
    ASSERT_EQ(RunBeaconTool({"--iq", "--rate", "48000", "--ebn0", "16", "--blocks", "2", "--freq",
                             "-12345.5", "--format", "cf32", "--center-freq", "435000000",
                             (m_dir.Path() / "iq.sigmf-meta").string()},
                            out, err),
              0)
        << err.str();
    struct SCase
    {
        const char* pMode;
        const char* pBeaconFreq; // the beacon's own frequency
        double dErrorHz;         // the station's error: received less own
    };
    const long long kCentre = 435000000;
    for (const SCase& c : {SCase{"LSB", "434987000", 654.5}, SCase{"USB", "434988000", -345.5},
                           SCase{"FM", "434987634.5", 20.0}})
    {
        SCOPED_TRACE(c.pMode);
        Rigctl(std::string("M ") + c.pMode + " 0");
        Rigctl("F " + std::to_string(kCentre));
        int nExit = -1;
        const std::string said = Shell("'" QUADREL_RX "' --rigctld " + m_endpoint +
                                           " --beacon-freq " + c.pBeaconFreq + " iq.sigmf-meta",
                                       &nExit);
        EXPECT_EQ(nExit, 0) << said;
        EXPECT_NE(said.find("2 block(s), 2 with a good CRC"), std::string::npos) << said;
        const int nRetunes = CountOf(said, "retuned to");
        EXPECT_GE(nRetunes, 1) << said;
        EXPECT_NEAR(static_cast<double>(FirstRetuneHz(said)), kCentre + c.dErrorHz, 1.0) << said;
        char szFrom[64];
        std::snprintf(szFrom, sizeof szFrom, " Hz from %.1f: rigctld", std::atof(c.pBeaconFreq));
        EXPECT_NE(said.find(szFrom), std::string::npos) << said;
        // The recording does not move with the dummy radio: each retune corrects again.
        EXPECT_NEAR(static_cast<double>(std::atoll(Rigctl("f").c_str())),
                    kCentre + nRetunes * c.dErrorHz, nRetunes * 1.0)
            << said;
        EXPECT_EQ(said.find("which has no sideband"), std::string::npos) << said;
    }
}

// From I/Q there must be something to correct towards: the beacon's own frequency, the
// centre that puts the received one at RF, and a band that reaches the beacon's own.
TEST_F(RigControl, FromIqTheRadioIsRefusedWithNothingToCorrectTowards)
{
    std::ostringstream out, err;
    ASSERT_EQ(RunBeaconTool({"--iq", "--rate", "48000", "--ebn0", "16", "--blocks", "1", "--freq",
                             "3000", (m_dir.Path() / "iq.wav").string()},
                            out, err),
              0)
        << err.str();
    Rigctl("F 435000000");
    struct SCase
    {
        const char* pArgs;
        const char* pError;
    };
    for (const SCase& c : {SCase{"--iq --center-freq 435000000", "give --beacon-freq"},
                           SCase{"--iq --beacon-freq 435003000", "centred on: give --center-freq"},
                           SCase{"--iq --center-freq 435000000 --beacon-freq 435021700",
                                 "--beacon-freq is 21700 Hz from the centre, beyond the 21600 Hz"}})
    {
        SCOPED_TRACE(c.pArgs);
        int nExit = -1;
        const std::string said =
            Shell("'" QUADREL_RX "' --rigctld " + m_endpoint + " " + c.pArgs + " iq.wav", &nExit);
        EXPECT_EQ(nExit, 2) << said;
        EXPECT_NE(said.find(c.pError), std::string::npos) << said;
        EXPECT_EQ(std::atoll(Rigctl("f").c_str()), 435000000);
    }
}

TEST_F(RigControl, BadRadioArgumentsAreUsageErrors)
{
    struct SCase
    {
        const char* pArgs;
        const char* pError;
    };
    for (const SCase& c : {SCase{"--rig x", "--rig takes a Hamlib model number"},
                           SCase{"--rig ''", "--rig takes a Hamlib model number"},
                           SCase{"--rigctld ''", "--rigctld takes HOST:PORT"},
                           SCase{"--rig 99999", "Hamlib has no radio model 99999"},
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
