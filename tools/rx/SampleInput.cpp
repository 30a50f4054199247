/*
 * Delivers a recording or UDP datagrams as passes of equal length. Both kinds come through
 * m_Reader, so one of the opens must succeed before Read.
 */
#include "SampleInput.h"

#include <algorithm>

bool CSampleInput::Open(const std::string& path, const SRecordingOptions& options, int nStopFd,
                        std::string* pError)
{
    m_Reader.SetStopDescriptor(nStopFd);
    return m_Reader.Open(path, options, pError);
}

bool CSampleInput::OpenUdp(const SUdpEndpoint& endpoint, const SRecordingOptions& options,
                           int nStopFd, std::string* pError)
{
    const int nSampleBytes = options.rawFormat == ERawFormat::F32 ? 4 : 2;
    if (!m_Udp.Open(endpoint, nSampleBytes, options.nRawRate, nStopFd, pError))
        return false;
    // The lambda holds this object's address, so the object must stay where it is while m_Reader
    // reads through it.
    return m_Reader.OpenRaw([this](void* pDst, long nBytes) { return m_Udp.Read(pDst, nBytes); },
                            m_Udp.Name(), options, pError);
}

int CSampleInput::Read(double* pDst, int nSamples, std::string* pError)
{
    if (m_bEnded)
        return 0;
    const long nRead = m_Reader.Read(pDst, nSamples, pError);
    if (nRead < 0)
        return -1;
    if (nRead == nSamples)
        return nSamples;
    // A short read ends the input for good: 300 samples of 800 are followed by 500 zeros, and the
    // next call returns 0.
    m_bEnded = true;
    // Raw audio that simply stops has no last pass to pad.
    if (nRead == 0 && m_Reader.IsRaw())
        return 0;
    std::fill(pDst + nRead, pDst + nSamples, 0.0);
    return nSamples;
}
