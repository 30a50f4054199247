/*
 * Serves a recording's bytes to libsndfile or to a raw reader through one shared position, whether
 * they come from a regular file or a pipe. Open reads a prefix into memory and InspectWavHeader
 * may patch size fields in it, so later reads see the patched header. ReadAt answers from that
 * prefix first, then uses pread on a file or forward reads on a pipe, where m_nConsumed counts the
 * bytes already taken from the descriptor. A stop seen by ReadFd is remembered, and from then on
 * reads report the end.
 */
#include "RecordingStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr size_t kPrefixBytes = 65536; // headers with long metadata chunks fit

// What a pipe reports as its length: larger than any recording, so that nothing is cut.
constexpr int64_t kUnknownLength = std::numeric_limits<int64_t>::max() / 4;

uint32_t Le32(const unsigned char* p)
{
    // The top byte is widened before its shift because 0x80 << 24 does not fit a signed int; the
    // bytes 10 00 00 80 give 0x80000010.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(unsigned char* p, uint32_t nValue)
{
    for (int n = 0; n < 4; ++n)
        p[n] = static_cast<unsigned char>(nValue >> (8 * n));
}

} // namespace

CRecordingStream::~CRecordingStream()
{
    if (m_bOwned && m_nFd >= 0)
        ::close(m_nFd);
}

bool CRecordingStream::Open(int nFd, bool bOwned, std::string* pError)
{
    // Stored before any check, so that the destructor closes an owned descriptor even when Open
    // fails.
    m_nFd = nFd;
    m_bOwned = bOwned;
    struct stat info;
    if (::fstat(nFd, &info) != 0)
    {
        *pError = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        *pError = "it is a directory";
        return false;
    }
    m_bSeekable = S_ISREG(info.st_mode);
    m_nLength = m_bSeekable ? info.st_size : kUnknownLength;

    // Raw audio arriving live must not wait for a whole prefix: once the first bytes show
    // no container, what has come is enough.
    m_Prefix.resize(kPrefixBytes);
    size_t nHave = 0;
    while (nHave < m_Prefix.size())
    {
        if (!m_bSeekable)
        {
            // A container keeps the loop going until the prefix is full or the input ends, because
            // a pipe can only be reread within these bytes.
            const ESignature signature = IdentifySignature(m_Prefix.data(), nHave, false);
            if (signature == ESignature::None || signature == ESignature::Mpeg)
                break;
        }
        const ssize_t nGot = ReadFd(m_Prefix.data() + nHave, m_Prefix.size() - nHave);
        if (nGot < 0)
        {
            *pError = std::strerror(errno);
            return false;
        }
        // The end of the input or a stop; Open still succeeds with the shorter prefix.
        if (nGot == 0)
            break;
        nHave += static_cast<size_t>(nGot);
    }
    m_Prefix.resize(nHave);
    // ReadAt relies on this on a pipe: the descriptor now stands just behind the prefix.
    m_nConsumed = static_cast<int64_t>(nHave);
    InspectWavHeader();
    return true;
}

ESignature CRecordingStream::Signature() const
{
    return IdentifySignature(m_Prefix.data(), m_Prefix.size(), true);
}

// Bytes from the descriptor as they come; on a pipe or a terminal, once there are some to
// give or a stop ends the wait (then 0, as at the end).
ssize_t CRecordingStream::ReadFd(void* pDst, size_t nBytes)
{
    if (m_bInterrupted)
        return 0;
    for (;;)
    {
        if (!m_bSeekable && m_nStopFd >= 0)
        {
            // If a signal interrupts poll, both revents keep their initial 0 and the loop waits
            // again. The stop is looked at first, so it wins when input is ready too.
            pollfd waits[2] = {{m_nStopFd, POLLIN, 0}, {m_nFd, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                return -1;
            if (waits[0].revents != 0)
            {
                m_bInterrupted = true;
                return 0;
            }
            // Any event on the input, a hang-up included, goes on to read, which tells data from
            // the end.
            if (waits[1].revents == 0)
                continue;
        }
        const ssize_t nGot = ::read(m_nFd, pDst, nBytes);
        if (nGot >= 0 || errno != EINTR)
            return nGot;
    }
}

// Walks the chunks of a RIFF WAVE header inside the prefix to the data chunk, noting the
// format of plain PCM on the way.
void CRecordingStream::InspectWavHeader()
{
    if (m_Prefix.size() < 12 || std::memcmp(m_Prefix.data(), "RIFF", 4) != 0 ||
        std::memcmp(m_Prefix.data() + 8, "WAVE", 4) != 0)
        return;
    // The chunks start behind "RIFF", the 4-byte size and "WAVE".
    size_t nAt = 12;
    while (nAt + 8 <= m_Prefix.size())
    {
        const uint32_t nSize = Le32(&m_Prefix[nAt + 4]);
        if (std::memcmp(&m_Prefix[nAt], "fmt ", 4) == 0 && nSize >= 16 &&
            nAt + 8 + 16 <= m_Prefix.size())
        {
            const unsigned char* pFormat = &m_Prefix[nAt + 8];
            const unsigned nTag = pFormat[0] | pFormat[1] << 8;
            const unsigned nChannels = pFormat[2] | pFormat[3] << 8;
            const unsigned nBlockAlign = pFormat[12] | pFormat[13] << 8;
            const unsigned nBits = pFormat[14] | pFormat[15] << 8;
            // WAVE_FORMAT_PCM, 16-bit, frames of exactly the channels' samples.
            if (nTag == 1 && nBits == 16 && nChannels >= 1 && nBlockAlign == 2 * nChannels)
            {
                // Stored for plain 16-bit PCM only; otherwise nChannels stays 0, which later keeps
                // m_bPcm16 false.
                m_Pcm16.nRate = static_cast<int64_t>(Le32(pFormat + 4));
                m_Pcm16.nChannels = static_cast<int>(nChannels);
            }
        }
        if (std::memcmp(&m_Prefix[nAt], "data", 4) == 0)
        {
            const int64_t nStart = static_cast<int64_t>(nAt) + 8;
            const bool bAudioFollows = m_bSeekable ? m_nLength > nStart : m_Prefix.size() > nAt + 8;
            if (nSize == 0 && bAudioFollows)
            {
                // To the end of a file; for a pipe as far as the size field reaches.
                const int64_t nRest = m_bSeekable ? m_nLength - nStart : 0xFFFFFFF0;
                // The size field has 32 bits, so a longer rest is capped. With the data chunk at
                // 36 in a file of 1000044 bytes, the samples start at 44 and the size becomes
                // 1000000.
                PutLe32(&m_Prefix[nAt + 4],
                        static_cast<uint32_t>(std::min<int64_t>(nRest, 0xFFFFFFF0)));
                if (Le32(&m_Prefix[4]) == 0)
                    PutLe32(&m_Prefix[4], 0xFFFFFFF8);
                m_bEmptyDataSize = true;
            }
            else
                m_nClaimedDataBytes = nSize;
            m_Pcm16.nDataStart = nStart;
            // Read back from the prefix after the patch, so that a claimed size of 0 does not end
            // up in the layout.
            m_Pcm16.nDataBytes = Le32(&m_Prefix[nAt + 4]);
            m_bPcm16 = m_Pcm16.nChannels > 0;
            return;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14. A chunk
        // reaching past the prefix ends the walk without a data chunk.
        nAt += 8 + static_cast<size_t>(nSize) + (nSize & 1);
    }
}

// Joins prefix and descriptor in one read: with a prefix of 65536 bytes, 1000 bytes from 65000 are
// 536 from memory and 464 from the descriptor. An error after some bytes returns their count; -1
// means that none were delivered.
long CRecordingStream::ReadAt(int64_t nPos, void* pDst, long nBytes)
{
    auto* pOut = static_cast<unsigned char*>(pDst);
    long nDone = 0;
    if (nPos < static_cast<int64_t>(m_Prefix.size()))
    {
        const long nFromPrefix =
            std::min<long>(nBytes, static_cast<long>(static_cast<int64_t>(m_Prefix.size()) - nPos));
        std::memcpy(pOut, m_Prefix.data() + nPos, static_cast<size_t>(nFromPrefix));
        nDone = nFromPrefix;
        nPos += nFromPrefix;
    }
    while (nDone < nBytes)
    {
        ssize_t nGot = 0;
        if (m_bSeekable)
            nGot = ::pread(m_nFd, pOut + nDone, static_cast<size_t>(nBytes - nDone), nPos);
        else
        {
            // A pipe goes only forwards: skip what was passed over, never go back.
            if (nPos < m_nConsumed)
                return nDone > 0 ? nDone : -1;
            // Only a jump ahead looks like the end while opening; a read that starts exactly at
            // m_nConsumed still goes through.
            if (nPos > m_nConsumed && m_bOpening)
                return nDone;
            unsigned char skip[4096];
            while (m_nConsumed < nPos)
            {
                const ssize_t nSkipped = ReadFd(
                    skip, static_cast<size_t>(std::min<int64_t>(sizeof skip, nPos - m_nConsumed)));
                if (nSkipped <= 0)
                    return nDone;
                m_nConsumed += nSkipped;
            }
            nGot = ReadFd(pOut + nDone, static_cast<size_t>(nBytes - nDone));
            if (nGot > 0)
                m_nConsumed += nGot;
        }
        // Matters for pread, since ReadFd repeats interrupted calls itself.
        if (nGot < 0 && errno == EINTR)
            continue;
        if (nGot < 0)
            return nDone > 0 ? nDone : -1;
        if (nGot == 0)
            break;
        nDone += static_cast<long>(nGot);
        nPos += nGot;
    }
    return nDone;
}

bool CRecordingStream::PlainPcm16(SPcm16Layout* pLayout) const
{
    if (m_bPcm16)
        *pLayout = m_Pcm16;
    return m_bPcm16;
}

void CRecordingStream::SetRawPosition(int64_t nPosition)
{
    m_nPosition = nPosition;
}

long CRecordingStream::ReadRaw(void* pDst, long nBytes)
{
    // Without this check, prefix bytes still in memory would be handed out after a stop.
    if (m_bInterrupted)
        return 0;
    const long nGot = ReadAt(m_nPosition, pDst, nBytes);
    if (nGot > 0)
        m_nPosition += nGot;
    return nGot;
}

SF_VIRTUAL_IO& CRecordingStream::VirtualIo()
{
    // The table holds no stream's state, so all streams can share it; each callback finds its
    // object through pUser. The null entry is the write call, as streams are only read.
    static SF_VIRTUAL_IO io{&GetLength, &Seek, &Read, nullptr, &Tell};
    return io;
}

sf_count_t CRecordingStream::GetLength(void* pUser)
{
    return static_cast<CRecordingStream*>(pUser)->m_nLength;
}

// Only moves the position and reads nothing, so a pipe accepts targets it cannot serve; ReadAt
// deals with them. A negative target leaves the position as it was.
sf_count_t CRecordingStream::Seek(sf_count_t nOffset, int nWhence, void* pUser)
{
    auto* pThis = static_cast<CRecordingStream*>(pUser);
    int64_t nTarget = nOffset;
    if (nWhence == SEEK_CUR)
        nTarget += pThis->m_nPosition;
    else if (nWhence == SEEK_END)
        nTarget += pThis->m_nLength;
    if (nTarget < 0)
        return -1;
    pThis->m_nPosition = nTarget;
    return nTarget;
}

sf_count_t CRecordingStream::Read(void* pDst, sf_count_t nBytes, void* pUser)
{
    auto* pThis = static_cast<CRecordingStream*>(pUser);
    sf_count_t nDone = 0;
    while (nDone < nBytes)
    {
        // Pieces of at most 1 GiB fit a long even where it has 32 bits.
        const long nChunk = static_cast<long>(std::min<sf_count_t>(nBytes - nDone, 1 << 30));
        const long nGot = pThis->ReadRaw(static_cast<unsigned char*>(pDst) + nDone, nChunk);
        // An error ends the loop like the end of the stream, so libsndfile sees a short count,
        // never -1.
        if (nGot <= 0)
            break;
        nDone += nGot;
    }
    return nDone;
}

sf_count_t CRecordingStream::Tell(void* pUser)
{
    return static_cast<CRecordingStream*>(pUser)->m_nPosition;
}
