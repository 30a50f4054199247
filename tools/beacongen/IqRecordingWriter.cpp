/*
 * Writes complex samples as raw data, as a two-channel WAV file or as a SigMF pair of metadata and
 * data. Open prepares the descriptor and any header, Write encodes samples into a buffer that
 * Flush empties, and Finish must follow to write the rest and report errors. The first write error
 * is kept in m_nError and stops later output, so a caller may leave the details to Finish.
 */
#include "IqRecordingWriter.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace
{

constexpr size_t kBufferBytes = 1 << 16;

// Least significant byte first, whatever the machine's byte order: 48000 in four bytes becomes 80
// BB 00 00.
void PutLe(std::vector<unsigned char>& bytes, uint64_t nValue, int nBytes)
{
    for (int n = 0; n < nBytes; ++n)
        bytes.push_back(static_cast<unsigned char>((nValue >> (8 * n)) & 0xFF));
}

void PutTag(std::vector<unsigned char>& bytes, const char* pTag)
{
    bytes.insert(bytes.end(), pTag, pTag + 4);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    // Only the text is lowered, so the suffix has to be given in lower case.
    for (size_t n = 0; n < suffix.size(); ++n)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + n])) !=
            suffix[n])
            return false;
    return true;
}

bool WriteAll(int nFd, const unsigned char* p, size_t nBytes)
{
    while (nBytes > 0)
    {
        const ssize_t nDone = ::write(nFd, p, nBytes);
        if (nDone < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, since repeating it could loop without end. A partial
        // write just moves the pointer on.
        if (nDone <= 0)
            return false;
        p += nDone;
        nBytes -= static_cast<size_t>(nDone);
    }
    return true;
}

} // namespace

EIqContainer IqContainerFor(const std::string& path, bool bSigmf, bool bFormatGiven)
{
    // The order decides conflicts: the SigMF flag wins even over a name ending in .wav. Standard
    // output gets a WAV header unless a sample format was asked for, and is raw then.
    if (bSigmf || EndsWithNoCase(path, ".sigmf-meta") || EndsWithNoCase(path, ".sigmf-data"))
        return EIqContainer::Sigmf;
    if (EndsWithNoCase(path, ".wav") || (path == "-" && !bFormatGiven))
        return EIqContainer::Wav;
    return EIqContainer::Raw;
}

std::vector<unsigned char> IqWavHeader(EIqFormat format, uint32_t nRate, uint64_t nFrames)
{
    const uint64_t nBlockAlign = IqSampleBytes(format);
    const uint64_t nDataBytes = nFrames * nBlockAlign;
    // The RIFF size field counts the 36 header bytes after it plus the data, so the room for them
    // is taken off the limit. An empty header tells the caller that the recording is too long.
    if (nDataBytes > 0xFFFFFFFFull - 36)
        return {};
    std::vector<unsigned char> header;
    PutTag(header, "RIFF");
    PutLe(header, 36 + nDataBytes, 4);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    PutLe(header, 16, 4);
    PutLe(header, format == EIqFormat::Cf32 ? 3 : 1, 2); // IEEE float or PCM
    PutLe(header, 2, 2);
    PutLe(header, nRate, 4);
    PutLe(header, nRate * nBlockAlign, 4);
    PutLe(header, nBlockAlign, 2);
    PutLe(header, 8 * nBlockAlign / 2, 2);
    PutTag(header, "data");
    PutLe(header, nDataBytes, 4);
    return header;
}

CIqRecordingWriter::~CIqRecordingWriter()
{
    // Closes a file left open when Finish was not reached. Finish sets the descriptor to -1, which
    // prevents a second close, and the standard streams are left open.
    if (m_nFd > STDERR_FILENO)
        ::close(m_nFd);
}

bool CIqRecordingWriter::Open(const std::string& path, EIqContainer container,
                              const SSigmfMeta& meta, uint64_t nFrames, std::string* pError)
{
    m_Format = meta.format;
    m_Buffer.assign(kBufferBytes, 0);
    m_nBuffered = 0;
    m_nError = 0;
    std::string dataPath = path;
    if (container == EIqContainer::Sigmf)
    {
        const std::string base = SigmfBase(path);
        const std::string metaPath = SigmfMetaPath(base);
        std::ofstream metaFile(metaPath, std::ios::trunc);
        metaFile << SigmfMetaText(meta, "quadrel-beacon test signal");
        metaFile.close();
        if (!metaFile)
        {
            *pError = "cannot write '" + metaPath + "'";
            return false;
        }
        dataPath = SigmfDataPath(base);
    }
    if (dataPath == "-")
    {
        m_nFd = STDOUT_FILENO;
        m_Shown = "standard output";
    }
    else
    {
        m_nFd = ::open(dataPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_nFd < 0)
        {
            *pError = "cannot create '" + dataPath + "': " + std::strerror(errno);
            return false;
        }
        // Set only for a file opened by name; Finish relies on this to know whether there is
        // something to remove.
        m_DataPath = dataPath;
        m_Shown = dataPath;
    }
    if (container == EIqContainer::Wav)
    {
        const std::vector<unsigned char> header =
            IqWavHeader(meta.format, static_cast<uint32_t>(meta.dSampleRate), nFrames);
        if (header.empty())
        {
            *pError = "the recording would be over 4 GB, more than a WAV file holds; write raw "
                      "samples or SigMF instead";
            return false;
        }
        if (!WriteAll(m_nFd, header.data(), header.size()))
        {
            *pError = "cannot write " + m_Shown + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool CIqRecordingWriter::Write(const std::complex<double>* pSamples, size_t nCount)
{
    const size_t nSampleBytes = IqSampleBytes(m_Format);
    for (size_t n = 0; n < nCount && m_nError == 0; ++n)
    {
        // Flushes only when the next sample would not fit, so a sample is not split between two
        // buffers.
        if (m_nBuffered + nSampleBytes > m_Buffer.size() && !Flush())
            break;
        EncodeIq(m_Format, pSamples + n, 1, m_Buffer.data() + m_nBuffered);
        m_nBuffered += nSampleBytes;
    }
    return m_nError == 0;
}

bool CIqRecordingWriter::Flush()
{
    // After an error the buffered bytes are dropped without another attempt. EIO stands in when a
    // failed write left errno at 0, because 0 here means no error.
    if (m_nError == 0 && m_nBuffered > 0 && !WriteAll(m_nFd, m_Buffer.data(), m_nBuffered))
        m_nError = errno != 0 ? errno : EIO;
    m_nBuffered = 0;
    return m_nError == 0;
}

bool CIqRecordingWriter::Finish(std::string* pError)
{
    Flush();
    // Some file systems report a failed write only at close, so its result counts too, but it does
    // not replace an earlier error.
    if (m_nFd > STDERR_FILENO && ::close(m_nFd) != 0 && m_nError == 0)
        m_nError = errno;
    m_nFd = -1;
    if (m_nError == 0)
        return true;
    *pError = "cannot write " + m_Shown + ": " + std::strerror(m_nError);
    if (!m_DataPath.empty())
        ::unlink(m_DataPath.c_str());
    return false;
}
