#include "SampleInput.h"

#include "sources/SourceErrors.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace
{

std::string OpenFailure(const std::string& path, int nCode)
{
    const std::string name = "'" + path + "'";
    switch (nCode)
    {
    case kErrNoMemory:
        return "out of memory opening " + name;
    case kErrWaveOpen:
        return "cannot open " + name + ": " + std::strerror(errno);
    case kErrWaveNotRiff:
        return name + " is not a RIFF WAVE file";
    case kErrWaveChunk:
        return name + " lacks a complete format chunk or a data chunk";
    case kErrWaveEmpty:
        return name + " holds no samples";
    case kErrWaveFormat:
        return name + " is not 8- or 16-bit PCM at 5000 to 44100 samples/s";
    default:
        return name + " cannot be read (code " + std::to_string(nCode) + ")";
    }
}

} // namespace

bool CSampleInput::Open(const std::string& path, std::string* pError)
{
    m_Path = path;
    if (path == "-")
    {
        m_bStdin = true;
        return true;
    }
    WAVEFORMATEX format{};
    unsigned nCount = 0;
    const int nCode = m_WaveIn.Open(path.c_str(), &format, 2048, &nCount);
    if (nCode != 0)
    {
        *pError = OpenFailure(path, nCode);
        return false;
    }
    if (format.nChannels != 1 || format.nSamplesPerSec != 8000 || format.wBitsPerSample != 16 ||
        format.nBlockAlign != 2)
    {
        *pError = "'" + path + "' is " + std::to_string(format.nChannels) + "-channel " +
                  std::to_string(format.wBitsPerSample) + "-bit at " +
                  std::to_string(format.nSamplesPerSec) +
                  " samples/s; the receiver takes mono 16-bit PCM at 8000 samples/s";
        m_WaveIn.Close();
        return false;
    }
    return true;
}

int CSampleInput::Read(double* pDst, int nSamples, std::string* pError)
{
    if (!m_bStdin)
    {
        const int nRead = m_WaveIn.Read(pDst, nSamples);
        if (nRead < 0)
            *pError = "read error in '" + m_Path + "'";
        return nRead;
    }

    if (m_bStdinEnded)
        return 0;
    unsigned char bytes[2 * 2048];
    const size_t nWanted = 2 * static_cast<size_t>(nSamples < 2048 ? nSamples : 2048);
    size_t nHave = 0;
    while (nHave < nWanted)
    {
        const ssize_t nGot = ::read(STDIN_FILENO, bytes + nHave, nWanted - nHave);
        if (nGot == 0)
            break;
        if (nGot < 0)
        {
            if (errno == EINTR)
                return 0; // interrupted by a stop signal: end the input here
            *pError = std::string("read error on standard input: ") + std::strerror(errno);
            return -1;
        }
        nHave += static_cast<size_t>(nGot);
    }
    if (nHave < nWanted)
        m_bStdinEnded = true;
    if (nHave < 2)
        return 0;
    const size_t nSamplesRead = nHave / 2;
    for (size_t n = 0; n < nSamplesRead; ++n)
        pDst[n] = static_cast<int16_t>(bytes[2 * n] | bytes[2 * n + 1] << 8);
    for (size_t n = nSamplesRead; n < static_cast<size_t>(nSamples); ++n)
        pDst[n] = 0.0;
    return nSamples;
}
