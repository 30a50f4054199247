#include "UdpInput.h"

#include "CommandLine.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr int kGapSeconds = 2; // no datagram for this long is a gap worth telling
constexpr size_t kDatagramBytes = 65536;

} // namespace

CUdpInput::~CUdpInput()
{
    if (m_nSocket >= 0)
        ::close(m_nSocket);
}

bool CUdpInput::Open(const std::string& endpoint, std::string* pError)
{
    const size_t nColon = endpoint.rfind(':');
    const std::string address =
        nColon == std::string::npos ? "127.0.0.1" : endpoint.substr(0, nColon);
    const std::string port = nColon == std::string::npos ? endpoint : endpoint.substr(nColon + 1);
    long long nPort = 0;
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    if (!ParseWholeNumber(port, &nPort) || nPort < 1 || nPort > 65535 ||
        ::inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1)
    {
        *pError = "--udp takes [ADDRESS:]PORT with an IPv4 address and a port 1 to 65535, not '" +
                  endpoint + "'";
        return false;
    }
    socketAddress.sin_port = htons(static_cast<uint16_t>(nPort));
    m_Name = "UDP " + address + ":" + port;

    m_nSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_nSocket < 0 || ::bind(m_nSocket, reinterpret_cast<const sockaddr*>(&socketAddress),
                                sizeof socketAddress) != 0)
    {
        *pError = "cannot receive on " + m_Name + ": " + std::strerror(errno);
        return false;
    }
    // Room for a few seconds of audio while a pass is decoded.
    const int nBufferBytes = 4 * 1024 * 1024;
    ::setsockopt(m_nSocket, SOL_SOCKET, SO_RCVBUF, &nBufferBytes, sizeof nBufferBytes);
    m_Datagram.resize(kDatagramBytes);
    return true;
}

long CUdpInput::Read(void* pDst, long nBytes)
{
    while (m_nAt == m_nEnd)
    {
        pollfd wait{m_nSocket, POLLIN, 0};
        const int nReady = ::poll(&wait, 1, kGapSeconds * 1000);
        if (nReady < 0)
            return 0; // a stop signal
        if (nReady == 0)
        {
            m_nSilentSeconds += kGapSeconds;
            if (m_nSilentSeconds == kGapSeconds)
                std::fprintf(stderr, "quadrel-rx: no datagram on %s for %d s; still listening\n",
                             m_Name.c_str(), kGapSeconds);
            continue;
        }
        const ssize_t nGot = ::recv(m_nSocket, m_Datagram.data(), m_Datagram.size(), 0);
        if (nGot < 0)
        {
            if (errno == EINTR)
                return 0;
            continue; // a datagram refused on the way in: wait for the next
        }
        if (m_nSilentSeconds > 0)
            std::fprintf(stderr, "quadrel-rx: datagrams on %s again after a gap of %d s or more\n",
                         m_Name.c_str(), m_nSilentSeconds);
        m_nSilentSeconds = 0;
        m_nAt = 0;
        m_nEnd = static_cast<size_t>(nGot);
    }
    const size_t nTake = std::min(m_nEnd - m_nAt, static_cast<size_t>(nBytes));
    std::memcpy(pDst, m_Datagram.data() + m_nAt, nTake);
    m_nAt += nTake;
    return static_cast<long>(nTake);
}
