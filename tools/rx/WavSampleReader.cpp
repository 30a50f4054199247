/*
 * Opens a WAV recording, accepts it only in the one format the receiver handles, and streams its
 * samples as doubles. Open walks the RIFF chunks from the format to the data and leaves the reader
 * at the first sample, so it must succeed before Read is called. Read then counts m_nSamplesLeft
 * down to zero, which marks the end of the data.
 */
#include "WavSampleReader.h"

#include <cerrno>
#include <cstring>

namespace
{

uint16_t LittleEndian16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t LittleEndian32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

bool CWavSampleReader::Open(const std::string& path, std::string* pError)
{
    if (!m_reader.Open(path.c_str()))
    {
        *pError = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    SRiffChunk riff, fmt, data;
    if (!m_reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &riff))
    {
        *pError = "'" + path + "' is not a RIFF WAVE file";
        return false;
    }
    unsigned char format[16];
    if (!m_reader.DescendChunk(MakeFourCC('f', 'm', 't', ' '), riff, &fmt) || fmt.nSize < 16 ||
        m_reader.Read(format, 16) != 16)
    {
        *pError = "'" + path + "' has no complete format chunk";
        return false;
    }
    const uint16_t nTag = LittleEndian16(format);
    const uint16_t nChannels = LittleEndian16(format + 2);
    const uint32_t nRate = LittleEndian32(format + 4);
    // The byte rate and block alignment, in bytes 8 to 13, are not checked.
    const uint16_t nBits = LittleEndian16(format + 14);
    if (nTag != 1 || nChannels != 1 || nRate != 8000 || nBits != 16)
    {
        *pError = "'" + path + "' is not mono 16-bit PCM at 8000 samples/s (format " +
                  std::to_string(nTag) + ", " + std::to_string(nChannels) + " channel(s), " +
                  std::to_string(nBits) + " bits, " + std::to_string(nRate) + " samples/s)";
        return false;
    }
    if (!m_reader.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), riff, &data))
    {
        *pError = "'" + path + "' has no data chunk";
        return false;
    }
    // Two bytes make a sample, so an odd last byte is left out: 7 bytes count as 3 samples.
    m_nSampleCount = m_nSamplesLeft = data.nSize / 2;
    if (m_nSampleCount == 0)
    {
        *pError = "'" + path + "' holds no samples";
        return false;
    }
    return true;
}

// Works through a small stack buffer: a request for 1200 samples is read as 512, 512 and 176. On a
// read error it returns before the zero fill, so the rest of pDst is then unset.
int CWavSampleReader::Read(double* pDst, int nSamples)
{
    int nReal = 0;
    unsigned char bytes[2 * 512];
    while (nReal < nSamples && m_nSamplesLeft > 0)
    {
        uint32_t nChunk = static_cast<uint32_t>(nSamples - nReal);
        if (nChunk > 512)
            nChunk = 512;
        if (nChunk > m_nSamplesLeft)
            nChunk = m_nSamplesLeft;
        const long nBytes = m_reader.Read(bytes, static_cast<long>(2 * nChunk));
        if (nBytes < 0)
            return -1;
        const int nGot = static_cast<int>(nBytes / 2);
        // The cast to int16_t restores the sign: bytes FF FF form 65535 and become -1.0.
        for (int n = 0; n < nGot; ++n)
            pDst[nReal + n] = static_cast<int16_t>(LittleEndian16(bytes + 2 * n));
        nReal += nGot;
        // A data chunk that claims more than the file holds ends where the file ends.
        m_nSamplesLeft = nGot < static_cast<int>(nChunk) ? 0 : m_nSamplesLeft - nChunk;
    }
    // A short last pass is padded with silence, and the return value tells how much of it is real.
    for (int n = nReal; n < nSamples; ++n)
        pDst[n] = 0.0;
    return nReal;
}
