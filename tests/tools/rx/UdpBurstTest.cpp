// UDP reception when the receiver cannot keep up for a while: what the system drops from a
// full receive buffer is said as it is found, with its time, as a pause in the stream is.
#include "ChildProcess.h"
#include "EventWait.h"
#include "ScratchDirectory.h"
#include "UdpPorts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

TEST(UdpBurst, DatagramsTheSystemDropsAreSaidWithTheirTimeAndCounted)
{
    const CEventWait wait;
    const CScratchDirectory dir("quadrel_udp_burst");
    const int nPort = FreeUdpPorts(1).at(0);
    CChildProcess rx(QUADREL_RX,
                     {"--json", "--rate", "8000", "--udp", "127.0.0.1:" + std::to_string(nPort)},
                     dir.Path());
    ASSERT_TRUE(rx.Started());
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << rx.Err();
    // Held still, the receiver reads nothing while more datagrams arrive than any receive
    // buffer holds: the system counts each datagram's overhead, so one sample a datagram
    // fills it with the least audio to decode afterwards.
    rx.Signal(SIGSTOP);
    const std::vector<unsigned char> silence(200000, 0);
    ASSERT_TRUE(SendDatagrams("127.0.0.1", nPort, silence.data(),
                              std::vector<size_t>(silence.size() / 2, 2)));
    rx.Signal(SIGCONT);
    // The next datagram read tells of the drops.
    ASSERT_TRUE(wait.Until(
        [&]
        {
            SendDatagrams("127.0.0.1", nPort, silence.data(), {2});
            return rx.Err().find("dropped by the system") != std::string::npos;
        }))
        << rx.Err();
    // And a pause is said with its time too.
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("no datagram on") != std::string::npos; }))
        << rx.Err();
    rx.Signal(SIGINT);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();

    const std::string err = rx.Err();
    // "quadrel-rx: 2026-12-17T02:03:12Z (at 123.45 s): 15000 datagram(s) on UDP ... dropped"
    const size_t nDropped = err.find(" datagram(s) on UDP 127.0.0.1:" + std::to_string(nPort) +
                                     " dropped by the system, its receive buffer being full");
    ASSERT_NE(nDropped, std::string::npos) << err;
    const size_t nLine = err.rfind("quadrel-rx: ", nDropped);
    const std::string line = err.substr(nLine, nDropped - nLine);
    EXPECT_NE(line.find("Z (at "), std::string::npos) << line;
    EXPECT_GT(std::stoul(line.substr(line.rfind(' ') + 1)), 1000u) << line;
    const size_t nPause = err.find("no datagram on");
    EXPECT_EQ(err.substr(err.rfind("quadrel-rx: ", nPause), 40).find("Z (at "), 31u) << err;
    // At the end, the whole count.
    EXPECT_NE(err.find("datagram(s) dropped by the system, its receive buffer being full\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("(stopped)"), std::string::npos) << err;
}

// The receive buffer is asked for as 16 MB; a system that grants less (net.core.rmem_max,
// for a process that may not go past it) is named with its cap and how to raise it.
TEST(UdpBurst, AReceiveBufferTheSystemCapsIsSaid)
{
    std::ifstream limit("/proc/sys/net/core/rmem_max");
    long nMaxBytes = 0;
    limit >> nMaxBytes;
    if (nMaxBytes <= 0 || nMaxBytes >= 16 * 1024 * 1024)
        GTEST_SKIP() << "this system grants 16 MB (net.core.rmem_max " << nMaxBytes << ")";
    const CEventWait wait;
    const CScratchDirectory dir("quadrel_udp_cap");
    const std::string endpoint = "127.0.0.1:" + std::to_string(FreeUdpPorts(1).at(0));
    // A process that may go past the cap (CAP_NET_ADMIN, as root has) is run without it.
    const std::vector<std::string> args =
        ::geteuid() == 0
            ? std::vector<std::string>{"--bounding-set", "-net_admin", "--inh-caps", "-net_admin",
                                       QUADREL_RX,       "--udp",      endpoint}
            : std::vector<std::string>{"--udp", endpoint};
    CChildProcess rx(::geteuid() == 0 ? "/usr/bin/setpriv" : QUADREL_RX, args, dir.Path());
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << rx.Err();
    rx.Signal(SIGTERM);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    EXPECT_NE(rx.Err().find("quadrel-rx: the system grants UDP " + endpoint +
                            " a receive buffer of " + std::to_string(nMaxBytes / 1024) +
                            " KB, not the 16384 KB asked for"),
              std::string::npos)
        << rx.Err();
    EXPECT_NE(rx.Err().find("sysctl -w net.core.rmem_max=16777216"), std::string::npos) << rx.Err();
}

} // namespace
