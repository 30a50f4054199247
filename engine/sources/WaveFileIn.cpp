/*
 * Serves the PCM samples of a RIFF file in passes of one fixed size. Open finds the format record
 * and then the data, and works out how many frames and passes are to come; Read counts both down,
 * turns bytes into doubles and fills what is lacking with zeros. A failure in Open goes through
 * Fail, which releases the reader and the buffer, whereas an error in Read leaves the file open.
 */
#include "WaveFileIn.h"

#include "sources/SourceErrors.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace
{

const uint32_t kWave = MakeFourCC('W', 'A', 'V', 'E');
const uint32_t kFmt = MakeFourCC('f', 'm', 't', ' ');
const uint32_t kData = MakeFourCC('d', 'a', 't', 'a');

constexpr long kFormatRecordBytes = 16;

uint16_t LittleEndian16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t LittleEndian32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would run
    // into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Wider than what Read accepts: an 8-bit or stereo file can be opened and probed, but Read turns
// it down.
bool IsSupportedPcm(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM &&
           (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nSamplesPerSec >= 5000 && format.nSamplesPerSec <= 44100;
}

} // namespace

CWaveFileIn::~CWaveFileIn()
{
    Close();
}

int CWaveFileIn::Fail(int nCode)
{
    Close();
    m_nLastError = nCode;
    return nCode;
}

int CWaveFileIn::Open(const char* pszPath, WAVEFORMATEX* pFormat, unsigned nSamplesPerBuffer,
                      unsigned* pSampleCount)
{
    // A file still open from an earlier run must not leak its handle or buffer.
    Close();
    m_nLastError = kErrNone;
    m_nSamplesPerBuffer = 0;
    m_nFramesLeft = 0;
    m_nPassesLeft = 0;
    m_bTruncated = 0;
    m_nMissingSamples = 0;

    if (!pszPath || !m_reader.Open(pszPath))
        return Fail(kErrWaveOpen);

    SRiffChunk riff, fmt, data;
    if (!m_reader.DescendRiff(kWave, &riff))
        return Fail(kErrWaveNotRiff);
    if (!m_reader.DescendChunk(kFmt, riff, &fmt))
        return Fail(kErrWaveChunk);

    // An extended record is read up to its PCM fields; a record shorter than those
    // leaves zeros behind it, which the format check then turns down.
    unsigned char record[kFormatRecordBytes] = {};
    const long nWanted = std::min<long>(fmt.nSize, kFormatRecordBytes);
    if (m_reader.Read(record, nWanted) != nWanted)
        return Fail(kErrWaveChunk);
    m_format = WAVEFORMATEX{};
    m_format.wFormatTag = LittleEndian16(record);
    m_format.nChannels = LittleEndian16(record + 2);
    m_format.nSamplesPerSec = LittleEndian32(record + 4);
    m_format.nAvgBytesPerSec = LittleEndian32(record + 8);
    m_format.nBlockAlign = LittleEndian16(record + 12);
    m_format.wBitsPerSample = LittleEndian16(record + 14);

    if (!m_reader.Ascend(fmt) || !m_reader.DescendChunk(kData, riff, &data))
        return Fail(kErrWaveChunk);
    // A byte count for now, as the frame size is not yet checked; it is what the caller is left
    // with if the format is refused.
    if (pSampleCount)
        *pSampleCount = data.nSize;
    if (data.nSize == 0)
        return Fail(kErrWaveEmpty);
    if (!IsSupportedPcm(m_format))
        return Fail(kErrWaveFormat);

    if (pFormat)
    {
        pFormat->wFormatTag = m_format.wFormatTag;
        pFormat->nChannels = m_format.nChannels;
        pFormat->nSamplesPerSec = m_format.nSamplesPerSec;
        pFormat->nAvgBytesPerSec = m_format.nAvgBytesPerSec;
        pFormat->nBlockAlign = m_format.nBlockAlign;
        pFormat->wBitsPerSample = m_format.wBitsPerSample;
    }

    m_nFrameBytes = m_format.nChannels * (m_format.wBitsPerSample / 8);
    // The division drops an incomplete frame at the end: 2001 bytes of mono 16-bit audio make 1000
    // frames.
    const uint64_t nFrames = data.nSize / static_cast<uint32_t>(m_nFrameBytes);
    uint64_t nCount = nFrames;
    // There is always a padded pass at the end. For passes of 300, 1000 frames give 1000 - 100 +
    // 300 = 1200, or four passes; 900 frames also give 1200, the fourth pass being all zeros.
    if (nSamplesPerBuffer > 0)
        nCount = nFrames - nFrames % nSamplesPerBuffer + nSamplesPerBuffer;
    if (pSampleCount)
        *pSampleCount = static_cast<unsigned>(nCount);

    // Multiplied in 64 bits so that an oversized request is caught below instead of wrapping round
    // to a small buffer.
    const uint64_t nBufferBytes = static_cast<uint64_t>(m_nFrameBytes) * nSamplesPerBuffer;
    if (nBufferBytes > INT_MAX)
        return Fail(kErrNoMemory);
    m_nBufferBytes = static_cast<int>(nBufferBytes);
    if (m_nBufferBytes > 0)
    {
        m_pBuffer.reset(new (std::nothrow) unsigned char[m_nBufferBytes]);
        if (!m_pBuffer)
            return Fail(kErrNoMemory);
    }
    m_bOpen = 1;
    m_nSamplesPerBuffer = nSamplesPerBuffer;
    m_nFramesLeft = nFrames;
    m_nPassesLeft = nSamplesPerBuffer > 0 ? nCount / nSamplesPerBuffer : 0;

    // A probe ends here; Close leaves the last error alone, so success is still returned.
    if (nSamplesPerBuffer == 0)
        Close();
    return m_nLastError;
}

void CWaveFileIn::Close()
{
    m_reader.Close();
    m_pBuffer.reset();
    m_bOpen = 0;
}

int CWaveFileIn::Read(double* pDst, int nSamples)
{
    if (!m_bOpen)
    {
        m_nLastError = kErrNotOpen;
        return -1;
    }
    if (m_format.nChannels != 1 || m_format.wBitsPerSample != 16)
    {
        m_nLastError = kErrWaveFormat;
        return -1;
    }
    // The buffer holds exactly one pass, and m_nPassesLeft counts passes of that size, so no other
    // size will do.
    if (!pDst || nSamples <= 0 || static_cast<unsigned>(nSamples) != m_nSamplesPerBuffer)
    {
        m_nLastError = kErrInvalidParam;
        return -1;
    }
    if (m_nPassesLeft == 0)
        return 0;

    // In the last pass this is the remainder, or 0 when the length was an exact multiple.
    const uint64_t nWanted = std::min<uint64_t>(m_nFramesLeft, static_cast<uint64_t>(nSamples));
    uint64_t nGot = 0;
    if (nWanted > 0)
    {
        // Reading exactly the frames left keeps any chunk after "data" out of the samples.
        const long nBytes = m_reader.Read(m_pBuffer.get(), static_cast<long>(nWanted * 2));
        if (nBytes < 0)
        {
            m_nLastError = kErrWaveChunk;
            return -1;
        }
        nGot = static_cast<uint64_t>(nBytes) / 2;
        const unsigned char* p = m_pBuffer.get();
        for (uint64_t n = 0; n < nGot; ++n, p += 2)
            pDst[n] = static_cast<int16_t>(LittleEndian16(p));
    }
    std::fill(pDst + nGot, pDst + nSamples, 0.0);

    if (nGot < nWanted)
    {
        // The file ends before the chunk does: this padded pass is the last.
        m_bTruncated = 1;
        // Say the chunk claims 1000 frames, the file holds 700 and a pass is 300: the third pass
        // starts with 400 left and gets 100, so 300 are missing. Clearing the pass count makes the
        // next Read return 0 instead of delivering a further pass of zeros.
        m_nMissingSamples = static_cast<unsigned>(m_nFramesLeft - nGot);
        m_nFramesLeft = 0;
        m_nPassesLeft = 0;
        return nSamples;
    }
    m_nFramesLeft -= nGot;
    --m_nPassesLeft;
    return nSamples;
}
