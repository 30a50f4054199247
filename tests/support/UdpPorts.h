// UDP ports for tests of programs that listen: free ones, and datagrams sent to one.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// Ports nobody listens on: each bound on the loopback address and let go again.
inline std::vector<int> FreeUdpPorts(size_t nCount)
{
    std::vector<int> sockets, ports;
    for (size_t n = 0; n < nCount; ++n)
    {
        const int nSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof address;
        if (::bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
            ports.push_back(ntohs(address.sin_port));
        sockets.push_back(nSocket);
    }
    for (const int nSocket : sockets)
        ::close(nSocket);
    return ports;
}

// Sends datagrams of the given sizes in bytes, one after another from bytes, to host
// ("127.0.0.1", "::1") and port; false when the address is not usable here.
inline bool SendDatagrams(const std::string& host, int nPort, const unsigned char* pBytes,
                          const std::vector<size_t>& sizes)
{
    sockaddr_storage address{};
    socklen_t nLength = 0;
    auto* pV4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* pV6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET, host.c_str(), &pV4->sin_addr) == 1)
    {
        pV4->sin_family = AF_INET;
        pV4->sin_port = htons(static_cast<uint16_t>(nPort));
        nLength = sizeof *pV4;
    }
    else if (::inet_pton(AF_INET6, host.c_str(), &pV6->sin6_addr) == 1)
    {
        pV6->sin6_family = AF_INET6;
        pV6->sin6_port = htons(static_cast<uint16_t>(nPort));
        nLength = sizeof *pV6;
    }
    else
        return false;
    const int nSocket = ::socket(address.ss_family, SOCK_DGRAM, 0);
    if (nSocket < 0)
        return false;
    bool bSent = true;
    for (size_t n = 0; n < sizes.size() && bSent; pBytes += sizes[n++])
        bSent = ::sendto(nSocket, pBytes, sizes[n], 0, reinterpret_cast<const sockaddr*>(&address),
                         nLength) == static_cast<ssize_t>(sizes[n]);
    ::close(nSocket);
    return bSent;
}

// Sends samples (16-bit, host order, which is little-endian here) to host and port,
// nPerDatagram at a time; false when the address is not usable here.
inline bool SendSamples(const std::string& host, int nPort, const std::vector<int16_t>& samples,
                        size_t nPerDatagram = 1024)
{
    std::vector<size_t> sizes;
    for (size_t n = 0; n < samples.size(); n += nPerDatagram)
        sizes.push_back(2 * std::min(nPerDatagram, samples.size() - n));
    return SendDatagrams(host, nPort, reinterpret_cast<const unsigned char*>(samples.data()),
                         sizes);
}
