// Raw audio in UDP datagrams, as SDR programs send their demodulated audio (signed 16-bit
// little-endian mono, 48000 samples/s, port 7355 by convention). A pause in the stream is
// said on standard error, not taken for its end; a stop request ends it.
#pragma once

#include "UdpEndpoint.h"

#include <poll.h>
#include <string>
#include <vector>

class CUdpInput
{
public:
    CUdpInput() = default;
    ~CUdpInput();
    CUdpInput(const CUdpInput&) = delete;
    CUdpInput& operator=(const CUdpInput&) = delete;

    // Binds a socket to each address of the endpoint; a bare port listens on [::] for IPv6
    // and IPv4 alike, or on 0.0.0.0 where the system has no IPv6. nStopFd turns readable
    // when waiting should end. nSampleBytes: a datagram holds whole samples of this size.
    // False with the reason when a socket cannot be bound.
    bool Open(const SUdpEndpoint& endpoint, int nSampleBytes, int nStopFd, std::string* pError);

    // Bytes of the next datagrams, up to nBytes; waits for them. 0 once a stop was requested
    // and only then: anyone who can reach the port can send anything.
    long Read(void* pDst, long nBytes);

    // Datagrams ignored: empty, or not whole samples (they would shift every sample after).
    unsigned long long IgnoredDatagrams() const { return m_nIgnored; }

    const std::string& Name() const { return m_Name; }

private:
    bool Bind(const sockaddr_storage& address, bool bDualStack, std::string* pError);

    std::vector<int> m_Sockets;
    std::vector<pollfd> m_Waits; // the stop descriptor first, then the sockets
    int m_nStopFd = -1;
    size_t m_nSampleBytes = 2;
    unsigned long long m_nIgnored = 0;
    std::string m_Name; // "UDP 127.0.0.1:7355"
    std::vector<unsigned char> m_Datagram;
    size_t m_nAt = 0;
    size_t m_nEnd = 0;
    int m_nSilentSeconds = 0; // of the pause going on, in steps of the gap time
};
