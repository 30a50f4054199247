// The limit a receiver puts on a rigctld taking the connection: Hamlib's own connect waits
// as long as the system does (minutes for a host that drops what it is sent).
#include "TcpProbe.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{

// A listening socket on 127.0.0.1 that never accepts; its port.
int Listen(int nBacklog, int* pPort)
{
    const int nSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    ::bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(nSocket, nBacklog);
    ::getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
    *pPort = ntohs(address.sin_port);
    return nSocket;
}

TEST(TcpProbe, TakenRefusedOrSilentEachWithinTheLimit)
{
    int nPort = 0;
    const int nListener = Listen(8, &nPort);
    std::string why;
    EXPECT_TRUE(TcpAcceptsWithin("127.0.0.1:" + std::to_string(nPort), 3000, &why)) << why;
    EXPECT_TRUE(TcpAcceptsWithin("localhost:" + std::to_string(nPort), 3000, &why)) << why;
    ::close(nListener);
    EXPECT_FALSE(TcpAcceptsWithin("127.0.0.1:" + std::to_string(nPort), 3000, &why));
    EXPECT_EQ(why, "Connection refused");
    EXPECT_FALSE(TcpAcceptsWithin("no-such-host.invalid:4532", 3000, &why));
    EXPECT_FALSE(why.empty());

    // A listener whose queue is full lets further connections go unanswered, as a host
    // that drops what it is sent does.
    const int nFull = Listen(0, &nPort);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    std::vector<int> queued;
    for (int n = 0; n < 3; ++n)
    {
        queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TcpAcceptsWithin("127.0.0.1:" + std::to_string(nPort), 1000, &why));
    EXPECT_EQ(why, "no answer within 1 s");
    // Not the system's minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    for (const int nSocket : queued)
        ::close(nSocket);
    ::close(nFull);
}

} // namespace
