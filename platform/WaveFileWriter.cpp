/*
 * Turns a stream of 16-bit samples into a WAV file through one fixed buffer. Open builds the
 * 44-byte header in that buffer and flushes it; Write packs samples behind it and calls Flush when
 * it is full; Finish drains the rest, settles the header and closes. The first failure is latched
 * in m_nError, after which Write refuses more samples and Finish reports the reason. m_nFrames
 * counts accepted samples and supplies the sizes whenever the header is patched.
 */
#include "WaveFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr size_t kHeaderBytes = 44;
constexpr size_t kBufferBytes = 65536;

void PutLe16(unsigned char* pDest, unsigned nValue)
{
    pDest[0] = static_cast<unsigned char>(nValue & 0xFF);
    pDest[1] = static_cast<unsigned char>((nValue >> 8) & 0xFF);
}

void PutLe32(unsigned char* pDest, uint32_t nValue)
{
    // Lowest byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
    for (int i = 0; i < 4; ++i)
        pDest[i] = static_cast<unsigned char>((nValue >> (8 * i)) & 0xFF);
}

// The RIFF size and the data size for nFrames frames.
void PutSizes(unsigned char* pHeader, uint64_t nFrames)
{
    // For 1000 frames the data size is 2000 and the RIFF size 2036, which leaves out the 8 bytes
    // of the RIFF identifier and size. The casts cannot wrap while nFrames is at most kMaxFrames.
    const uint32_t nDataBytes = static_cast<uint32_t>(2 * nFrames);
    PutLe32(pHeader + 4, 36 + nDataBytes);
    PutLe32(pHeader + 40, nDataBytes);
}

// Writes all bytes, resuming after short writes. 0 or the errno of the failure.
int WriteAll(int nFd, const unsigned char* pBytes, size_t nBytes)
{
    while (nBytes > 0)
    {
        const ssize_t nWritten = ::write(nFd, pBytes, nBytes);
        if (nWritten < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // No progress on a non-empty request counts as an I/O error; otherwise the loop could spin
        // forever.
        if (nWritten == 0)
            return EIO;
        pBytes += nWritten;
        nBytes -= static_cast<size_t>(nWritten);
    }
    return 0;
}

} // namespace

CWaveFileWriter::~CWaveFileWriter()
{
    std::string ignored;
    if (IsOpen())
        Finish(&ignored);
}

bool CWaveFileWriter::Open(const std::string& path, int nRate, uint64_t nAnnouncedFrames,
                           bool bReplace, std::string* pError)
{
    m_Path = path;
    m_nFrames = 0;
    m_nError = 0;
    m_pszWhy = nullptr;
    m_nBuffered = 0;
    m_bLengthKnown = nAnnouncedFrames > 0;
    if (nRate <= 0)
    {
        *pError = "cannot write '" + path + "': invalid sample rate " + std::to_string(nRate);
        return false;
    }
    if (nAnnouncedFrames > kMaxFrames)
    {
        *pError = "cannot write '" + path + "': too many samples for a WAV file";
        return false;
    }
    // Standard output through a copy of it, so that closing reports errors.
    const bool bStdout = path == "-";
    // O_EXCL makes the existence test and the creation one step, so a file that appears in between
    // is not overwritten.
    const int nFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (bReplace ? O_TRUNC : O_EXCL);
    m_nFd =
        bStdout ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0) : ::open(path.c_str(), nFlags, 0666);
    if (m_nFd < 0)
    {
        // Saved first, because building the message may change errno.
        const int nError = errno;
        *pError = "cannot create '" + path + "': " + std::strerror(nError);
        errno = nError; // for callers that pass the reason on as a number
        return false;
    }
    struct stat info;
    // Decides whether the header may be patched and the file removed later. Standard output never
    // qualifies, even when redirected to a file.
    m_bRegular = !bStdout && ::fstat(m_nFd, &info) == 0 && S_ISREG(info.st_mode);
    m_Buffer.resize(kBufferBytes);

    unsigned char* pHeader = m_Buffer.data();
    std::memcpy(pHeader, "RIFF", 4);
    std::memcpy(pHeader + 8, "WAVEfmt ", 8);
    PutLe32(pHeader + 16, 16);                                // fmt chunk size
    PutLe16(pHeader + 20, 1);                                 // PCM
    PutLe16(pHeader + 22, 1);                                 // mono
    PutLe32(pHeader + 24, static_cast<uint32_t>(nRate));      // samples per second
    PutLe32(pHeader + 28, static_cast<uint32_t>(nRate) * 2u); // bytes per second
    PutLe16(pHeader + 32, 2);                                 // bytes per frame
    PutLe16(pHeader + 34, 16);                                // bits per sample
    std::memcpy(pHeader + 36, "data", 4);
    PutSizes(pHeader, nAnnouncedFrames);
    m_nBuffered = kHeaderBytes;
    // A valid, empty recording from the start; a failure is said by Finish.
    Flush();
    // True even if the header could not be written: the error is latched, so the next Write
    // returns false.
    return true;
}

// Keeps only the first failure, so that later ones that follow from it do not hide the cause.
void CWaveFileWriter::Fail(int nError, const char* pszWhy)
{
    if (m_nError == 0)
    {
        m_nError = nError;
        m_pszWhy = pszWhy;
    }
}

bool CWaveFileWriter::Write(const int16_t* pSamples, size_t nCount)
{
    if (!IsOpen() || m_nError != 0)
        return false;
    for (size_t n = 0; n < nCount; ++n)
    {
        // Samples of this call before the limit have already been accepted and counted.
        if (m_nFrames == kMaxFrames)
        {
            Fail(EFBIG, "a WAV file holds at most 4 GB");
            return false;
        }
        // Flushing before the sample is stored and counted means m_nFrames matches exactly what
        // has been written when Flush patches the header.
        if (m_nBuffered + 2 > m_Buffer.size() && !Flush())
            return false;
        PutLe16(&m_Buffer[m_nBuffered], static_cast<uint16_t>(pSamples[n]));
        m_nBuffered += 2;
        ++m_nFrames;
    }
    return true;
}

// Converts in pieces of 256 on the stack and hands them to the integer overload. Clamping comes
// before rounding, so 40000.0 gives 32767 and the narrowing cast cannot overflow; 2.5 rounds to 3.
bool CWaveFileWriter::Write(const double* pSamples, size_t nCount)
{
    int16_t piece[256];
    for (size_t nDone = 0; nDone < nCount;)
    {
        const size_t nTake = std::min(nCount - nDone, sizeof piece / sizeof piece[0]);
        for (size_t n = 0; n < nTake; ++n)
            piece[n] = static_cast<int16_t>(
                std::lround(std::clamp(pSamples[nDone + n], -32768.0, 32767.0)));
        if (!Write(piece, nTake))
            return false;
        nDone += nTake;
    }
    return true;
}

bool CWaveFileWriter::Flush()
{
    if (m_nBuffered == 0)
        return m_nError == 0;
    const int nError = WriteAll(m_nFd, m_Buffer.data(), m_nBuffered);
    // Emptied even after a failure, so the same bytes are never sent twice; part of them may
    // already be in the file.
    m_nBuffered = 0;
    if (nError != 0)
    {
        Fail(nError);
        return false;
    }
    // A recording of unknown length keeps a header that covers what is written.
    if (m_bRegular && !m_bLengthKnown && !PatchHeader())
        return false;
    return true;
}

// Rewrites just the two size fields. pwrite leaves the file position alone, so the next Flush
// still appends at the end.
bool CWaveFileWriter::PatchHeader()
{
    unsigned char header[kHeaderBytes];
    PutSizes(header, m_nFrames);
    if (::pwrite(m_nFd, header + 4, 4, 4) != 4 || ::pwrite(m_nFd, header + 40, 4, 40) != 4)
    {
        Fail(errno ? errno : EIO);
        return false;
    }
    return true;
}

bool CWaveFileWriter::Finish(std::string* pError, bool bRemoveOnFailure)
{
    if (!IsOpen())
        return true;
    // With an unknown length the last Flush has already patched the header; an announced length is
    // replaced here by the real count.
    if (m_nError == 0 && Flush() && m_bRegular && m_bLengthKnown)
        PatchHeader();
    // Some file systems report a failed write only when the file is closed.
    if (::close(m_nFd) != 0)
        Fail(errno);
    // Cleared even when close fails, so neither a second Finish nor the destructor closes the
    // descriptor again.
    m_nFd = -1;
    if (m_nError == 0)
        return true;
    if (bRemoveOnFailure && m_bRegular)
        ::unlink(m_Path.c_str());
    *pError = "cannot write " +
              (m_Path == "-" ? std::string("to standard output") : "'" + m_Path + "'") + ": " +
              (m_pszWhy ? m_pszWhy : std::strerror(m_nError));
    return false;
}
