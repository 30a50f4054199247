/*
 * Opens complex samples from a recording, raw bytes, a SigMF pair or UDP datagrams, and hands them
 * all out through one Read. Open settles the name, format and rate, then takes either the raw or
 * the libsndfile path; OpenUdp sets up the datagram path. Read chooses its source by what they
 * left behind: m_pFile for libsndfile, otherwise m_bUdp between datagrams and the raw stream. One
 * of the two must have succeeded before Read is called.
 */
#include "IqInput.h"

#include "SigmfMeta.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

std::string Quoted(const std::string& path)
{
    return path == "-" ? std::string("standard input") : "'" + path + "'";
}

} // namespace

CIqInput::~CIqInput()
{
    // The handle is closed here, while m_Stream, which its virtual I/O reads from, still exists:
    // members are destroyed only after this body.
    if (m_pFile)
        m_pSndfile->close(m_pFile);
}

// Takes a long long so that a large rate from SigMF metadata is tested before it is narrowed to
// int.
bool CIqInput::CheckRate(long long nRate, std::string* pError) const
{
    if (nRate >= kLowestRate && nRate <= kHighestRate)
        return true;
    *pError = m_Name + " is at " + std::to_string(nRate) +
              " samples/s; I/Q input is taken at 8000 to 2400000";
    return false;
}

bool CIqInput::Open(const std::string& path, const SIqInputOptions& options, int nStopFd,
                    std::string* pError)
{
    m_nStopFd = nStopFd;
    m_Stream.SetStopDescriptor(nStopFd);
    std::string dataPath = path;
    SIqInputOptions raw = options;
    if (path != "-" && IsSigmfPath(path))
    {
        const std::string base = SigmfBase(path);
        SSigmfMeta meta;
        if (!ReadSigmfMeta(base, &meta, pError))
            return false;
        m_Name = Quoted(SigmfMetaPath(base));
        const double dRate = meta.dSampleRate;
        // The round trip through an integer catches fractions: 48000.5 becomes 48000 and no longer
        // matches. The text CheckRate leaves is replaced by one that names the metadata field.
        if (dRate != static_cast<double>(static_cast<long long>(dRate)) ||
            !CheckRate(static_cast<long long>(dRate), pError))
        {
            *pError = m_Name + ": core:sample_rate " + std::to_string(dRate) +
                      " is not a whole number of samples/s from 8000 to 2400000";
            return false;
        }
        // A SigMF data file is read as raw samples, with the metadata's format and rate in place
        // of those in options.
        raw = SIqInputOptions{true, meta.format, static_cast<int>(meta.dSampleRate)};
        m_bHaveCentre = meta.bHaveFrequency;
        m_dCentreHz = meta.dFrequencyHz;
        dataPath = SigmfDataPath(base);
    }
    else
        m_Name = Quoted(path);
    // Standard input is only borrowed: !bStdin is passed on as ownership, so that a descriptor
    // opened here is the only kind to be closed.
    const bool bStdin = dataPath == "-";
    const int nFd = bStdin ? STDIN_FILENO : ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
    {
        *pError = "cannot open '" + dataPath + "': " + std::strerror(errno);
        return false;
    }
    if (raw.bRaw)
    {
        m_Format = raw.format;
        m_nRate = raw.nRate;
        if (!CheckRate(m_nRate, pError))
        {
            // The stream has not been given the descriptor yet, so nothing else would close it.
            if (!bStdin)
                ::close(nFd);
            return false;
        }
        return OpenRawFd(nFd, !bStdin, pError);
    }
    return OpenRecording(nFd, !bStdin, pError);
}

bool CIqInput::OpenUdp(const SUdpEndpoint& endpoint, const SIqInputOptions& options, int nStopFd,
                       std::string* pError)
{
    m_nStopFd = nStopFd;
    m_Format = options.format;
    m_nRate = options.nRate;
    if (!m_Udp.Open(endpoint, static_cast<int>(IqSampleBytes(m_Format)), m_nRate, nStopFd, pError))
        return false;
    m_Name = m_Udp.Name();
    m_bUdp = true;
    m_Raw.assign(1 << 16, 0);
    return CheckRate(m_nRate, pError);
}

bool CIqInput::OpenRawFd(int nFd, bool bOwned, std::string* pError)
{
    std::string reason;
    if (!m_Stream.Open(nFd, bOwned, &reason))
    {
        *pError = "cannot read " + m_Name + ": " + reason;
        return false;
    }
    m_Stream.SetRawPosition(0);
    m_Raw.assign(1 << 16, 0);
    return true;
}

bool CIqInput::OpenRecording(int nFd, bool bOwned, std::string* pError)
{
    std::string reason;
    if (!m_Stream.Open(nFd, bOwned, &reason))
    {
        *pError = "cannot read " + m_Name + ": " + reason;
        return false;
    }
    // Tested before libsndfile is loaded, so that input without a known header gets a message that
    // names the raw options, whether or not the library is there.
    if (m_Stream.Signature() != ESignature::Container)
    {
        *pError = m_Name + " is no recording libsndfile reads; raw I/Q needs --format " +
                  "cu8|cs16|cf32 and --rate";
        return false;
    }
    m_pSndfile = Sndfile(&reason);
    if (!m_pSndfile)
    {
        *pError = "cannot read " + m_Name + ": libsndfile cannot be loaded: " + reason;
        return false;
    }
    SF_INFO info = {};
    m_Stream.SetOpening(true);
    m_pFile = m_pSndfile->open_virtual(&CRecordingStream::VirtualIo(), SFM_READ, &info, &m_Stream);
    m_Stream.SetOpening(false);
    if (!m_pFile)
    {
        *pError = "cannot read " + m_Name + ": " + m_pSndfile->strerror(nullptr);
        return false;
    }
    // The handle is open from here on; the failures below leave closing it to the destructor.
    if (info.channels != 2)
    {
        *pError = m_Name + " has " + std::to_string(info.channels) + " channel" +
                  (info.channels == 1 ? "" : "s") +
                  "; --iq takes I and Q as the 2 channels of a recording";
        return false;
    }
    m_nRate = info.samplerate;
    if (!CheckRate(info.samplerate, pError))
        return false;
    // Room for 8192 frames of two values, the most that Read asks for at a time.
    m_Frames.assign(2 * 8192, 0.0);
    return true;
}

long CIqInput::Read(std::complex<double>* pDst, long nMax, std::string* pError)
{
    // Set by an earlier Read that still had whole samples to return. It is never cleared, so each
    // later Read fails with the same reason.
    if (!m_PendingError.empty())
    {
        *pError = m_PendingError;
        return -1;
    }
    if (m_pFile)
    {
        long nDone = 0;
        while (nDone < nMax)
        {
            // Goes by what fits into m_Frames: 20000 samples are asked for as 8192, 8192 and 3616.
            const sf_count_t nAsk = std::min<sf_count_t>(nMax - nDone, 8192);
            const sf_count_t nGot = m_pSndfile->readf_double(m_pFile, m_Frames.data(), nAsk);
            if (nGot <= 0)
                break;
            for (sf_count_t n = 0; n < nGot; ++n)
                pDst[nDone + n] = {m_Frames[2 * n], m_Frames[2 * n + 1]};
            nDone += nGot;
        }
        return nDone;
    }
    const size_t nSampleBytes = IqSampleBytes(m_Format);
    long nDone = 0;
    while (nDone < nMax)
    {
        // The carried bytes already take up part of the room. With samples of 4 bytes, 100 still
        // wanted and 3 bytes carried, 397 are asked for, so at most 100 whole samples come out and
        // pDst is not overrun. The carry is shorter than a sample, so the room is never 0, which
        // would look like the end.
        const size_t nRoom =
            std::min<size_t>(m_Raw.size(), (nMax - nDone) * nSampleBytes) - m_nRawCarry;
        const long nGot =
            m_bUdp ? m_Udp.Read(m_Raw.data() + m_nRawCarry, static_cast<long>(nRoom))
                   : m_Stream.ReadRaw(m_Raw.data() + m_nRawCarry, static_cast<long>(nRoom));
        if (nGot < 0)
        {
            *pError = "cannot read " + m_Name + ": " + std::strerror(errno);
            return -1;
        }
        if (nGot == 0)
        {
            // Bytes left over at the end are half a sample. That is an error only when the input
            // ended by itself, not when a stop cut it off or datagrams ceased.
            if (m_nRawCarry != 0 && !m_bUdp && !m_Stream.WasStopped())
            {
                m_PendingError = m_Name + " ends within a sample: " + std::to_string(m_nRawCarry) +
                                 " byte" + (m_nRawCarry == 1 ? "" : "s") + " over whole " +
                                 IqFormatName(m_Format) + " samples of " +
                                 std::to_string(nSampleBytes) + " bytes";
                m_nRawCarry = 0;
                // Samples decoded in this call are returned first and the error waits for the next
                // call; with none, it is told now.
                if (nDone > 0)
                    return nDone;
                *pError = m_PendingError;
                return -1;
            }
            break;
        }
        const size_t nHave = m_nRawCarry + static_cast<size_t>(nGot);
        // With samples of 4 bytes, 402 bytes give 100 whole ones and a carry of 2.
        const size_t nWhole = nHave / nSampleBytes;
        DecodeIq(m_Format, m_Raw.data(), nWhole, pDst + nDone);
        nDone += static_cast<long>(nWhole);
        m_nRawCarry = nHave - nWhole * nSampleBytes;
        // Brings the partial sample to the front, where the next read appends to it and DecodeIq
        // starts. The two ranges may overlap, hence memmove.
        std::memmove(m_Raw.data(), m_Raw.data() + nWhole * nSampleBytes, m_nRawCarry);
    }
    return nDone;
}

// Leaves *pHz untouched when no centre is known.
bool CIqInput::CentreHz(double* pHz) const
{
    if (m_bHaveCentre)
        *pHz = m_dCentreHz;
    return m_bHaveCentre;
}
