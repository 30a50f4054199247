#include "UdpInput.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace
{

constexpr int kGapSeconds = 2; // no datagram for this long is a gap worth telling
constexpr size_t kDatagramBytes = 65536;

sockaddr_storage AnyAddress(int nFamily, int nPort)
{
    sockaddr_storage address = {};
    if (nFamily == AF_INET6)
    {
        auto* pV6 = reinterpret_cast<sockaddr_in6*>(&address);
        pV6->sin6_family = AF_INET6;
        pV6->sin6_addr = in6addr_any;
        pV6->sin6_port = htons(static_cast<uint16_t>(nPort));
    }
    else
    {
        auto* pV4 = reinterpret_cast<sockaddr_in*>(&address);
        pV4->sin_family = AF_INET;
        pV4->sin_addr.s_addr = htonl(INADDR_ANY);
        pV4->sin_port = htons(static_cast<uint16_t>(nPort));
    }
    return address;
}

} // namespace

CUdpInput::~CUdpInput()
{
    for (const int nSocket : m_Sockets)
        ::close(nSocket);
}

bool CUdpInput::Bind(const sockaddr_storage& address, bool bDualStack, std::string* pError)
{
    const int nSocket = ::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (nSocket < 0)
    {
        *pError = std::strerror(errno);
        return false;
    }
    if (address.ss_family == AF_INET6)
    {
        const int nV6Only = bDualStack ? 0 : 1;
        ::setsockopt(nSocket, IPPROTO_IPV6, IPV6_V6ONLY, &nV6Only, sizeof nV6Only);
    }
    const socklen_t nLength =
        address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::bind(nSocket, reinterpret_cast<const sockaddr*>(&address), nLength) != 0)
    {
        *pError = std::strerror(errno);
        ::close(nSocket);
        return false;
    }
    // Room for a few seconds of audio while a pass is decoded.
    const int nBufferBytes = 4 * 1024 * 1024;
    ::setsockopt(nSocket, SOL_SOCKET, SO_RCVBUF, &nBufferBytes, sizeof nBufferBytes);
    m_Sockets.push_back(nSocket);
    return true;
}

bool CUdpInput::Open(const SUdpEndpoint& endpoint, int nSampleBytes, int nStopFd,
                     std::string* pError)
{
    m_nStopFd = nStopFd;
    m_nSampleBytes = static_cast<size_t>(nSampleBytes);
    std::string why;
    if (endpoint.bEveryInterface)
    {
        // Dual-stack where the system allows it; IPv4 alone otherwise.
        m_Name = "UDP [::]:" + std::to_string(endpoint.nPort);
        if (!Bind(AnyAddress(AF_INET6, endpoint.nPort), true, &why))
        {
            m_Name = "UDP 0.0.0.0:" + std::to_string(endpoint.nPort);
            if (!Bind(AnyAddress(AF_INET, endpoint.nPort), false, &why))
            {
                *pError = "cannot receive on " + m_Name + ": " + why;
                return false;
            }
        }
    }
    else
    {
        m_Name = "UDP " + endpoint.shown;
        for (const sockaddr_storage& address : endpoint.addresses)
            if (!Bind(address, false, &why))
            {
                *pError = "cannot receive on " + m_Name + ": " + why;
                return false;
            }
    }
    m_Datagram.resize(kDatagramBytes);
    m_Waits.push_back({m_nStopFd, POLLIN, 0});
    for (const int nSocket : m_Sockets)
        m_Waits.push_back({nSocket, POLLIN, 0});
    return true;
}

long CUdpInput::Read(void* pDst, long nBytes)
{
    std::vector<pollfd>& waits = m_Waits;
    while (m_nAt == m_nEnd)
    {
        for (pollfd& wait : waits)
            wait.revents = 0;
        const int nReady = ::poll(waits.data(), waits.size(), kGapSeconds * 1000);
        if (nReady < 0 && errno != EINTR)
            return 0;
        if (waits[0].revents != 0)
            return 0; // a stop was requested
        if (nReady == 0)
        {
            m_nSilentSeconds += kGapSeconds;
            if (m_nSilentSeconds == kGapSeconds)
                std::fprintf(stderr, "quadrel-rx: no datagram on %s for %d s; still listening\n",
                             m_Name.c_str(), kGapSeconds);
            continue;
        }
        for (size_t n = 1; n < waits.size() && m_nAt == m_nEnd; ++n)
        {
            if (waits[n].revents == 0)
                continue;
            const ssize_t nGot = ::recv(waits[n].fd, m_Datagram.data(), m_Datagram.size(), 0);
            if (nGot < 0)
                continue; // a datagram refused on the way in: wait for the next
            if (nGot == 0 || static_cast<size_t>(nGot) % m_nSampleBytes != 0)
            {
                if (m_nIgnored++ == 0)
                    std::fprintf(stderr,
                                 "quadrel-rx: a datagram of %zd byte(s) on %s is not whole "
                                 "samples of %zu bytes; such datagrams are ignored\n",
                                 nGot, m_Name.c_str(), m_nSampleBytes);
                continue;
            }
            if (m_nSilentSeconds > 0)
                std::fprintf(stderr,
                             "quadrel-rx: datagrams on %s again after a gap of %d s or more\n",
                             m_Name.c_str(), m_nSilentSeconds);
            m_nSilentSeconds = 0;
            m_nAt = 0;
            m_nEnd = static_cast<size_t>(nGot);
        }
    }
    const size_t nTake = std::min(m_nEnd - m_nAt, static_cast<size_t>(nBytes));
    std::memcpy(pDst, m_Datagram.data() + m_nAt, nTake);
    m_nAt += nTake;
    return static_cast<long>(nTake);
}
