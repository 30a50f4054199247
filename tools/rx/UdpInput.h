// Raw audio in UDP datagrams, as SDR programs send their demodulated audio (signed 16-bit
// little-endian mono, 48000 samples/s, port 7355 by convention). A pause in the stream is
// said on standard error, not taken for its end; a stop signal ends it.
#pragma once

#include <string>
#include <vector>

class CUdpInput
{
public:
    ~CUdpInput();

    // endpoint: "[ADDR:]PORT", the address 127.0.0.1 when none is given. False with the reason
    // when the address is bad or the port cannot be bound.
    bool Open(const std::string& endpoint, std::string* pError);

    // Bytes of the next datagrams, up to nBytes; waits for them. 0 when a stop signal came.
    long Read(void* pDst, long nBytes);

    const std::string& Name() const { return m_Name; }

private:
    int m_nSocket = -1;
    std::string m_Name; // "UDP 127.0.0.1:7355"
    std::vector<unsigned char> m_Datagram;
    size_t m_nAt = 0;
    size_t m_nEnd = 0;
    int m_nSilentSeconds = 0; // of the pause going on, in steps of the gap time
};
