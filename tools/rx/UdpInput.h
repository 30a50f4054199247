// Raw audio in UDP datagrams, as SDR programs send their demodulated audio (signed 16-bit
// little-endian mono, 48000 samples/s, port 7355 by convention). A pause in the stream is
// said on standard error, not taken for its end; a stop request ends it. The system's
// receive buffer is made large (16 MB, said when the system allows less), so that a burst
// waits while a pass is decoded; datagrams the system still drops because the buffer was
// full are said as they are found, with their time, like a pause.
#pragma once

#include "UdpEndpoint.h"

#include <cstdint>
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
    // nRate: the stream's samples a second, for the times of what is said.
    bool Open(const SUdpEndpoint& endpoint, int nSampleBytes, int nRate, int nStopFd,
              std::string* pError);

    // Bytes of the next datagrams, up to nBytes; waits for them. 0 once a stop was requested
    // and only then: anyone who can reach the port can send anything.
    long Read(void* pDst, long nBytes);

    // Datagrams ignored: empty, or not whole samples (they would shift every sample after).
    unsigned long long IgnoredDatagrams() const { return m_nIgnored; }
    // Datagrams the system dropped, its receive buffer being full.
    unsigned long long DroppedDatagrams() const { return m_nDropped; }

    // At the end of a run: the datagrams ignored and dropped, when there were any.
    void SayTotals() const;

    const std::string& Name() const { return m_Name; }

private:
    bool Bind(const sockaddr_storage& address, bool bDualStack, std::string* pError);
    // Receives one datagram from socket n (of m_Sockets) into m_Datagram, noting the
    // system's drop count that comes with it; its size, or -1.
    ssize_t Receive(size_t n);
    // Seconds of audio given so far, and a warning stamped with now and them.
    double SecondsIn() const;
    void WarnNow(const std::string& text) const;

    std::vector<int> m_Sockets;
    std::vector<uint32_t> m_DropCounts; // the system's count for each socket, as last seen
    int m_nBufferBytes = 0;             // the smallest receive buffer the system granted
    std::vector<pollfd> m_Waits;        // the stop descriptor first, then the sockets
    int m_nStopFd = -1;
    size_t m_nSampleBytes = 2;
    unsigned long long m_nIgnored = 0;
    unsigned long long m_nDropped = 0;
    int m_nRate = 48000;
    unsigned long long m_nBytesGiven = 0;
    std::string m_Name; // "UDP 127.0.0.1:7355"
    std::vector<unsigned char> m_Datagram;
    size_t m_nAt = 0;
    size_t m_nEnd = 0;
    int m_nSilentSeconds = 0; // of the pause going on, in steps of the gap time
};
