// Where the headless receiver's samples come from: a recording in any format the
// recording reader takes (from a file, a pipe or standard input) or raw samples on
// standard input or UDP datagrams, at 8000 samples/s in passes of the receiver's length.
#pragma once

#include "RecordingReader.h"
#include "UdpInput.h"

#include <string>

class CSampleInput
{
public:
    // path "-" is standard input. nStopFd turns readable when waiting for input should end.
    // False, with the reason in words, when unusable.
    bool Open(const std::string& path, const SRecordingOptions& options, int nStopFd,
              std::string* pError);

    // Raw datagrams on a UDP endpoint.
    bool OpenUdp(const SUdpEndpoint& endpoint, const SRecordingOptions& options, int nStopFd,
                 std::string* pError);

    // Fills one pass of nSamples (the last one padded with zeros): nSamples, 0 at the
    // end of the input, -1 on a read error (reason in *pError). A recording ends with a
    // padded pass, a whole silent one when it fills its last pass exactly.
    int Read(double* pDst, int nSamples, std::string* pError);

    // A WAV recording whose data chunk claims more than the input held: the shortfall.
    bool IsTruncated() const { return m_Reader.MissingFrames() > 0; }
    unsigned long long MissingSamples() const { return m_Reader.MissingFrames(); }

    // A WAV recording whose data chunk claimed 0 bytes, read to its end instead.
    bool HadEmptyDataSize() const { return m_Reader.HadEmptyDataSize(); }

    const CRecordingReader& Reader() const { return m_Reader; }
    const CUdpInput& Udp() const { return m_Udp; }

private:
    CUdpInput m_Udp;
    CRecordingReader m_Reader;
    bool m_bEnded = false;
};
